/*
 * Declares a state whose widgets, keys and file loads all write to one dynamic record, from which
 * the preview is redrawn; the widget pointers stay null until create runs.
 */
#pragma once
// The story-menu character editor: one character file (atlas, idle and confirm prefixes, scale,
// offset) previewed in one of the story menu's three slots beside the default characters.

#include "engine/group/PxTypedGroup.h"
#include "runtime/Dynamic.h"
#include "source/editors/EditorFile.h"
#include "source/screens/MusicBeatState.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PxUITabMenu;
class MenuCharacter;
class PxText;
class PxUICheckBox;
class PxUINumericStepper;

class MenuCharacterEditorState : public MusicBeatState {
    RT_CLASS(MenuCharacterEditorState)

public:
    static const EditorFile::TracePlace TRACE_PLACE;

    explicit MenuCharacterEditorState(TransitionDataPtr transIn = nullptr, TransitionDataPtr transOut = nullptr);

    void create() override;
    void update(double elapsed) override;
    void getEvent(const std::string& id, const rt::Dynamic& sender, const rt::Dynamic& data,
                  const rt::Array& params = nullptr) override;

    static rt::Dynamic defaultRecord();
    void addEditorBox();
    void addTypeUI();
    void addCharacterUI();
    void updateCharTypeBox();
    void updateCharacters();
    void reloadSelectedCharacter();
    void updateOffset();
    void loadCharacter();
    void saveCharacter();
    // A loaded record made whole: missing position numbers read 0, scale 1, image "".
    static void completeRecord(const rt::Dynamic& record);

    // The single source for preview and save. Loading replaces the whole object, so a handle kept
    // from before a load no longer follows the editor.
    rt::Dynamic characterFile;
    std::shared_ptr<PxTypedGroup<MenuCharacter>> grpWeekCharacters;
    // Indexed by slot number; create and updateCharacters read entries 0 to 2 unchecked, so it
    // needs at least three.
    std::vector<std::string> defaultCharacters{"dad", "bf", "gf"};
    // 0 is opponent, 1 boyfriend, 2 girlfriend. The same number picks the slot in
    // grpWeekCharacters.
    int32_t curTypeSelected = 0;
    std::shared_ptr<PxText> txtOffsets;
    std::shared_ptr<PxText> confirmDescText;
    std::shared_ptr<PxUITabMenu> UI_typebox, UI_mainbox;
    std::shared_ptr<PxUICheckBox> opponentCheckbox, boyfriendCheckbox, girlfriendCheckbox;
    PxUIInputTextPtr imageInputText, idleInputText, confirmInputText;
    std::shared_ptr<PxUINumericStepper> scaleStepper;
    // Fields that hold back the editor's keys during typing; a new text field must be added here.
    std::vector<PxUIInputTextPtr> blockPressWhileTypingOn;
    EditorFile files;

private:
    // Null before create has made the group.
    std::shared_ptr<MenuCharacter> selectedSlot() const;
};
