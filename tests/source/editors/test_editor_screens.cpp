// The editor hub and the editors' keys on the headless game: the hub's rows and mod-folder
// selector, the typing guard with paste, and the keys of the week, menu-character and dialogue
// editors.
#include "tests/source/editors/EditorFixture.h"

#include "engine/addons/ui/PxUICheckBox.h"
#include "engine/addons/ui/PxUIInputText.h"
#include "engine/addons/ui/PxUINumericStepper.h"
#include "engine/text/PxText.h"
#include "source/editors/character/CharacterEditorState.h"
#include "source/editors/dialogue/DialogueCharacterEditorState.h"
#include "source/editors/dialogue/DialogueEditorState.h"
#include "source/editors/EditorFile.h"
#include "source/editors/MasterEditorMenu.h"
#include "source/editors/week/MenuCharacterEditorState.h"
#include "source/editors/week/WeekEditorFreeplayState.h"
#include "source/editors/week/WeekEditorState.h"
#include "source/screens/MainMenuState.h"
#include "source/screens/TitleState.h"

#include <gtest/gtest.h>

namespace {

// Drives the hub and the week, portrait, dialogue, character, menu-character and free-play editors
// by sending events to the stage, or by calling an editor's own methods where the input is not the
// point. The editor tests start a state, fetch it with `current`, let frames run so that it can
// react, then compare what a widget shows with the record that a save would use. `typeKey` sends a
// character with its key, for fields that have the focus, while `press` is used for keys that act
// as commands. The clipboard and `Paths::currentModDirectory` are shared by the whole process, so
// a test sets them before relying on them.
struct EditorScreensTest : editortest::EditorFixture {
    // A key typed into the focused field: its character comes with it.
    void typeKey(int key, char c, bool ctrl = false) {
        // A frame runs between the press and the release so that the running state sees the key go
        // down; sent together, both could fall into one update.
        stage->dispatchKey(true, key, c, {}, ctrl, false, false, false);
        frame(17);
        stage->dispatchKey(false, key, c, {}, ctrl, false, false, false);
        frame(17);
    }
};

TEST_F(EditorScreensTest, TheHubsRowsAndModFolders) {
    start<MasterEditorMenu>();
    auto hub = current<MasterEditorMenu>();
    ASSERT_TRUE(hub);
    frames(2);
    EXPECT_EQ(played("scrollMenu"), 2) << "entering plays the scroll sound for each selector";
    EXPECT_EQ(hub->directoryTxt->get_text(), "< NO MOD DIRECTORY LOADED >");
    // No mod folder exists yet, so the selector has a single entry and a step to the right comes
    // back to index 0.
    press(PxKey::RIGHT);
    EXPECT_EQ(hub->curDirectory, 0);
    EXPECT_EQ(Paths::currentModDirectory, "");
    // These two presses cross the end of the list both ways: up from row 0 lands on the last row,
    // and down from there returns to 0.
    press(PxKey::UP);
    EXPECT_EQ(hub->options[static_cast<size_t>(hub->curSelected)], "Chart Editor");
    press(PxKey::DOWN);
    EXPECT_EQ(hub->curSelected, 0);
    // The character editor's row opens it on the default character, to come back to the hub.
    dir.write("mods/characters/bf.json", R"({"image":"chars/bf","animations":[],"healthicon":"bf"})");
    // Four steps from row 0, where the last press left the cursor, reach row 4. A row added above
    // this one changes the count.
    for (int i = 0; i < 4; ++i) press(PxKey::DOWN);
    EXPECT_EQ(hub->options[static_cast<size_t>(hub->curSelected)], "Character Editor");
    press(PxKey::ENTER);
    seconds(1);  // through the loading step
    auto characterEditor = current<CharacterEditorState>();
    ASSERT_TRUE(characterEditor);
    EXPECT_EQ(characterEditor->daAnim, "bf");
    EXPECT_FALSE(characterEditor->goToPlayState);

    restartGame();
    dir.mkdir("mods/beta");
    // Set before the hub starts, because the hub takes its chosen folder from this value. The two
    // entries are then "no folder" and beta, so each later step left or right moves to the other
    // one.
    Paths::currentModDirectory = "beta";
    start<MasterEditorMenu>();
    hub = current<MasterEditorMenu>();
    ASSERT_TRUE(hub);
    EXPECT_EQ(hub->directories.size(), 2u);
    EXPECT_EQ(hub->directoryTxt->get_text(), "< LOADED MOD DIRECTORY: BETA >") << "the active folder stays chosen";
    press(PxKey::RIGHT);
    EXPECT_EQ(hub->directoryTxt->get_text(), "< NO MOD DIRECTORY LOADED >");
    EXPECT_EQ(Paths::currentModDirectory, "");
    press(PxKey::LEFT);
    EXPECT_EQ(Paths::currentModDirectory, "beta");
    // The value is static and outlives the hub, so it is emptied here to keep beta from being the
    // active folder of whatever runs next.
    Paths::currentModDirectory.clear();
}

TEST_F(EditorScreensTest, TheTypingGuardAndTheWayBack) {
    start<WeekEditorState>();
    auto week = current<WeekEditorState>();
    ASSERT_TRUE(week);
    frames(2);
    EXPECT_EQ(week->missingFileText->get_text(), "MISSING FILE: images/storymenu/week1.png");
    week->displayNameInputText->set_hasFocus(true);
    press(PxKey::ESCAPE);
    // Enough frames for a wrongly started departure to show itself; checking straight after the
    // key could still find the old state in place.
    frames(30);
    EXPECT_EQ(current<WeekEditorState>(), week) << "escape types, it does not leave";
    // The optional must hold a list before it is dereferenced below. An empty list means that no
    // key raises the volume.
    ASSERT_TRUE(PxG::sound->volumeUpKeys);
    EXPECT_TRUE(PxG::sound->volumeUpKeys->empty()) << "the volume keys are off while typing";
    typeKey(PxKey::X, 'x');
    EXPECT_EQ(week->weekFile.field("storyName").toString(), "Your New Weekx");
    EXPECT_EQ(week->txtWeekTitle->get_text(), "YOUR NEW WEEKX");
    press(PxKey::ENTER);
    EXPECT_FALSE(week->displayNameInputText->hasFocus);
    // One more frame with no field focused, so that the volume keys are back before they are
    // compared.
    frames(1);
    EXPECT_EQ(PxG::sound->volumeUpKeys, std::optional<std::vector<int32_t>>(TitleState::volumeUpKeys));
    press(PxKey::ESCAPE);
    seconds(1.5);
    EXPECT_TRUE(current<MasterEditorMenu>()) << "escape outside a field leads to the hub";
    EXPECT_EQ(music(), "freakyMenu");
}

TEST_F(EditorScreensTest, ThePasteRuleInTheDialogueEditor) {
    start<DialogueEditorState>();
    auto editor = current<DialogueEditorState>();
    ASSERT_TRUE(editor);
    frames(2);
    EXPECT_EQ(editor->selectedText->get_text(), "Line: (1 / 1) - Press A or D to scroll");
    // CONTROL held, then V, through the stage: the editor's paste, which reaches the line at once.
    // The clipboard loses its line feeds; a "v" the text really ends with stays.
    struct Case { const char* text; const char* clip; const char* expect; };
    // In the first row the clip "one\ntwo\n" becomes "onetwo" and lands after "ab". In the second,
    // the text ends in a v of its own before the paste, so a rule that simply cut a trailing v
    // would give "Daxy" instead of "Davxy".
    const Case cases[] = {
        {"ab", "one\ntwo\n", "abonetwo"},
        {"Dav", "x\ny", "Davxy"},
        {"", "\n", ""},
        {"ab", "", "abv"},  // no text on the clipboard: no paste, the V typed its letter
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + std::string(" + ") + c.clip);
        platform::Clipboard::setText(c.clip);
        editor->lineInputText->set_text(c.text);
        // The caret goes to the end of the text so that the clip is added after it. The byte
        // length serves as the caret index because the texts are plain ASCII.
        editor->lineInputText->set_caretIndex(static_cast<int32_t>(std::string(c.text).size()));
        editor->lineInputText->set_hasFocus(true);
        stage->dispatchKey(true, PxKey::CONTROL, 0, {}, true, false, false, false);
        typeKey(PxKey::V, 'v', true);
        // CONTROL is held across both frames of the V and let go only here; left down, it would
        // still be held in the next case.
        stage->dispatchKey(false, PxKey::CONTROL, 0, {}, false, false, false, false);
        EXPECT_EQ(editor->lineInputText->get_text(), c.expect);
        // The caret must end behind the pasted text without its line feeds: 2 + 6 = 8 in the first
        // case.
        EXPECT_EQ(editor->lineInputText->caretIndex, static_cast<int32_t>(std::string(c.expect).size()));
        EXPECT_EQ(editor->currentLine().field("text").toString(), c.expect) << "the paste reaches the line";
    }
    platform::Clipboard::setText("one\ntwo\n");
    // The field still has the focus from the last case of the loop, so only its text is set again.
    editor->lineInputText->set_text("ab");
    stage->dispatchKey(true, PxKey::CONTROL, 0, {}, true, false, false, false);
    typeKey(PxKey::V, 'v', true);
    stage->dispatchKey(false, PxKey::CONTROL, 0, {}, false, false, false, false);
    press(PxKey::ENTER);
    // The expected mark is two characters, a backslash and an n, not a real line feed.
    EXPECT_EQ(editor->lineInputText->get_text(), "abonetwo\\n") << "enter in the line field writes a line break mark";
    EXPECT_TRUE(editor->lineInputText->hasFocus);
    press(PxKey::O);
    EXPECT_EQ(editor->dialogueFile.field("dialogue").asArray()->size(), 1u) << "the editor's keys wait while typing";
    EXPECT_EQ(editor->lineInputText->get_text(), "abonetwo\\n");
    // From here on O must act as a command, which needs the field to be out of focus.
    editor->lineInputText->set_hasFocus(false);
    editor->addLine();
    editor->addLine();
    EXPECT_EQ(editor->selectedText->get_text(), "Line: (3 / 3) - Press A or D to scroll");
    editor->changeText(-1);
    editor->addLine();
    EXPECT_EQ(editor->selectedText->get_text(), "Line: (3 / 4) - Press A or D to scroll");
    editor->changeText(1);
    press(PxKey::O);
    EXPECT_EQ(editor->selectedText->get_text(), "Line: (1 / 3) - Press A or D to scroll") << "removing the last line wraps";
    // Three presses on three lines: the first two bring the count to 2 and then 1, and the third
    // finds a lone line and still leaves one. The first line, with the pasted text, is gone by
    // then.
    for (int i = 0; i < 3; ++i) press(PxKey::O);
    EXPECT_EQ(editor->selectedText->get_text(), "Line: (1 / 1) - Press A or D to scroll");
    EXPECT_EQ(editor->lineInputText->get_text(), "coolswag");
}

TEST_F(EditorScreensTest, ThePortraitEditorPastesTheSameWay) {
    start<DialogueCharacterEditorState>();
    auto editor = current<DialogueCharacterEditorState>();
    ASSERT_TRUE(editor);
    frames(2);
    platform::Clipboard::setText("rait\n2\n");
    editor->imageInputText->set_text("port");
    // 4 is the length of "port". The clip loses both line feeds and becomes "rait2", which gives
    // "portrait2".
    editor->imageInputText->set_caretIndex(4);
    editor->imageInputText->set_hasFocus(true);
    stage->dispatchKey(true, PxKey::CONTROL, 0, {}, true, false, false, false);
    typeKey(PxKey::V, 'v', true);
    stage->dispatchKey(false, PxKey::CONTROL, 0, {}, false, false, false, false);
    EXPECT_EQ(editor->imageInputText->get_text(), "portrait2");
    EXPECT_EQ(EditorFile::text(editor->record(), "image"), "portrait2") << "the pasted name is stored at once";
}

TEST_F(EditorScreensTest, PresenceWaitsForTypingToSettle) {
    // Used on its own, without a screen: the only time that passes is what `update` is given. The
    // letters come 0.1 seconds apart and none is sent; half a second of quiet after "hel" sends
    // that last text.
    EditorPresence p;
    for (const char* s : {"h", "he", "hel"}) {
        p.set("Dialogue Editor", s);
        p.update(0.1);
    }
    EXPECT_FALSE(p.sentState) << "nothing is sent while the keys keep coming";
    p.update(0.5);
    EXPECT_EQ(p.sentState, std::optional<std::string>("hel"));
    p.set("Dialogue Editor", "hello");
    // No `update` runs after the new text is set, so it is `flush` alone that sends it without the
    // wait.
    p.flush();
    EXPECT_EQ(p.sentState, std::optional<std::string>("hello"));
}

TEST_F(EditorScreensTest, TheMenuCharacterOffsetKeys) {
    start<MenuCharacterEditorState>();
    auto editor = current<MenuCharacterEditorState>();
    ASSERT_TRUE(editor);
    frames(2);
    EXPECT_FALSE(editor->confirmInputText->visible);
    press(PxKey::LEFT);
    EXPECT_EQ(editor->txtOffsets->get_text(), "[1,0]");
    // While SHIFT is down a press moves the offset by 10 instead of 1. Left takes x from 1 to 11
    // and up takes y from 0 to 10; SHIFT is released before down, which then takes y to 9.
    stage->dispatchKey(true, PxKey::SHIFT, 0, {}, false, false, true, false);
    press(PxKey::LEFT);
    press(PxKey::UP);
    stage->dispatchKey(false, PxKey::SHIFT, 0, {}, false, false, false, false);
    press(PxKey::DOWN);
    EXPECT_EQ(editor->txtOffsets->get_text(), "[11,9]");
    editor->curTypeSelected = 1;
    // The type was written straight into the field, so this call is needed to bring the check
    // boxes and the confirm field in line with it.
    editor->updateCharTypeBox();
    EXPECT_TRUE(editor->confirmInputText->visible);
    EXPECT_TRUE(editor->boyfriendCheckbox->checked);
    EXPECT_FALSE(editor->opponentCheckbox->checked);
}

TEST_F(EditorScreensTest, TheFreePlayPageColours) {
    rt::Dynamic week = WeekData::createWeekFile();
    // The page must clamp and round each channel: 300 becomes 255, -5 becomes 0 and 10.6 becomes
    // 11. The page edits this same record, so the test reads the results back through `week`.
    week.field("songs").at(1).setAt(2, rt::Dynamic(rt::makeArray({300, -5, 10.6})));
    auto page = std::make_shared<WeekEditorFreeplayState>(week);
    PxTransitionableState::skipNextTransOut = true;
    start<MasterEditorMenu>();
    // The page is built with an argument, so it is switched to from a running hub. Skipping both
    // transitions lets it be the current state within the three frames below.
    PxTransitionableState::skipNextTransIn = PxTransitionableState::skipNextTransOut = true;
    MusicBeatState::switchState(page);
    frames(3);
    ASSERT_EQ(current<WeekEditorFreeplayState>(), page);
    press(PxKey::UP);
    EXPECT_EQ(page->curSelected, 2) << "up on the first song selects the last";
    // Up from index 2 selects index 1, the song whose colour was spoiled above.
    press(PxKey::UP);
    EXPECT_EQ(rt::json::stringify(week.field("songs").at(1).at(2)), "[255,0,11]");
    // The mask drops the alpha byte; 255, 0, 11 is FF, 00, 0B in hexadecimal.
    EXPECT_EQ(static_cast<uint32_t>(page->bg->color) & 0xFFFFFF, 0xFF000Bu);
    page->copyColor();
    EXPECT_EQ(platform::Clipboard::getText(), std::optional<std::string>("255,0,11"));
    // The uneven spaces are deliberate: the parts must be read as numbers with or without them.
    platform::Clipboard::setText("1, 2 ,3");
    page->pasteColor();
    EXPECT_EQ(rt::json::stringify(week.field("songs").at(1).at(2)), "[1,2,3]");
    page->iconInputText->set_hasFocus(true);
    typeKey(PxKey::O, 'o');
    EXPECT_EQ(week.field("songs").at(1).at(1).toString(), "dado");
}

}  // namespace

// A "-" and a "0" typed into an editor's number stepper go into the number: the volume keys stay
// off while its field has the keyboard, as they do for a text field.
TEST_F(EditorScreensTest, TypingIntoAStepperLeavesTheVolumeAlone) {
    dir.write("mods/characters/bf.json", R"({"image":"chars/bf","animations":[],"healthicon":"bf"})");
    // A failed ASSERT in here leaves only the lambda, so the test goes on with the next stepper.
    const auto typeInto = [this](const std::shared_ptr<PxUINumericStepper>& stepper, const std::string& where) {
        ASSERT_TRUE(stepper) << where;
        const auto field = std::dynamic_pointer_cast<PxUIInputText>(stepper->text_field);
        ASSERT_TRUE(field) << where;
        click(field->x + 3, field->y + field->get_height() / 2);
        ASSERT_TRUE(field->hasFocus) << where << ": the click is on the drawn field " << field->x << "," << field->y;
        const double volume = PxG::sound->get_volume();
        typeKey(PxKey::MINUS, '-');
        typeKey(PxKey::ZERO, '0');
        EXPECT_EQ(PxG::sound->get_volume(), volume) << where;
        EXPECT_FALSE(PxG::sound->muted) << where;
        // The focus is dropped and frames run so that the next stepper starts with no field
        // holding the keyboard.
        field->set_hasFocus(false);
        frames(2);
    };
    start<MasterEditorMenu>();
    frames(2);
    for (int i = 0; i < 4; ++i) press(PxKey::DOWN);  // the hub's "Character Editor"
    press(PxKey::ENTER);
    seconds(1);  // through the loading step
    // Waits for the opening fade, a substate, to end. The limit of 300 frames of 17 ms, about 5
    // seconds, keeps a substate that never closes from hanging the test.
    for (int i = 0; i < 300 && PxG::get_state() && PxG::get_state()->subState; ++i) frame(17);
    auto character = current<CharacterEditorState>();
    ASSERT_TRUE(character);
    // The steppers lie on this page, and it has to be the shown one for a click to reach them.
    character->UI_characterbox->set_selected_tab_id("Character");
    frames(2);
    for (const auto& s : {character->positionXStepper, character->healthColorStepperR}) typeInto(s, "character editor");

    restartGame();
    start<MenuCharacterEditorState>();
    for (int i = 0; i < 300 && PxG::get_state() && PxG::get_state()->subState; ++i) frame(17);
    frames(2);
    auto menu = current<MenuCharacterEditorState>();
    ASSERT_TRUE(menu);
    typeInto(menu->scaleStepper, "menu character editor");

    restartGame();
    start<DialogueCharacterEditorState>();
    for (int i = 0; i < 300 && PxG::get_state() && PxG::get_state()->subState; ++i) frame(17);
    auto portrait = current<DialogueCharacterEditorState>();
    ASSERT_TRUE(portrait);
    portrait->UI_mainbox->set_selected_tab_id("Character");
    frames(2);
    typeInto(portrait->xStepper, "dialogue portrait editor");
}
