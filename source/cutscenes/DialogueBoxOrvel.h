#pragma once
// The speech-bubble dialogue cutscene read from a dialogue file, and its portraits.
//
// DialogueBoxOrvel fades a white overlay in, slides the speaker's portrait in from its side while
// the others slide out, opens the bubble (mirrored for left speakers) and types the line with
// Alphabet. Accept completes a typing line or moves on; after the last line the bubble closes,
// overlay and portraits leave, and finishThing runs once.
//
// DialogueCharacter is one speaker's portrait, built from "images/dialogue/<name>.json": its
// atlas, side, scale, position and expressions (a talking and an idle animation each).

#include "engine/PxSprite.h"
#include "engine/group/PxTypedSpriteGroup.h"
#include "runtime/Containers.h"
#include "runtime/Dynamic.h"
#include "runtime/Function.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Alphabet;

class DialogueCharacter : public PxSprite {
    RT_CLASS(DialogueCharacter)

public:
    static std::string IDLE_SUFFIX;
    static std::string DEFAULT_CHARACTER;
    static double DEFAULT_SCALE;

    // A missing portrait file reads the default portrait's file; when that is missing or broken
    // too, an rt::Error naming the file is thrown.
    explicit DialogueCharacter(double x = 0, double y = 0, std::optional<std::string> character = std::nullopt);

    // Loads "images/dialogue/<character>.json" (mods first, then assets, then the default's).
    void reloadCharacterJson(const std::string& character);
    // Rebuilds dialogueAnimations and registers each expression's two animations.
    void reloadAnimations();
    // Shows an expression (a random one when the name is unknown), idle or talking.
    void playAnim(std::optional<std::string> name = std::nullopt, bool idle = false);
    // A talking (not idle) animation is showing.
    bool animationIsLoop() const;

    // The portrait's side: "left", "center", "right" or whatever the file says.
    std::string side() const;

    rt::Dynamic jsonFile;
    // Expression name -> its record ("anim", "loop_name", "loop_offsets", "idle_name", ...).
    std::shared_ptr<rt::StringMap> dialogueAnimations = std::make_shared<rt::StringMap>();
    double startingPos = 0;
    bool isGhost = false;
    std::string curCharacter = "bf";
    int32_t skiptimer = 0;
    int32_t skipping = 0;
};

using DialogueCharacterPtr = std::shared_ptr<DialogueCharacter>;

class DialogueBoxOrvel : public PxTypedSpriteGroup<PxSprite> {
    RT_CLASS(DialogueBoxOrvel)

public:
    static double LEFT_CHAR_X;
    static double RIGHT_CHAR_X;
    static double DEFAULT_CHAR_Y;
    static int32_t DEFAULT_TEXT_X;
    static int32_t DEFAULT_TEXT_Y;

    // dialogueList is a dialogue record ({"dialogue": [lines]}); song, when given and not empty,
    // is the music key that fades in with the box.
    explicit DialogueBoxOrvel(rt::Dynamic dialogueList, std::optional<std::string> song = std::nullopt);

    void spawnCharacters();
    // Shows the line at currentText; past the last usable line it starts closing instead.
    void startNextDialog();
    void update(double elapsed) override;
    void destroy() override;

    // The dialogue record of a file on disk, else of the asset at path. Throws rt::Error naming
    // the file when it is missing or is not a JSON object. Lines longer than kMaxLineLength are
    // cut there, and typing speeds are held to kMinTypingSpeed..kMaxTypingSpeed, each with a
    // trace naming the file.
    static rt::Dynamic parseDialogue(const std::string& path);
    // Bytes of a dialogue line, far past what the box can show: each character is a sprite.
    static constexpr std::size_t kMaxLineLength = 2048;
    // Cuts the line to kMaxLineLength bytes (on a character's boundary); true when it did.
    static bool fitLine(std::string& line);
    // A line's typing speed above 0 is held to this range of seconds a letter, as the speaker's
    // frame rate is to its own: a shorter delay saturates the typing timer after one letter, a
    // longer one types nothing until Enter. 0 or less still types the line at once.
    static constexpr double kMinTypingSpeed = 0.001;
    static constexpr double kMaxTypingSpeed = 5;
    // The bubble's offset for its current animation and flip.
    static void updateBoxOffsets(const PxSpritePtr& box);

    std::shared_ptr<Alphabet> dialogue;
    rt::Dynamic dialogueList;
    rt::Function finishThing;
    rt::Function nextDialogueThing;
    rt::Function skipDialogueThing;
    PxSpritePtr bgFade;
    PxSpritePtr box;
    std::string textToType;
    std::vector<DialogueCharacterPtr> arrayCharacters;
    int32_t currentText = 0;
    double offsetPos = -600;
    std::vector<std::string> textBoxTypes{"normal", "angry"};
    bool dialogueStarted = false;
    bool dialogueEnded = false;
    int32_t scrollSpeed = 4500;
    std::shared_ptr<Alphabet> daText;
    bool ignoreThisFrame = true;
    int32_t lastCharacter = -1;
    std::string lastBoxType;

    // The lines of the record ("dialogue" entries; an absent or non-array value reads as none).
    rt::Array lines() const;

private:
    void beginClosing();
    void closingStep(double elapsed);
    void replaceText(double speed);
    void dropText();
    void settleBubble();
    void movePortraits(double elapsed);
    // Index of the next line at or after currentText that is a record; -1 when none is left.
    int32_t nextLineIndex() const;
    bool finished_ = false;
};

using DialogueBoxOrvelPtr = std::shared_ptr<DialogueBoxOrvel>;
