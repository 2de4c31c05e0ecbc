#pragma once
// The delay and combo calibration screen. Combo mode: the rating and three digits are moved with
// the arrow keys (rating) and WASD (digits), SHIFT for steps of 10, or dragged with the mouse.
// Delay mode: a song loops at 128 beats a minute while two characters dance and a marker jumps on
// every fourth beat; LEFT and RIGHT shift the delay within 0..500 ms. ACCEPT switches mode, BACK
// returns to a new options screen, which saves.

#include "engine/group/PxTypedGroup.h"
#include "runtime/Reflect.h"
#include "source/screens/MusicBeatState.h"

#include <cstdint>
#include <memory>
#include <optional>

class Alphabet;
class Character;
class PxBar;
class PxCamera;
class PxPoint;
class PxSprite;
class PxSpriteGroup;
class PxText;
class PxTween;

class NoteOffsetState : public MusicBeatState {
    RT_CLASS(NoteOffsetState)

public:
    explicit NoteOffsetState(TransitionDataPtr transIn = nullptr, TransitionDataPtr transOut = nullptr);

    void create() override;
    void update(double elapsed) override;
    void beatHit() override;

    void createTexts();
    void reloadTexts();
    void repositionCombo();
    void updateMode();
    void updateNoteDelay();

    std::shared_ptr<Character> boyfriend;
    std::shared_ptr<Character> gf;
    std::shared_ptr<PxCamera> camHUD;
    std::shared_ptr<PxCamera> camGame;
    std::shared_ptr<PxCamera> camOther;
    std::shared_ptr<PxText> coolText;
    std::shared_ptr<PxSprite> rating;
    std::shared_ptr<PxSpriteGroup> comboNums;
    std::shared_ptr<PxTypedGroup<PxText>> dumbTexts;
    double barPercent = 0;
    int32_t delayMin = 0;
    int32_t delayMax = 500;
    std::shared_ptr<PxSprite> timeBarBG;
    std::shared_ptr<PxBar> timeBar;
    std::shared_ptr<PxText> timeTxt;
    std::shared_ptr<Alphabet> beatText;
    std::shared_ptr<PxTween> beatTween;
    std::shared_ptr<PxText> changeModeText;
    double holdTime = 0;
    bool onComboMenu = true;
    // What the mouse drags: nothing, the digits (true) or the rating (false).
    std::optional<bool> holdingObjectType;
    std::shared_ptr<PxPoint> startMousePos;
    std::shared_ptr<PxPoint> startComboOffset;
    std::shared_ptr<PxTween> zoomTween;
    int32_t lastBeatHit = -1;

private:
    void comboKeys();
    void dragCombo();
    void delayKeys(double elapsed);
    void leave();
    double clampDelay(double v) const;
};
