#pragma once
// The game's big menu lettering: one animated sprite per glyph, cut from the "alphabet" atlas.
// Bold (capital frames for every letter) or normal (lower case and capitals on a common
// baseline); laid out at once, typed on a timer with the "dialogue" sound, or as a menu row that
// glides towards the screen place of its row number `targetY`.

#include "engine/PxSprite.h"
#include "engine/group/PxSpriteGroup.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

class PxSound;
class PxTimer;

class AlphaCharacter : public PxSprite {
    RT_CLASS(AlphaCharacter)

public:
    static std::string alphabet;
    static std::string numbers;
    static std::string symbols;

    AlphaCharacter(double x = 0, double y = 0, double textSize = 1);

    void createBoldLetter(const std::string& letter);
    void createBoldNumber(const std::string& letter);
    void createBoldSymbol(const std::string& letter);
    void createLetter(const std::string& letter);
    void createNumber(const std::string& letter);
    void createSymbol(const std::string& letter);

    int32_t row = 0;
    double textSize = 1;

private:
    // The glyph's looping animation from every frame of the prefix, then the hitbox.
    void useGlyph(const std::string& name, const std::string& prefix);
    // Normal style: the glyph's bottom on the baseline 110 px below the text's top, one row lower per row.
    void standOnBaseline();
};

using AlphaCharacterPtr = std::shared_ptr<AlphaCharacter>;

class Alphabet : public PxSpriteGroup {
    RT_CLASS(Alphabet)

public:
    Alphabet(double x = 0, double y = 0, const std::string& text = "", bool bold = false, bool typed = false,
             double typingSpeed = 0.05, double textSize = 1);
    ~Alphabet() override;

    void addText();
    void startTypedText(double speed);
    void timerCheck(const std::shared_ptr<PxTimer>& timer);
    void changeText(const std::string& newText, double newTypingSpeed = -1);
    void killTheTimer();
    void doSplitWords();
    void update(double elapsed) override;
    void destroy() override;

    // The characters of a text one by one (a UTF-8 sequence counts as one).
    static std::vector<std::string> splitCharacters(const std::string& text);

    double delay = 0.05;
    bool paused = false;
    double forceX = -std::numeric_limits<double>::infinity();
    double targetY = 0;
    double yMult = 120;
    double xAdd = 0;
    double yAdd = 0;
    bool isMenuItem = false;
    double textSize = 1;
    std::string text;
    std::string _finalText;
    double yMulti = 1;
    AlphaCharacterPtr lastSprite;
    bool xPosResetted = false;
    std::vector<std::string> splitWords;
    bool isBold = false;
    std::vector<AlphaCharacterPtr> lettersArray;
    bool finishedText = false;
    bool typed = false;
    double typingSpeed = 0.05;
    int32_t loopNum = 0;
    double xPos = 0;
    int32_t curRow = 0;
    std::shared_ptr<PxSound> dialogueSound;
    int32_t consecutiveSpaces = 0;
    std::shared_ptr<PxTimer> typeTimer;
    double LONG_TEXT_ADD = -24;

private:
    // A space counts towards the gap; true when the character becomes a glyph.
    bool isSpace(const std::string& c) const;
    bool isDrawn(const std::string& c) const;
    // A glyph of c at (x, y) in the text's frame, made by the maker of its class.
    AlphaCharacterPtr makeGlyph(const std::string& c, double x, double y, int32_t row) const;
    void playDialogueSound();
    // Timers hold this instead of the text, so a callback after the text is gone does nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

using AlphabetPtr = std::shared_ptr<Alphabet>;
