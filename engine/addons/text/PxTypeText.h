#pragma once
// A text that reveals itself one character at a time as if typed, and can erase itself the same
// way: typing sounds, a blinking cursor, automatic erasing after a wait, skip keys and callbacks.
// The text is pre-broken where wrapping would break it, so words never jump lines while typed.

#include "engine/sound/PxSound.h"
#include "engine/text/PxText.h"
#include "runtime/Dynamic.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PxTypeText : public PxText {
    RT_CLASS(PxTypeText)

public:
    PxTypeText(double x, double y, int32_t width, std::string text, int32_t size = 8, bool embeddedFont = true);

    void start(std::optional<double> delay = std::nullopt, bool forceRestart = false, bool autoErase = false,
               std::optional<std::vector<int32_t>> skipKeys = std::nullopt, rt::Function callback = {});
    void erase(std::optional<double> delay = std::nullopt, bool forceRestart = false,
               std::optional<std::vector<int32_t>> skipKeys = std::nullopt, rt::Function callback = {});
    void skip();
    void resetText(const std::string& text);
    void setTypingVariation(double amount = 0.5, bool enabled = true);
    PxText& applyMarkup(const std::string& input, const std::vector<PxTextFormatMarkerPairPtr>& rules) override;
    void update(double elapsed) override;
    void insertBreakLines();
    void loadDefaultSound();
    void onComplete();
    void onErased();

    double delay = 0.05;
    double eraseDelay = 0.02;
    bool showCursor = false;
    std::string cursorCharacter = "|";
    double cursorBlinkSpeed = 0.5;
    std::string prefix;
    bool autoErase = false;
    double waitTime = 1.0;
    bool paused = false;
    std::optional<std::vector<PxSoundPtr>> sounds;
    bool useDefaultSound = false;
    bool finishSounds = false;
    std::vector<int32_t> skipKeys;
    rt::Function completeCallback;
    rt::Function eraseCallback;

    std::string _finalText;
    double _timer = 0;
    double _waitTimer = 0;
    int32_t _length = 0;
    bool _typing = false;
    bool _erasing = false;
    bool _waiting = false;
    double _cursorTimer = 0;
    bool _typingVariation = false;
    double _typeVarPercent = 0.5;
    PxSoundPtr _sound;

    static std::string helperString;

private:
    int32_t finalLength() const;
    void playStepSound();
    void stopSounds();
};
