// The character editor on a small character of the scratch mods tree, in a headless game with
// drawing off: its keys (offsets, animation cycling, camera), the reloads of the character and
// its ghost, and the exact text it saves through a dialog helper the test stands in for.
#include "source/editors/PxUIDropDownHeader.h"
#include "tests/source/CharacterFixtures.h"
#include "tests/source/screens/MenuScreenFixture.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/addons/transition/PxTransitionableState.h"
#include "engine/addons/ui/PxUICheckBox.h"
#include "engine/addons/ui/PxUIInputText.h"
#include "engine/addons/ui/PxUINumericStepper.h"
#include "engine/addons/ui/PxUITabMenu.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/frames/PxFramesCollection.h"
#include "engine/group/PxTypedGroup.h"
#include "engine/input/keyboard/PxKey.h"
#include "engine/text/PxText.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Clipboard.h"
#include "platform/system/Process.h"
#include "runtime/Json.h"
#include "source/editors/character/CharacterEditorState.h"
#include "source/editors/MasterEditorMenu.h"
#include "source/editors/PxUIDropDownMenuCustom.h"
#include "source/play/Character.h"
#include "source/play/HealthIcon.h"

#include <gtest/gtest.h>

#include <cmath>

// A first screen that does nothing, so each test opens the editor the way the game does.
struct EditorTestHost : MusicBeatState {
    // The class macro here, the registration below and describe() belong together: they give the
    // type its runtime name, its parent and a constructor without arguments.
    RT_CLASS(EditorTestHost)
};
RT_REGISTER_CLASS(EditorTestHost)
void EditorTestHost::describe(rt::ClassBuilder<EditorTestHost>& c) {
    c.name("tests.EditorTestHost").parent<MusicBeatState>();
    c.constructor<>();
}

namespace {

// The test's character file: keys in another order than the editor writes them, a key the
// editor does not know, an out-of-range bar colour.
const char* kTester =
    R"({"image":"chars/edit","healthicon":"tester","scale":1,"sing_duration":6.1,)"
    R"("animations":[{"anim":"idle","name":"Edit idle","fps":24,"loop":false,"indices":[],"offsets":[5,-3]},)"
    R"({"anim":"singLEFT","name":"Edit left","fps":12,"loop":true,"offsets":[0,0],"extra":"kept"},)"
    R"({"anim":"singUP","name":"Edit up","fps":24,"loop":false,"indices":[1,0],"offsets":[2,2]}],)"
    R"("position":[10,20],"camera_position":[0,0],"flip_x":false,"no_antialiasing":false,)"
    R"("healthbar_colors":[300,-5,10]})";

// Answers every dialog with a fixed outcome and records what it was asked.
struct FakeDialog : platform::ProcessLauncher {
    // The answer is not used up by a dialog. It stays in force until a test assigns another one,
    // and it has to be set before the save that starts the dialog.
    platform::ProcessResult answer;
    // One argument list per started dialog, in order, so a test can check both the number of
    // dialogs and the file name they proposed.
    std::vector<std::vector<std::string>> calls;
    std::unique_ptr<platform::RunningProcess> start(const std::vector<std::string>& argv) override {
        calls.push_back(argv);
        // The process handed back has already ended, so no test waits for a real program; the
        // editor still learns the outcome when it polls in a later frame.
        return platform::Process::finished(answer);
    }
    bool launch(const std::vector<std::string>&) override { return false; }
    // Reporting this one program as present leads the dialog code to start it, and that start
    // lands in the fake above.
    bool hasProgram(const std::string& name) override { return name == "zenity"; }
};

// The test keeps its own pointer to the running editor, so it can read the editor's members
// directly between frames. The launcher is global state, which is why it is set and cleared around
// each test.
struct CharacterEditorTest : menutest::MenuScreenTest {
    std::shared_ptr<CharacterEditorState> editor;
    std::shared_ptr<FakeDialog> dialog = std::make_shared<FakeDialog>();

    void SetUp() override {
        MenuScreenTest::SetUp();
        // The atlas and the character file have to be in place before a test calls open(), since
        // the editor loads them when it starts. The three prefixes match the "name" values in the
        // character file.
        chartest::writeAtlas(dir, "chars/edit", {{"Edit idle", 2}, {"Edit left", 2}, {"Edit up", 2}});
        dir.write("mods/characters/tester.json", kTester);
        platform::Process::setLauncher(dialog);
        start<EditorTestHost>();
    }
    void TearDown() override {
        // The editor reference is dropped first, so the screen is not kept alive by the test while
        // the base class takes the game down.
        editor.reset();
        platform::Process::setLauncher(nullptr);
        MenuScreenTest::TearDown();
    }
    void open(const std::string& name, bool toPlayState = false) {
        // With both transitions skipped the switch needs no fade time, and the two short frames
        // below are enough to make the editor the current screen.
        PxTransitionableState::skipNextTransIn = PxTransitionableState::skipNextTransOut = true;
        PxG::switchState(std::make_shared<CharacterEditorState>(name, toPlayState));
        frame(17);
        frame(17);
        editor = current<CharacterEditorState>();
        ASSERT_TRUE(editor) << "the editor is the running screen";
    }
    // The event carries no modifier flags, even for Shift or Control. Such a key counts as held
    // because its own key-down was sent, so each down needs its matching up or the state leaks
    // into the next step.
    void hold(int code, bool down) { stage->dispatchKey(down, code, typed(code), {}, false, false, false, false); }
    // This reads the character's animation list anew on each call, so the result reflects edits
    // made since the last one.
    rt::Dynamic entry(size_t i) const { return editor->char_->animationsArray.asArray()->at(i); }
    std::string offsets(size_t i) const { return rt::Dynamic(entry(i).field("offsets")).toString(); }
    std::vector<std::string> offsetLines() const {
        std::vector<std::string> lines;
        // The group may hold members of other types; those fail the cast and are left out, so an
        // index into the result counts text lines and not group members.
        for (const auto& t : *editor->dumbTexts->members)
            if (auto text = std::dynamic_pointer_cast<PxText>(t)) lines.push_back(text->get_text());
        return lines;
    }
};

TEST_F(CharacterEditorTest, ArrowKeysMoveTheSelectedOffsetOnCharacterAndGhost) {
    open("tester");
    // The key presses below act on the selected entry, so the test first makes sure that this is
    // idle, which starts at [5,-3].
    ASSERT_EQ(editor->curAnim, 0);
    EXPECT_EQ(offsets(0), "[5,-3]");
    press(PxKey::LEFT);
    EXPECT_EQ(offsets(0), "[6,-3]") << "Left adds to x, so the pose moves left";
    press(PxKey::UP);
    EXPECT_EQ(offsets(0), "[6,-2]");
    // From [6,-2], Right with Shift takes 10 from x and Down takes 10 from y, which gives
    // [-4,-12].
    hold(PxKey::SHIFT, true);
    press(PxKey::RIGHT);
    press(PxKey::DOWN);
    hold(PxKey::SHIFT, false);
    frame(17);
    EXPECT_EQ(offsets(0), "[-4,-12]") << "Shift steps by 10";
    // The character and the ghost keep separate offset tables, so an edit has to be stored in both
    // or the two poses would drift apart.
    for (const auto& who : {editor->char_, editor->ghostChar})
        EXPECT_EQ(who->animOffsets->get("idle").toString(), "[-4,-12]") << "stored on both";
    EXPECT_DOUBLE_EQ(editor->char_->offset->x, -4) << "the replayed animation shows the new offset";
    EXPECT_EQ(offsetLines().at(0), "idle: [-4,-12]");
    EXPECT_EQ(offsets(1), "[0,0]") << "other animations keep theirs";

    // Both reset keys: the pair goes to [0, 0] at once, the drawn offset on the next play.
    for (int key : {PxKey::R, PxKey::Z}) {
        // The Left press adds 1 to x and replays the animation, so the drawn offset becomes the
        // old one plus 1. The first round expects -4 + 1 = -3, the second 0 + 1 = 1.
        const double drawn = editor->char_->offset->x + 1;
        press(PxKey::LEFT);
        press(key);
        EXPECT_EQ(offsets(0), "[0,0]");
        EXPECT_EQ(offsetLines().at(0), "idle: [0,0]");
        EXPECT_DOUBLE_EQ(editor->char_->offset->x, drawn) << "still drawn where the last play put it";
        // Space replays the animation, and playing it is what copies the stored [0,0] to the drawn
        // offset.
        press(PxKey::SPACE);
        EXPECT_DOUBLE_EQ(editor->char_->offset->x, 0);
    }
}

TEST_F(CharacterEditorTest, WAndSCycleThroughTheAnimationsAndWrap) {
    open("tester");
    // The name comes from the animation controller and not from the selection index, so the checks
    // show that the new choice is really played.
    const auto playing = [&] { return *editor->char_->animation->get_curAnim()->name; };
    press(PxKey::W);
    EXPECT_EQ(editor->curAnim, 2) << "W on the first wraps to the last";
    EXPECT_EQ(playing(), "singUP");
    EXPECT_EQ(editor->textAnim->get_text(), "singUP");
    press(PxKey::S);
    EXPECT_EQ(editor->curAnim, 0) << "S on the last wraps to the first";
    // The step from the last entry to the first was a wrap; this one is the plain step from index
    // 0 to index 1.
    press(PxKey::S);
    EXPECT_EQ(playing(), "singLEFT");
    // A selection past the end of a shortened list comes back to the first entry.
    editor->curAnim = 7;
    // No key is pressed here: the frame update itself must notice that index 7 lies outside the
    // three entries and go back to 0.
    frame(17);
    EXPECT_EQ(editor->curAnim, 0);
    // An animation the atlas lacks is marked.
    editor->animationNameInputText->set_text("Nowhere");
    // The name idle already exists, so this updates that entry and gives it a prefix for which the
    // atlas has no frames.
    editor->animationInputText->set_text("idle");
    editor->onAddUpdateAnimation();
    frame(17);
    // One W has to land on the entry just updated, so this check also depends on where the update
    // puts it in the list.
    press(PxKey::W);
    EXPECT_EQ(editor->textAnim->get_text(), "idle (ERROR!)");
}

TEST_F(CharacterEditorTest, CameraKeysZoomWithinBoundsAndMoveTheFollowPoint) {
    open("tester");
    hold(PxKey::E, true);
    // Two seconds is longer than the zoom needs to reach its limit, so an exact 3 shows that the
    // value is clamped and does not overshoot.
    seconds(2);
    hold(PxKey::E, false);
    frame(17);
    EXPECT_DOUBLE_EQ(PxG::camera->zoom, 3) << "E stops at exactly 3";
    EXPECT_DOUBLE_EQ(editor->camMenu->zoom, 3) << "the panels zoom with the editor camera";
    EXPECT_DOUBLE_EQ(editor->camHUD->zoom, 1) << "the HUD does not";
    hold(PxKey::Q, true);
    // The way down from 3 to 0.1 is longer than the way up, hence the longer hold.
    seconds(4);
    hold(PxKey::Q, false);
    frame(17);
    EXPECT_DOUBLE_EQ(PxG::camera->zoom, 0.1) << "Q stops at exactly 0.1";
    // R does double duty: it resets the zoom here and clears the selected offset in the arrow key
    // test.
    press(PxKey::R);
    EXPECT_DOUBLE_EQ(PxG::camera->zoom, 1);

    const double x0 = editor->camFollow->x, y0 = editor->camFollow->y;
    hold(PxKey::L, true);
    hold(PxKey::I, true);
    // Both keys are down for this one frame, so the distance measured afterwards is the movement
    // of a single 17 ms frame. The next frame runs with the keys released and adds nothing.
    frame(17);
    hold(PxKey::L, false);
    hold(PxKey::I, false);
    frame(17);
    EXPECT_GT(editor->camFollow->x, x0);
    EXPECT_LT(editor->camFollow->y, y0);
    EXPECT_NEAR(editor->camFollow->x - x0, y0 - editor->camFollow->y, 1e-9) << "the same speed both ways";
    // The distance of one unshifted frame is the unit for the check below, which keeps the test
    // free of the actual speed.
    const double step = editor->camFollow->x - x0;
    hold(PxKey::SHIFT, true);
    hold(PxKey::J, true);
    hold(PxKey::L, true);
    frame(17);
    hold(PxKey::J, false);
    hold(PxKey::L, false);
    hold(PxKey::SHIFT, false);
    frame(17);
    // The sum comes to x0 - 3 * step. Had J and L cancelled out, the point would still be at x0 +
    // step, and had L won it would be at x0 + 5 * step.
    EXPECT_NEAR(editor->camFollow->x, x0 + step - 4 * step, 1e-9) << "J wins over L, Shift is four times faster";
}

TEST_F(CharacterEditorTest, AFocusedFieldOrOpenCharacterListHoldsTheKeys) {
    open("tester");
    // With focus in a text field, Left and E belong to the typing, so the offset must stay at its
    // loaded value.
    editor->imageInputText->set_hasFocus(true);
    press(PxKey::LEFT);
    press(PxKey::E);
    EXPECT_EQ(offsets(0), "[5,-3]");
    // The list must exist and be empty: an empty list means no key raises the volume, while a null
    // one would not show that the editor had cleared it.
    EXPECT_TRUE(PxG::sound->volumeUpKeys && PxG::sound->volumeUpKeys->empty()) << "no volume keys while typing";
    press(PxKey::ENTER);
    EXPECT_FALSE(editor->imageInputText->hasFocus);
    // Enter drops the focus, but the volume keys come back in a frame update that finds no focused
    // field, so one more frame is run before the check.
    frame(17);
    EXPECT_FALSE(PxG::sound->volumeUpKeys->empty()) << "restored once no field has focus";

    // The open list holds back the keys although no text field has focus, so it is a separate
    // condition that the key handling must test.
    editor->charDropDown->showList(true);
    press(PxKey::LEFT);
    press(PxKey::ESCAPE);
    EXPECT_EQ(offsets(0), "[5,-3]");
    EXPECT_EQ(current<CharacterEditorState>(), editor) << "Escape does nothing with the list open";
}

TEST_F(CharacterEditorTest, ControlVPastesWithoutTheTypedVAndWithoutLineFeeds) {
    open("tester");
    // This keeps the clipboard inside the process, so the test neither reads nor overwrites the
    // one on the desktop. The switch is global and is turned off again at the end of the test.
    platform::Clipboard::setProcessOnly(true);
    // The line feed and the carriage return are both present to show that just the first is
    // removed: "ab\n\rc" arrives as "ab\rc".
    platform::Clipboard::setText("ab\n\rc");
    const auto paste = [&](const std::shared_ptr<PxUIInputText>& field, const std::string& before) {
        field->set_text(before);
        field->set_hasFocus(true);
        // Control is held as a key of its own while the V event carries no Control flag. The field
        // therefore takes the V as typed text, and the editor has to remove that letter before it
        // pastes.
        hold(PxKey::CONTROL, true);
        press(PxKey::V);
        hold(PxKey::CONTROL, false);
        frame(17);
        field->set_hasFocus(false);
        frame(17);
    };
    // The old text ends in a V on purpose. The result keeps it, which shows that one typed letter
    // is taken away and not a letter too many.
    paste(editor->imageInputText, "chars/V");
    EXPECT_EQ(editor->imageInputText->text, "chars/Vab\rc") << "the v typed with Control goes, the line feed too";
    // The caret has to end up behind the pasted text, or further typing would go into the middle
    // of it.
    EXPECT_EQ(editor->imageInputText->caretIndex, int32_t(editor->imageInputText->text.size()));
    EXPECT_EQ(editor->char_->imageFile.toString(), "chars/Vab\rc") << "the paste reaches the character as typing would";
    platform::Clipboard::setText("dad");
    paste(editor->healthIconInputText, "x");
    // A paste has to run the same update as typing, so the icon on screen and the name in the
    // character both change.
    EXPECT_EQ(editor->leHealthIcon->getCharacter(), "xdad");
    EXPECT_EQ(editor->char_->healthIcon.toString(), "xdad");

    // A Control+V the field pastes itself (the key event carries Control) is not pasted again.
    platform::Clipboard::setText("zz");
    editor->imageInputText->set_text("img");
    // The caret is put behind the third letter, the end of "img", so that the field's own paste
    // appends the text.
    editor->imageInputText->set_caretIndex(3);
    editor->imageInputText->set_hasFocus(true);
    frame(17);
    hold(PxKey::CONTROL, true);
    // The fifth argument is the Control flag. With it set the field pastes by itself, and a second
    // paste by the editor would leave "imgzzzz".
    stage->dispatchKey(true, PxKey::V, 'v', {}, true, false, false, false);
    frame(17);
    stage->dispatchKey(false, PxKey::V, 'v', {}, true, false, false, false);
    hold(PxKey::CONTROL, false);
    frame(17);
    EXPECT_EQ(editor->imageInputText->text, "imgzz");
    editor->imageInputText->set_hasFocus(false);
    platform::Clipboard::setProcessOnly(false);
}

TEST_F(CharacterEditorTest, LoadingBuildsTheGhostBelowTheCharacterAndPlacesThem) {
    open("tester");
    ASSERT_EQ(editor->charLayer->length, 2);
    // Members are drawn in list order, so the ghost has to come first to lie beneath the
    // character.
    EXPECT_EQ(editor->charLayer->memberAt(0), editor->ghostChar);
    EXPECT_EQ(editor->charLayer->memberAt(1), editor->char_);
    // The 10 is the x of the file's "position", added to a base of 400; the y below is the file's
    // 20 with nothing added.
    EXPECT_DOUBLE_EQ(editor->char_->x, 300 + 10 + 100);
    EXPECT_DOUBLE_EQ(editor->char_->y, 20);
    EXPECT_FALSE(editor->char_->isPlayer) << "a name not starting with bf is the opponent";
    frame(17);
    // The ghost's place is set by the frame update and not by loading, which is why a frame runs
    // before this check.
    EXPECT_DOUBLE_EQ(editor->ghostChar->x, editor->char_->x) << "the frame puts the ghost on the character";
    EXPECT_FALSE(editor->ghostChar->visible) << "no ghost animation chosen";
    EXPECT_DOUBLE_EQ(editor->char_->alpha, 1);
    // The file's 300, -5 and 10 are clamped to 255, 0 and 10, which is FF 00 0A. The mask leaves
    // the alpha byte out of the comparison.
    EXPECT_EQ(editor->healthBarBG->color & 0xFFFFFF, 0xFF000A) << "bar colour clamped per component";

    // The pointer: 150 right of and 100 above the midpoint for an opponent.
    const auto& c = *editor->char_;
    const auto& p = *editor->cameraFollowPointer;
    // The pointer is compared by its midpoint, because x and y are the top left corner and its own
    // size would otherwise shift the result.
    EXPECT_DOUBLE_EQ(p.x + p.width / 2, c.x + c.width / 2 + 150);
    EXPECT_DOUBLE_EQ(p.y + p.height / 2, c.y + c.height / 2 - 100);

    // The steppers write through to the record and the placement.
    editor->positionXStepper->set_value(50);
    // The change event is passed in by hand with the stepper as its sender, and the sender tells
    // the handler which value was edited. The new x of 50 on the base of 400 gives 450.
    editor->getEvent(PxUINumericStepper::CHANGE_EVENT, rt::Dynamic(std::static_pointer_cast<rt::Object>(editor->positionXStepper)), {});
    EXPECT_DOUBLE_EQ(editor->char_->x, 450);
    editor->singDurationStepper->set_value(9.5);
    editor->getEvent(PxUINumericStepper::CHANGE_EVENT, rt::Dynamic(std::static_pointer_cast<rt::Object>(editor->singDurationStepper)), {});
    EXPECT_DOUBLE_EQ(editor->char_->singDuration, 9.5) << "a sing-duration edit is kept for the save";
}

TEST_F(CharacterEditorTest, TheGhostShowsTheChosenAnimationAndFollowsTheScale) {
    open("tester");
    EXPECT_EQ(editor->UI_characterbox->get_selected_tab_id(), "Character") << "the box opens on the Character page";
    EXPECT_FALSE(editor->UI_characterbox->getTabGroup("Animations")->visible);
    editor->UI_characterbox->set_selected_tab_id("Animations");
    EXPECT_TRUE(editor->UI_characterbox->getTabGroup("Animations")->visible);
    ASSERT_EQ(editor->ghostDropDown->list.size(), 4u) << "an empty row, then the three animations";
    // The ids are row numbers as text, and row 0 is the empty one. Row 2 is therefore the second
    // animation, singLEFT, at index 1 of the list.
    editor->onGhostChosen("2");
    EXPECT_TRUE(editor->ghostChar->visible);
    EXPECT_EQ(*editor->ghostChar->animation->get_curAnim()->name, "singLEFT");
    EXPECT_DOUBLE_EQ(editor->char_->alpha, 0.85);
    EXPECT_EQ(editor->ghostChar->color & 0xFFFFFF, 0x666688);
    // Choosing the empty row has to undo both effects: the ghost is hidden and the character
    // becomes fully opaque again.
    editor->onGhostChosen("0");
    EXPECT_FALSE(editor->ghostChar->visible);
    EXPECT_DOUBLE_EQ(editor->char_->alpha, 1);

    editor->scaleStepper->set_value(6);
    editor->getEvent(PxUINumericStepper::CHANGE_EVENT, rt::Dynamic(std::static_pointer_cast<rt::Object>(editor->scaleStepper)), {});
    EXPECT_DOUBLE_EQ(editor->ghostChar->width, 60) << "six times the atlas's 10-pixel frame";
    EXPECT_DOUBLE_EQ(editor->char_->width, 60);
    // The offsets are stored unscaled, so after the change to scale 6 the ghost must again have
    // the file's [5,-3] and not a multiple of it.
    EXPECT_EQ(editor->ghostChar->animOffsets->get("idle").toString(), "[5,-3]") << "the ghost gets the offsets again";
}

TEST_F(CharacterEditorTest, ReloadPicksTheAtlasKindAndAnEmptyListFallsBackToIdle) {
    // The file lists no animations, so this prefix is there for the fallback idle that the reload
    // adds to the character.
    chartest::writeAtlas(dir, "chars/bare", {{"BF idle dance", 2}});
    dir.write("mods/characters/bare.json", R"({"image":"chars/bare","animations":[],"healthicon":"x"})");
    open("bare");
    // The placeholder row keeps the list from being empty, so the selected label has something to
    // show.
    ASSERT_EQ(editor->animationDropDown->list.size(), 1u);
    EXPECT_EQ(editor->animationDropDown->get_selectedLabel(), "NO ANIMATIONS");
    EXPECT_EQ(editor->ghostDropDown->list.size(), 1u) << "only the empty row";
    editor->reloadCharacterImage();
    EXPECT_TRUE(editor->char_->animation->exists("idle")) << "the fallback animation on the character";
    EXPECT_TRUE(editor->ghostChar->animation->getNameList().empty()) << "and none on the ghost";
    // The opening brace, line feed and tab take positions 0 to 2, so 3 means that the key comes
    // first. The empty list also shows that the fallback idle is not added to the saved data.
    EXPECT_EQ(editor->characterFileText().find("\"animations\": [],"), 3u) << "written back empty";

    // An image key that climbs out of the trees is refused, the frames stay.
    const auto frames = editor->char_->frames;
    editor->char_->imageFile = rt::Dynamic("../../outside");
    editor->reloadCharacterImage();
    // Both sides are the same frames object, so the refusal must happen before the old image is
    // dropped.
    EXPECT_EQ(editor->char_->frames, frames);
    EXPECT_TRUE(dir.traced({"Refused the image", "../../outside"}));

    // A Packer text file in the mods tree makes the reload read a Packer atlas.
    dir.write("mods/images/chars/packed.png", chartest::solidPng(30, 20));
    // A line gives a frame's name, then x, y, width and height. The two 10x20 frames lie side by
    // side within the 30x20 image.
    dir.write("mods/images/chars/packed.txt", "Edit idle_0 = 0 0 10 20\nEdit idle_1 = 10 0 10 20\n");
    editor->char_->imageFile = rt::Dynamic("chars/packed");
    editor->reloadCharacterImage();
    ASSERT_TRUE(editor->char_->frames);
    EXPECT_EQ(editor->char_->frames->get_numFrames(), 2);
}

TEST_F(CharacterEditorTest, TheCharacterListHasEachNameOnceModsFirst) {
    // A bf also exists among the assets, so the list building meets this name twice and must keep
    // one.
    dir.write("mods/characters/bf.json", "{}");
    dir.write("mods/characters/notes.txt", "x");
    // A folder can carry the .json ending too, so the ending alone does not make an entry a
    // character.
    dir.mkdir("mods/characters/folder.json");
    open("tester");
    const auto& names = editor->characterList;
    EXPECT_EQ(std::count(names.begin(), names.end(), "bf"), 1) << "the mods file hides the assets one";
    EXPECT_EQ(std::count(names.begin(), names.end(), "tester"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "notes"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "folder"), 0);
    const auto bf = std::find(names.begin(), names.end(), "bf") - names.begin();
    const auto tester = std::find(names.begin(), names.end(), "tester") - names.begin();
    // With the larger of the two positions below 2, the names fill places 0 and 1. Their order
    // between themselves is left open, as it may follow the directory listing.
    EXPECT_LT(std::max(bf, tester), 2) << "both mods files come before the assets' names";
    EXPECT_EQ(editor->charDropDown->get_selectedLabel(), "tester");
}

TEST_F(CharacterEditorTest, ACharacterWithoutAFileStillShowsItsNameInTheList) {
    // There is no file for this name, so it cannot come from the scanned list; the editor has to
    // show it as the current name all the same.
    open("nobody-here");
    EXPECT_EQ(editor->charDropDown->get_selectedLabel(), "nobody-here");
    ASSERT_TRUE(editor->charDropDown->header && editor->charDropDown->header->text);
    EXPECT_EQ(editor->charDropDown->header->text->text, "nobody-here") << "what the list shows is the name a save proposes";
}

TEST_F(CharacterEditorTest, SavingWritesTheFileInItsKeyOrderAndExactLayout) {
    open("tester");
    // One edit before saving turns the idle x from 5 into 6, so the expected text shows the edited
    // state and not a copy of the loaded file.
    press(PxKey::LEFT);
    const std::string target = dir.root() + "/out/tester.json";
    // Exit code 0 stands for a chosen file, and the path ends in a line feed as the program prints
    // it, so the save has to strip that before using it.
    dialog->answer = {true, 0, target + "\n", ""};
    std::filesystem::create_directories(dir.root() + "/out");
    editor->saveCharacter();
    EXPECT_TRUE(editor->_file) << "the dialog is up until a frame hears its answer";
    frame(17);
    ASSERT_EQ(dialog->calls.size(), 1u);
    // The fifth argument carries the start path, and 12 is the length of "/tester.json". Comparing
    // just the end leaves the folder free.
    EXPECT_EQ(dialog->calls[0].at(4).substr(dialog->calls[0].at(4).size() - 12), "/tester.json") << "the proposed name";
    EXPECT_FALSE(editor->_file) << "the outcome drops the dialog";
    const std::string expected =
        "{\n"
        "\t\"animations\": [\n"
        "\t\t{\n"
        "\t\t\t\"anim\": \"idle\",\n"
        "\t\t\t\"name\": \"Edit idle\",\n"
        "\t\t\t\"fps\": 24,\n"
        "\t\t\t\"loop\": false,\n"
        "\t\t\t\"indices\": [],\n"
        "\t\t\t\"offsets\": [\n"
        "\t\t\t\t6,\n"
        "\t\t\t\t-3\n"
        "\t\t\t]\n"
        "\t\t},\n"
        "\t\t{\n"
        "\t\t\t\"anim\": \"singLEFT\",\n"
        "\t\t\t\"name\": \"Edit left\",\n"
        "\t\t\t\"fps\": 12,\n"
        "\t\t\t\"loop\": true,\n"
        "\t\t\t\"offsets\": [\n"
        "\t\t\t\t0,\n"
        "\t\t\t\t0\n"
        "\t\t\t],\n"
        "\t\t\t\"extra\": \"kept\"\n"
        "\t\t},\n"
        "\t\t{\n"
        "\t\t\t\"anim\": \"singUP\",\n"
        "\t\t\t\"name\": \"Edit up\",\n"
        "\t\t\t\"fps\": 24,\n"
        "\t\t\t\"loop\": false,\n"
        "\t\t\t\"indices\": [\n"
        "\t\t\t\t1,\n"
        "\t\t\t\t0\n"
        "\t\t\t],\n"
        "\t\t\t\"offsets\": [\n"
        "\t\t\t\t2,\n"
        "\t\t\t\t2\n"
        "\t\t\t]\n"
        "\t\t}\n"
        "\t],\n"
        "\t\"no_antialiasing\": false,\n"
        "\t\"image\": \"chars/edit\",\n"
        "\t\"position\": [\n"
        "\t\t10,\n"
        "\t\t20\n"
        "\t],\n"
        "\t\"healthicon\": \"tester\",\n"
        "\t\"flip_x\": false,\n"
        "\t\"healthbar_colors\": [\n"
        "\t\t300,\n"
        "\t\t-5,\n"
        "\t\t10\n"
        "\t],\n"
        "\t\"camera_position\": [\n"
        "\t\t0,\n"
        "\t\t0\n"
        "\t],\n"
        "\t\"sing_duration\": 6.1,\n"
        "\t\"scale\": 1\n"
        "}";
    // The comparison is exact, including tabs and the missing line feed at the end. Top-level keys
    // follow the editor's order, while an animation keeps its loaded keys: "extra" survives and
    // singLEFT gains no "indices". The colours are written as 300 and -5, since the clamping
    // applies to the bar on screen and not to the data.
    EXPECT_EQ(platform::FileSystem::getContent(target), expected);

    // An entry added in the editor is written in the editor's own key order.
    editor->animationInputText->set_text("hey");
    editor->animationNameInputText->set_text("Edit up");
    // Blanks around a number are ignored, and the entries "x" and -1 are dropped, which leaves
    // [0,2,5].
    editor->animationIndicesInputText->set_text(" 0, 2 ,x,-1,5 ");
    // The half in the frame rate shows the rounding: 23.5 is stored as 24.
    editor->animationNameFramerate->set_value(23.5);
    editor->onAddUpdateAnimation();
    const std::string added = rt::json::stringify(editor->findAnimationByName(std::string("hey")));
    EXPECT_EQ(added, R"({"offsets":[0,0],"indices":[0,2,5],"fps":24,"anim":"hey","loop":false,"name":"Edit up"})");
}

TEST_F(CharacterEditorTest, AFailedSaveKeepsTheOldFileAndSaysSo) {
    open("tester");
    dir.write("out/tester.json", "old text");
    // The chosen folder is a file: the write cannot happen.
    dir.write("out/blocked", "x");
    // The dialog itself succeeds here, so the failure comes from the write: no file can be created
    // below a path that is a file.
    dialog->answer = {true, 0, dir.root() + "/out/blocked/tester.json\n", ""};
    editor->saveCharacter();
    frame(17);
    // The dialog object must go after a failure as well, just as after a successful save or a
    // cancel.
    EXPECT_FALSE(editor->_file);
    EXPECT_NE(editor->saveStatusText->get_text().find("Not saved"), std::string::npos);
    EXPECT_TRUE(dir.traced({"The character was not saved"}));
    EXPECT_EQ(platform::FileSystem::getContent(dir.root() + "/out/tester.json"), "old text");

    // Cancelled: nothing written, nothing reported, the dialog dropped.
    dialog->answer = {true, 1, "", ""};
    editor->saveCharacter();
    frame(17);
    EXPECT_FALSE(editor->_file);
    // The message of the failed save must be gone too, so a cancelled dialog does not leave an old
    // error on the screen.
    EXPECT_EQ(editor->saveStatusText->get_text(), "");
    EXPECT_EQ(dialog->calls.size(), 2u);
}

TEST_F(CharacterEditorTest, PanelActionsEditTheCharacter) {
    open("tester");
    EXPECT_EQ(editor->flipXCheckBox->box->frameWidth, 16) << "the check box is drawn, not the missing-image stand-in";

    editor->animationInputText->set_text("singLEFT");
    // The name to remove is taken from the animation name field, so the same field text serves
    // both calls in this test.
    editor->onRemoveAnimation();
    // A name that is not found yields a value that is no record, and callers can test for that
    // before reading fields.
    EXPECT_FALSE(editor->findAnimationByName(std::string("singLEFT")).isRecord());
    EXPECT_FALSE(editor->char_->animOffsets->exists("singLEFT"));
    // The drop-down has to be rebuilt with the removal, from three rows to two, or it would offer
    // an animation that is gone.
    EXPECT_EQ(editor->animationDropDown->list.size(), 2u);
    EXPECT_TRUE(dir.traced({"Removed animation: singLEFT"}));
    editor->onRemoveAnimation();
    EXPECT_EQ(editor->char_->animationsArray.asArray()->size(), 2u) << "removing an absent name does nothing";

    // The Playable box twice puts the side, the flip, the backdrop and the pointer back.
    const double pointerX = editor->cameraFollowPointer->x;
    // The positions are noted before the toggles, because the checks compare distances and the
    // second toggle has to return to exactly these values.
    const double wallX = editor->bgLayer->memberAt(0)->x;
    const bool flip = editor->char_->flipX;
    editor->onPlayableToggled();
    EXPECT_TRUE(editor->char_->isPlayer);
    EXPECT_DOUBLE_EQ(editor->bgLayer->memberAt(0)->x, wallX - 670);
    // The pointer goes from 150 right of the midpoint to 100 left of it, a move of 250 to the
    // left.
    EXPECT_DOUBLE_EQ(editor->cameraFollowPointer->x, pointerX - 250) << "100 left of the midpoint instead of 150 right";
    editor->onPlayableToggled();
    EXPECT_EQ(editor->char_->flipX, flip);
    EXPECT_DOUBLE_EQ(editor->bgLayer->memberAt(0)->x, wallX);
    EXPECT_DOUBLE_EQ(editor->cameraFollowPointer->x, pointerX);

    editor->onLoadTemplate();
    EXPECT_EQ(editor->daAnim, "tester") << "the template is saved under the current name";
    EXPECT_EQ(editor->char_->animationsArray.asArray()->size(), 5u);
    // The character and the ghost must share one list and not hold equal copies, so a later edit
    // of an entry is seen by both.
    EXPECT_EQ(editor->char_->animationsArray.asArray(), editor->ghostChar->animationsArray.asArray());
    EXPECT_EQ(editor->char_->healthColorArray, (std::vector<int32_t>{161, 161, 161}));
    // Loading a template has to refresh the panel fields as well; an old value left in a field
    // could be written back by the next edit.
    EXPECT_DOUBLE_EQ(editor->singDurationStepper->get_value(), 6.1);
    EXPECT_EQ(editor->imageInputText->text, "characters/DADDY_DEAREST");
}

TEST_F(CharacterEditorTest, NamesThatLeaveTheTreesAreRefused) {
    open("../../etc/passwd");
    // The refused name is replaced by bf before anything is loaded from it, so the editor still
    // opens with a usable character.
    EXPECT_EQ(editor->daAnim, "bf");
    EXPECT_TRUE(dir.traced({"Refused the character name"}));
    // A name may contain a subfolder. The save dialog gets the last part with .json added, so
    // "chars/sub" proposes "sub.json".
    editor->daAnim = "chars/sub";
    EXPECT_EQ(editor->proposedFileName(), "sub.json");
}

TEST_F(CharacterEditorTest, EscapeLeavesForWhereTheEditorWasOpenedFrom) {
    // The second argument says whether leaving goes to the play screen. With false, Escape leads
    // to the editor menu.
    open("tester", false);
    press(PxKey::ESCAPE);
    // The skip flags set in open() are not set again for leaving, so a full second gives the
    // switch time to finish.
    seconds(1);
    EXPECT_TRUE(current<MasterEditorMenu>()) << "left for the hub";
}

TEST_F(CharacterEditorTest, HelpTextHasItsSevenLinesAndSpacers) {
    // The exact lengths guard the two long texts as a whole, and the checks that follow then
    // sample just a few places in them.
    EXPECT_EQ(CharacterEditorState::HELP_TEXT.size(), 211u);
    // The first line has 24 characters; a line feed, three tabs, another line feed and the J of
    // the next entry make up the 30.
    EXPECT_EQ(CharacterEditorState::HELP_TEXT.substr(0, 30), "E/Q - Camera Zoom In/Out\n\t\t\t\nJ");
    EXPECT_EQ(CharacterEditorState::TEMPLATE_CHARACTER.size(), 1163u);
    const rt::Dynamic t = rt::json::parse(CharacterEditorState::TEMPLATE_CHARACTER);
    EXPECT_EQ(t.field("image").toString(), "characters/DADDY_DEAREST");
    EXPECT_EQ(t.field("animations").asArray()->size(), 5u);
    // The first field name shows that parsing keeps the order of the keys, on which the order in a
    // saved file can depend.
    EXPECT_EQ(t.fieldNames().front(), "animations");
}

}  // namespace
