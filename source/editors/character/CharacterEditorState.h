#pragma once
// The character editor: one character file edited on a live character over a translucent ghost
// of itself, in front of the regular or the pixel backdrop. Keys move and zoom the camera, step
// through and play the animations and nudge their offsets; the panels edit everything else; the
// file is written through the save dialog.

#include "runtime/Dynamic.h"
#include "source/screens/MusicBeatState.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Character;
class HealthIcon;
class PxButton;
class PxCamera;
class PxObject;
class PxSprite;
class PxText;
class PxUI;
class PxUICheckBox;
class PxUIDropDownMenuCustom;
class PxUIGroup;
class PxUITabMenu;
class PxUIInputText;
class PxUINumericStepper;
template <class T>
class PxTypedGroup;
class PxBasic;
namespace platform {
class FileReference;
class Event;
}

class CharacterEditorState : public MusicBeatState {
    RT_CLASS(CharacterEditorState)

public:
    // The text the "Load Template" action parses.
    static const std::string TEMPLATE_CHARACTER;
    static const std::string HELP_TEXT;

    explicit CharacterEditorState(const std::optional<std::string>& daAnim = std::nullopt, bool goToPlayState = true);

    void create() override;
    void update(double elapsed) override;
    void destroy() override;
    void getEvent(const std::string& name, const rt::Dynamic& sender, const rt::Dynamic& data,
                  const rt::Array& params = nullptr) override;

    void genBoyOffsets();
    void updatePointerPos();
    void updatePresence();
    void reloadCharacterOptions();
    void resetHealthBarColor();
    rt::Dynamic findAnimationByName(const std::optional<std::string>& name) const;
    std::string ClipboardAdd(const std::optional<std::string>& prefix = std::nullopt) const;

    void addSettingsUI();
    void addCharacterUI();
    void addAnimationsUI();

    void loadChar(bool asOpponent, bool refreshOffsets = true);
    void reloadCharacterImage();
    void reloadGhost();
    void reloadBGs();
    void reloadCharacterDropDown();
    void reloadAnimationDropDown();
    void saveCharacter();
    void onSaveComplete(platform::Event& e);
    void onSaveCancel(platform::Event& e);
    void onSaveError(platform::Event& e);

    // The character file of the edited character: its record with the keys in file order, and
    // the text the save writes.
    rt::Dynamic characterRecord() const;
    std::string characterFileText() const;
    // The name the save dialog proposes: the character's own name, never a path.
    std::string proposedFileName() const;

    // The panel actions, also reachable by name for the tests and scripts.
    void onPlayableToggled();
    void onCharacterChosen(const std::string& id);
    void onReloadChar();
    void onLoadTemplate();
    void onReloadImage();
    void onGetIconColor();
    void onFlipToggled();
    void onNoAntialiasingToggled();
    void onAnimationChosen(const std::string& id);
    void onGhostChosen(const std::string& id);
    void onAddUpdateAnimation();
    void onRemoveAnimation();

    std::shared_ptr<Character> char_;  // "char" by name
    std::shared_ptr<Character> ghostChar;
    std::shared_ptr<PxText> textAnim;
    std::shared_ptr<PxTypedGroup<PxSprite>> bgLayer;
    std::shared_ptr<PxTypedGroup<Character>> charLayer;
    std::shared_ptr<PxTypedGroup<PxText>> dumbTexts;
    int32_t curAnim = 0;
    std::string daAnim = "spooky";
    bool goToPlayState = true;
    std::shared_ptr<PxObject> camFollow;
    std::shared_ptr<PxUITabMenu> UI_box;
    std::shared_ptr<PxUITabMenu> UI_characterbox;
    std::shared_ptr<PxCamera> camEditor;
    std::shared_ptr<PxCamera> camHUD;
    std::shared_ptr<PxCamera> camMenu;
    std::shared_ptr<PxButton> changeBGbutton;
    std::shared_ptr<HealthIcon> leHealthIcon;
    std::vector<std::string> characterList;
    std::shared_ptr<PxSprite> cameraFollowPointer;
    std::shared_ptr<PxSprite> healthBarBG;
    bool onPixelBG = false;
    double OFFSET_X = 300;
    std::string TemplateCharacter = TEMPLATE_CHARACTER;

    std::shared_ptr<PxUIDropDownMenuCustom> charDropDown;
    std::shared_ptr<PxUIInputText> imageInputText;
    std::shared_ptr<PxUIInputText> healthIconInputText;
    std::shared_ptr<PxUINumericStepper> singDurationStepper;
    std::shared_ptr<PxUINumericStepper> scaleStepper;
    std::shared_ptr<PxUINumericStepper> positionXStepper;
    std::shared_ptr<PxUINumericStepper> positionYStepper;
    std::shared_ptr<PxUINumericStepper> positionCameraXStepper;
    std::shared_ptr<PxUINumericStepper> positionCameraYStepper;
    std::shared_ptr<PxUICheckBox> flipXCheckBox;
    std::shared_ptr<PxUICheckBox> noAntialiasingCheckBox;
    std::shared_ptr<PxUINumericStepper> healthColorStepperR;
    std::shared_ptr<PxUINumericStepper> healthColorStepperG;
    std::shared_ptr<PxUINumericStepper> healthColorStepperB;
    std::shared_ptr<PxUIDropDownMenuCustom> ghostDropDown;
    std::shared_ptr<PxUIDropDownMenuCustom> animationDropDown;
    std::shared_ptr<PxUIInputText> animationInputText;
    std::shared_ptr<PxUIInputText> animationNameInputText;
    std::shared_ptr<PxUIInputText> animationIndicesInputText;
    std::shared_ptr<PxUINumericStepper> animationNameFramerate;
    std::shared_ptr<PxUICheckBox> animationLoopCheckBox;
    std::shared_ptr<platform::FileReference> _file;

    // Held by the Settings page's handlers.
    std::shared_ptr<PxUICheckBox> playableCheckBox;
    // The last save's failure, shown until the next save; empty when none.
    std::shared_ptr<PxText> saveStatusText;

private:
    void registerAnimations(Character& target) const;
    void removeSaveListeners();
    void finishSave();
    void placeCharacterFromPosition(Character& who) const;
    void leave();
    // The focused field and its text as the last frame left them.
    std::shared_ptr<PxUIInputText> lastFocusedField_;
    std::string lastFocusedText_;
};
