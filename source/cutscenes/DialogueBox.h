#pragma once
// The pixel-art dialogue box of the three pixel songs: a speech box that opens over a backdrop,
// the opponent's portrait on the left and the player's on the right, and each line typed in the
// pixel font over its shadow. Accept completes a typing line, then shows the next; after the last
// line the box fades out and calls finishThing. Lines read ":character:text".
//
// The play state builds one for every song; for songs other than the three the box holds only
// its backdrop and never runs its dialogue, even when it is updated.

#include "engine/group/PxTypedSpriteGroup.h"
#include "runtime/Function.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Alphabet;
class PxText;
class PxTypeText;
class PxTimer;

class DialogueBox : public PxTypedSpriteGroup<PxSprite> {
    RT_CLASS(DialogueBox)

public:
    // talkingRight is accepted and not used. The song is PlayState.SONG's, in lower case.
    explicit DialogueBox(bool talkingRight = true, std::optional<std::vector<std::string>> dialogueList = std::nullopt);

    // Shows the first line of dialogueList; does nothing when the list is empty.
    void startDialogue();
    // Splits the first line into curCharacter and its trimmed text.
    void cleanDialog();
    void update(double elapsed) override;
    void destroy() override;

    PxSpritePtr box;
    std::string curCharacter;
    std::shared_ptr<Alphabet> dialogue;
    std::vector<std::string> dialogueList;
    std::shared_ptr<PxTypeText> swagDialogue;
    std::shared_ptr<PxText> dropText;
    rt::Function finishThing;
    rt::Function nextDialogueThing;
    rt::Function skipDialogueThing;
    PxSpritePtr portraitLeft;
    PxSpritePtr portraitRight;
    PxSpritePtr handSelect;
    PxSpritePtr bgFade;
    bool dialogueOpened = false;
    bool dialogueStarted = false;
    bool dialogueEnded = false;
    bool isEnding = false;

    // The song the box was built for, in lower case.
    const std::string& song() const { return song_; }
    // Built for one of the three pixel songs: only then does it show anything but its backdrop.
    bool hasDialogue() const { return swagDialogue != nullptr; }

private:
    void closeDialogue();
    std::string song_;
    std::vector<std::shared_ptr<PxTimer>> timers_;
};

using DialogueBoxPtr = std::shared_ptr<DialogueBox>;
