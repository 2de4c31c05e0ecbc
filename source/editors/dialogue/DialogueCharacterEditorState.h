#pragma once
// The dialogue-portrait editor: a portrait file's atlas, side, scale, offset and expressions,
// shown over the speech bubble with a typed sample line; on the Animations tab a red (talking)
// and a blue (idle) copy of the portrait carry the expression offsets tuned with the keys.

#include "engine/group/PxTypedSpriteGroup.h"
#include "runtime/Dynamic.h"
#include "source/editors/EditorFile.h"
#include "source/screens/MusicBeatState.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Alphabet;
class DialogueCharacter;
class PxUITabMenu;
class PxCamera;
class PxSprite;
class PxText;
class PxUICheckBox;
class PxUIDropDownMenuCustom;
class PxUINumericStepper;

class DialogueCharacterEditorState : public MusicBeatState {
    RT_CLASS(DialogueCharacterEditorState)

public:
    static std::string DEFAULT_TEXT;
    static std::string TIP_TEXT_MAIN;
    static std::string TIP_TEXT_OFFSET;
    static const EditorFile::TracePlace TRACE_PLACE;

    explicit DialogueCharacterEditorState(TransitionDataPtr transIn = nullptr, TransitionDataPtr transOut = nullptr);

    void create() override;
    void update(double elapsed) override;
    void getEvent(const std::string& id, const rt::Dynamic& sender, const rt::Dynamic& data,
                  const rt::Array& params = nullptr) override;

    void addEditorBox();
    void addTypeUI();
    void addAnimationsUI();
    void addCharacterUI();
    void updateCharTypeBox();
    void updateTextBox();
    void reloadText();
    void reloadCharacter();
    void reloadAnimationsDropDown();
    void addOrUpdateAnimation();
    void removeAnimation();
    void selectAnimation(const std::string& id);
    void saveCharacter();
    void loadCharacter();
    static std::string ClipboardAdd(const std::string& prefix = "");
    // A loaded record made usable: missing animations an empty list, null entries dropped,
    // missing position numbers 0.
    static void completeRecord(const rt::Dynamic& record);

    // The portrait's record (the portrait owns it; the ghosts hold the same object).
    rt::Dynamic record() const;
    rt::Dynamic animationEntry(const std::string& name) const;

    std::shared_ptr<PxSprite> box;
    std::shared_ptr<Alphabet> daText;
    std::shared_ptr<PxText> tipText, offsetLoopText, offsetIdleText;
    std::shared_ptr<PxCamera> camGame, camOther;
    std::shared_ptr<PxTypedSpriteGroup<PxSprite>> mainGroup, hudGroup;
    std::shared_ptr<DialogueCharacter> character, ghostLoop, ghostIdle;
    std::shared_ptr<PxUITabMenu> UI_typebox, UI_mainbox;
    std::shared_ptr<PxUICheckBox> leftCheckbox, centerCheckbox, rightCheckbox;
    std::optional<std::string> curSelectedAnim;
    std::vector<std::string> animationArray;
    std::shared_ptr<PxUIDropDownMenuCustom> animationDropDown;
    PxUIInputTextPtr animationInputText, loopInputText, idleInputText, imageInputText;
    std::shared_ptr<PxUINumericStepper> scaleStepper, xStepper, yStepper;
    std::vector<PxUIInputTextPtr> blockPressWhileTypingOn;
    int32_t currentGhosts = 0;
    std::string lastTab = "Character";
    bool transitioning = false;
    EditorFile files;

private:
    void reloadAllAnimations();
    void showOffsets(const rt::Dynamic& entry);
    void playGhosts(const std::string& name);
    void handleKeys(double elapsed);
};
