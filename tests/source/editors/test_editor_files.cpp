// The editors' files: the exact text each one writes, the names its save dialog proposes, the
// paste rules, and broken or partial files loaded into each editor.
#include "tests/source/editors/EditorFixture.h"
#include "tests/source/CharacterFixtures.h"
#include "runtime/Str.h"
#include "source/content/WeekData.h"

#include "engine/addons/ui/PxUICheckBox.h"
#include "engine/addons/ui/PxUIInputText.h"
#include "engine/addons/ui/PxUINumericStepper.h"
#include "source/cutscenes/DialogueBoxOrvel.h"
#include "source/editors/dialogue/DialogueCharacterEditorState.h"
#include "source/editors/dialogue/DialogueEditorState.h"
#include "source/editors/EditorFile.h"
#include "source/editors/week/MenuCharacterEditorState.h"
#include "source/editors/week/WeekEditorFreeplayState.h"
#include "source/editors/week/WeekEditorState.h"

#include <gtest/gtest.h>

namespace {

using editortest::EditorFixture;

// These helpers need no running editor, so each is checked from a table of inputs. Every row is
// streamed into its failure message, so a failing case names the input that caused it.
TEST(EditorFileNames, ShortNamesProposalsAndPaste) {
    struct Short {
        const char* in;
        const char* out;
    };
    // shortName cuts five characters, the length of ".json", without looking at what they are.
    // "abc.txt" has seven, so "ab" is left, and a name of five characters or fewer becomes empty.
    for (const Short& c : {Short{"abc.json", "abc"}, Short{"abc.txt", "ab"}, Short{"week3.json", "week3"}, Short{".json", ""},
                           Short{"a.js", ""}, Short{"", ""}})
        EXPECT_EQ(EditorFile::shortName(c.in), c.out) << c.in;

    struct Proposal {
        const char* image;
        bool lastPiece;
        const char* name;
    };
    // The flag picks the piece after the underscore (true) or before it (false). The piece is then
    // lowercased and loses its spaces: "Menu_Big Boss" gives "Big Boss", then "bigboss.json".
    // Other characters such as ";" and "-" stay, and an empty piece leaves just ".json".
    for (const Proposal& c : {Proposal{"Menu_Dad", true, "dad.json"}, Proposal{" Menu_Big Boss", true, "bigboss.json"},
                              Proposal{"Menu_", true, ".json"}, Proposal{"Big Cat_2", false, "bigcat.json"},
                              Proposal{"  Bf_happy  ", false, "bf.json"}, Proposal{"", false, ".json"},
                              Proposal{"a;rm -rf x_y", false, "a;rm-rfx.json"}})
        EXPECT_EQ(EditorFile::imageFileName(c.image, c.lastPiece), c.name) << c.image;

    struct Paste {
        // An empty optional on either side stands for a null string, which the helper must treat
        // as no text.
        std::optional<std::string> prefix;
        std::optional<std::string> clip;
        const char* out;
    };
    // One trailing "v" of either case is taken off the prefix before the clipboard text is added,
    // and line breaks in that text are dropped. "abv" with "cd\nef\n" becomes "ab" plus "cdef".
    // "vv" loses a single "v" even when the clipboard is null.
    for (const Paste& c : {Paste{"abv", "cd\nef\n", "abcdef"}, Paste{"abV", "x", "abx"}, Paste{"ab", "x", "abx"},
                           Paste{std::nullopt, "x\n", "x"}, Paste{"vv", std::nullopt, "v"}})
        EXPECT_EQ(EditorFile::clipboardAdd(c.prefix, c.clip), c.out) << c.prefix.value_or("(null)");
}

TEST(EditorFileNames, PastedColours) {
    struct Case {
        const char* text;
        std::optional<std::vector<int32_t>> colour;
    };
    // Three parts are required and extra ones are ignored, so two parts give no colour at all.
    // Each part is read leniently: 300 is capped at 255, -20 loses its sign and gives 20, "abc"
    // gives 0, "7z" gives 7, hex works in either case, and a number too long for an int ends up at
    // 255 instead of wrapping.
    const Case cases[] = {
        {"300, -20 ,abc", std::vector<int32_t>{255, 20, 0}},
        {"12,34", std::nullopt},
        {"1,2,3,4", std::vector<int32_t>{1, 2, 3}},
        {" 0x1F,0XfF,7z ", std::vector<int32_t>{31, 255, 7}},
        {"99999999999999999999,1,2", std::vector<int32_t>{255, 1, 2}},
    };
    for (const Case& c : cases) EXPECT_EQ(WeekEditorFreeplayState::parseColor(c.text), c.colour) << c.text;
}

// A position pair keeps whole numbers as integers, and what an int cannot hold as it was.
TEST(EditorFileNames, PositionPairsKeepTheirNumbers) {
    // The record starts without a "position" list, so setPairAt has to create it and lengthen it
    // as the index moves on.
    const rt::Dynamic record(rt::makeRecord({}));
    // 2147483647 is the largest 32-bit int and 2147483648 the first whole number past it, so the
    // last two values sit on either side of the switch from int to float.
    const double values[] = {12, -7, 2.5, 2.3e35, -2.3e35, 2147483647.0, 2147483648.0};
    for (size_t i = 0; i < std::size(values); ++i) EditorFile::setPairAt(record, "position", i, values[i]);
    EXPECT_EQ(EditorFile::listText(record.field("position")), rt::Dynamic(rt::makeArray({12, -7, 2.5, 2.3e35, -2.3e35, 2147483647, 2147483648.0})).toString());
    for (size_t i = 0; i < std::size(values); ++i) EXPECT_EQ(EditorFile::pairAt(record, "position", i), values[i]) << i;
    // Text and value can agree while the stored kind differs, so the kind is checked on its own:
    // 12 is held as an int and 2.3e35 is not.
    EXPECT_TRUE(record.field("position").asArray()->at(0).isInt());
    EXPECT_FALSE(record.field("position").asArray()->at(3).isInt());
}

TEST(EditorFileNames, TheSongListFollowsTheField) {
    // The week is const, yet each step below changes it: the Dynamic refers to a shared record,
    // and const covers only the handle.
    const rt::Dynamic week = WeekData::createWeekFile();
    // The list is read anew at each call, so each check sees the result of the latest edit.
    const auto songs = [&week] { return rt::json::stringify(week.field("songs")); };
    WeekEditorState::applySongList(week, "Bopeebo, Fresh");
    EXPECT_EQ(songs(), R"([["Bopeebo","dad",[146,113,253]],["Fresh","dad",[146,113,253]]])");
    // The second song gets an icon and a colour unlike the defaults, so the next checks can tell
    // an entry that was kept from one that was rebuilt.
    week.field("songs").at(1).setAt(1, "pico");
    week.field("songs").at(1).setAt(2, rt::Dynamic(rt::makeArray({1, 2, 3})));
    // Names are trimmed, and the trailing comma counts as a third, empty name, which gets the
    // default icon and colour.
    WeekEditorState::applySongList(week, " Bopeebo , Fresh ,");
    EXPECT_EQ(songs(), R"([["Bopeebo","dad",[146,113,253]],["Fresh","pico",[1,2,3]],["","dad",[146,113,253]]])");
    // Icon and colour belong to the place in the list and not to the song's name: "Two" takes over
    // what "Fresh" had, while the third entry goes because the text now names two songs.
    WeekEditorState::applySongList(week, "One, Two");
    EXPECT_EQ(songs(), R"([["One","dad",[146,113,253]],["Two","pico",[1,2,3]]])") << "each place keeps its icon";
    week.field("songs").at(1).setAt(1, "2");
    // Empty text still splits into one empty name, so the list shrinks to one entry and never to
    // none.
    WeekEditorState::applySongList(week, "");
    EXPECT_EQ(songs(), R"([["","dad",[146,113,253]]])");
    WeekEditorState::applySongList(week, "A,B");
    week.field("songs").at(1).setAt(1, "2bad");
    // The same names are applied again, so the change of icon can only come from the check on the
    // icon itself.
    WeekEditorState::applySongList(week, "A,B");
    EXPECT_EQ(songs(), R"([["A","dad",[146,113,253]],["B","dad",[146,113,253]]])") << "an icon that starts with a number counts as missing";
}

// Adds nothing to the fixture but a suite name. The tests share one order: choose() queues the
// dialog's answer, the load or save call opens the dialog, and a frame must run before the outcome
// can be read.
struct EditorFilesTest : EditorFixture {};

TEST_F(EditorFilesTest, TheMenuCharacterFileAndItsName) {
    start<MenuCharacterEditorState>();
    auto editor = current<MenuCharacterEditorState>();
    ASSERT_TRUE(editor);
    frames(2);
    choose("dad.json");
    editor->saveCharacter();
    frame(17);
    EXPECT_EQ(proposedName(), "dad.json");
    // The whole text is compared, so key order, tab indents and the lack of a final line break are
    // all part of the format being held.
    EXPECT_EQ(read("dad.json"),
              "{\n\t\"idle_anim\": \"M Dad Idle\",\n\t\"image\": \"Menu_Dad\",\n\t\"position\": [\n\t\t0,\n\t\t0\n\t],\n"
              "\t\"scale\": 1,\n\t\"confirm_anim\": \"M Dad Idle\"\n}");
    EXPECT_FALSE(editor->files.open());

    // A loaded file with a key of its own keeps it; a missing offset and scale read as defaults.
    dir.write("mine.json", R"({"image":"Menu_Big Boss","idle_anim":"i","confirm_anim":"c","extra":[1]})");
    choose("mine.json");
    editor->loadCharacter();
    frame(17);
    EXPECT_TRUE(dir.traced({"MenuCharacterEditorState:353: Successfully loaded file: mine"}));
    EXPECT_EQ(editor->imageInputText->get_text(), "Menu_Big Boss");
    EXPECT_EQ(editor->txtOffsets->get_text(), "[0,0]");
    // The chosen name differs from the proposed one, which shows that the proposal comes from the
    // image name and the written path from the answer.
    choose("out.json");
    editor->saveCharacter();
    frame(17);
    EXPECT_EQ(proposedName(), "bigboss.json");
    // Keys stay in the order of the loaded file, and the defaults that were filled in, position
    // and scale, are added after them.
    EXPECT_EQ(read("out.json"), "{\n\t\"image\": \"Menu_Big Boss\",\n\t\"idle_anim\": \"i\",\n\t\"confirm_anim\": \"c\",\n"
                                "\t\"extra\": [\n\t\t1\n\t],\n\t\"position\": [\n\t\t0,\n\t\t0\n\t],\n\t\"scale\": 1\n}");
}

TEST_F(EditorFilesTest, BrokenFilesLeaveEachEditorsRecord) {
    dir.write("broken.json", "{\"weekName\": ");
    dir.write("empty.json", "");
    dir.write("list.json", "[1,2]");
    // This one parses, but its "idle_anim" is null, which the menu character editor treats the
    // same as a missing key.
    dir.write("partial.json", R"({"weekName":"x","idle_anim":null,"dialogue":[]})");
    // "missing.json" is never written, so it covers a path that cannot be read.
    const char* files[] = {"broken.json", "empty.json", "list.json", "partial.json", "missing.json"};

    start<MenuCharacterEditorState>();
    auto menu = current<MenuCharacterEditorState>();
    ASSERT_TRUE(menu);
    for (const char* f : files) {
        choose(f);
        menu->loadCharacter();
        frame(17);
    }
    // The record is compared once, after all five loads, so a change left behind by one of them
    // would show here.
    EXPECT_EQ(EditorFile::jsonText(menu->characterFile), EditorFile::jsonText(MenuCharacterEditorState::defaultRecord()));
    EXPECT_TRUE(dir.traced({"MenuCharacterEditorState:393: Problem loading file", "broken.json"}));
    EXPECT_TRUE(dir.traced({"MenuCharacterEditorState:393: Problem loading file", "missing.json"}));
    EXPECT_TRUE(dir.traced({"MenuCharacterEditorState:393: Problem loading file", "partial.json", "has no \"idle_anim\""}))
        << "a file of another kind is refused with a line too";
    menu->loadCharacter();  // no answer queued: the dialog is cancelled
    frame(17);
    EXPECT_TRUE(dir.traced({"MenuCharacterEditorState:381: Cancelled file loading."}));
    EXPECT_FALSE(menu->files.open());

    restartGame();
    // The names are used again with this editor's own keys, so the files come close to being valid
    // for it.
    dir.write("broken.json", "{\"dialogue\": [");
    dir.write("partial.json", R"({"dialogue":[]})");
    start<DialogueEditorState>();
    auto dialogue = current<DialogueEditorState>();
    ASSERT_TRUE(dialogue);
    // The starting record is captured as text before the loads, to be compared with the record
    // after them.
    const std::string before = EditorFile::jsonText(dialogue->dialogueFile);
    for (const char* f : {"broken.json", "partial.json"}) {
        choose(f);
        dialogue->loadDialogue();
        frame(17);
    }
    EXPECT_EQ(EditorFile::jsonText(dialogue->dialogueFile), before);
    EXPECT_TRUE(dir.traced({"DialogueEditorState:500: Problem loading file"}));
    // The check above would pass for either file; this one ties the refusal to the empty
    // "dialogue" list.
    EXPECT_TRUE(dir.traced({"DialogueEditorState:500: Problem loading file", "partial.json", "has no lines in \"dialogue\""}));
    // Lines that are not objects, or lack their texts, are mended rather than read blindly.
    dir.write("odd.json", R"({"dialogue":[null,{"portrait":7,"speed":"fast"}],"mine":true})");
    choose("odd.json");
    dialogue->loadDialogue();
    frame(17);
    EXPECT_TRUE(dir.traced({"DialogueEditorState:465: Successfully loaded file: odd"}));
    EXPECT_EQ(dialogue->lineInputText->get_text(), "coolswag") << "the null line became a default line";
    // Moves on to the second line, where the number 7 is shown as the text "7" and the missing
    // text as an empty string.
    dialogue->changeText(1);
    EXPECT_EQ(dialogue->characterInputText->get_text(), "7");
    EXPECT_EQ(dialogue->lineInputText->get_text(), "");
    EXPECT_TRUE(dialogue->dialogueFile.field("mine").asBool());

    restartGame();
    dir.write("broken.json", "{\"dialogue_pos\": ");
    // Good enough to be accepted, but it has no position and its one animation is null. The load
    // must supply [0,0] and keep an animation with an empty name.
    dir.write("bare.json", R"({"dialogue_pos":"left","animations":[null]})");
    start<DialogueCharacterEditorState>();
    auto portrait = current<DialogueCharacterEditorState>();
    ASSERT_TRUE(portrait);
    choose("broken.json");
    portrait->loadCharacter();
    frame(17);
    EXPECT_EQ(EditorFile::text(portrait->record(), "dialogue_pos"), "right");
    EXPECT_TRUE(dir.traced({"DialogueCharacterEditorState:720: Problem loading file"}));
    choose("bare.json");
    portrait->loadCharacter();
    frame(17);
    EXPECT_TRUE(dir.traced({"DialogueCharacterEditorState:677: Successfully loaded file: bare"}));
    EXPECT_TRUE(portrait->leftCheckbox->checked);
    EXPECT_EQ(portrait->animationArray, std::vector<std::string>{""});
    EXPECT_EQ(rt::json::stringify(portrait->record().field("position")), "[0,0]");
    // No check follows: these frames run the editor with the nameless animation in place.
    frames(2);

    restartGame();
    dir.write("broken.json", "{\"weekCharacters\": ");
    dir.write("nosongs.json", R"({"weekCharacters":["a","b","c"],"weekName":"w","songs":[]})");
    start<WeekEditorFreeplayState>();
    auto freeplay = current<WeekEditorFreeplayState>();
    ASSERT_TRUE(freeplay);
    choose("broken.json");
    // loadWeek, loadError and weekFileName are static members of WeekEditorState, so the freeplay
    // editor is loaded through them too.
    WeekEditorState::loadWeek();
    frame(17);
    EXPECT_TRUE(WeekEditorState::loadError);
    EXPECT_TRUE(dir.traced({"WeekEditorState:520: Problem loading file"}));
    choose("nosongs.json");
    WeekEditorState::loadWeek();
    frame(17);
    EXPECT_EQ(WeekEditorState::weekFileName, "nosongs");
    frames(3);
    // The running state is looked up again after the load, so the checks below read the editor
    // that now holds the week.
    freeplay = current<WeekEditorFreeplayState>();
    ASSERT_TRUE(freeplay);
    EXPECT_EQ(freeplay->curSelected, -1) << "a week without songs has no selection";
    // With the selection at -1, the key press, the stepper and updateBG have no song to act on,
    // and none of them may add one.
    press(PxKey::DOWN);
    freeplay->bgColorStepperR->set_value(10);
    freeplay->updateBG();
    EXPECT_EQ(rt::json::stringify(freeplay->weekFile.field("songs")), "[]");
}

TEST_F(EditorFilesTest, TheDialogueFileAndThePortraitFile) {
    start<DialogueEditorState>();
    auto dialogue = current<DialogueEditorState>();
    ASSERT_TRUE(dialogue);
    frames(2);
    choose("d.json");
    dialogue->saveDialogue();
    frame(17);
    EXPECT_EQ(proposedName(), "dialogue.json");
    EXPECT_EQ(read("d.json"), "{\n\t\"dialogue\": [\n\t\t{\n\t\t\t\"portrait\": \"bf\",\n\t\t\t\"expression\": \"talk\",\n"
                              "\t\t\t\"text\": \"coolswag\",\n\t\t\t\"boxState\": \"normal\",\n\t\t\t\"speed\": 0.05\n\t\t}\n\t]\n}");

    restartGame();
    start<DialogueCharacterEditorState>();
    auto portrait = current<DialogueCharacterEditorState>();
    ASSERT_TRUE(portrait);
    frames(2);
    // set_text changes the field but not the record. The proposed name follows the field, " Big
    // Cat_2 " giving "bigcat.json", while the saved file still says "bf".
    portrait->imageInputText->set_text(" Big Cat_2 ");
    choose("p.json");
    portrait->saveCharacter();
    frame(17);
    EXPECT_EQ(proposedName(), "bigcat.json");
    EXPECT_EQ(read("p.json"), "{\n\t\"image\": \"bf\",\n\t\"dialogue_pos\": \"right\",\n\t\"scale\": 1,\n\t\"position\": [\n\t\t0,\n"
                              "\t\t0\n\t],\n\t\"animations\": [\n\t\t{\n\t\t\t\"anim\": \"talk\",\n\t\t\t\"loop_name\": \"BF Portrait talk\",\n"
                              "\t\t\t\"loop_offsets\": [\n\t\t\t\t0,\n\t\t\t\t0\n\t\t\t],\n\t\t\t\"idle_name\": \"BF Portrait idle\",\n"
                              "\t\t\t\"idle_offsets\": [\n\t\t\t\t0,\n\t\t\t\t0\n\t\t\t]\n\t\t}\n\t]\n}");
}

// A week file listing more songs than any real week is opened with its first WeekData::kMaxSongs,
// with a trace naming the file, so setting the text boxes stays quick.
TEST_F(EditorFilesTest, AWeekOfTooManySongsOpensWithTheFirstOnes) {
    std::string songs;
    // One song over the limit is the smallest list that must be cut.
    const std::size_t listed = WeekData::kMaxSongs + 1;
    for (std::size_t i = 0; i < listed; ++i) songs += (i ? "," : "") + std::string("[\"s") + std::to_string(i) + "\",\"dad\",[1,2,3]]";
    dir.write("many.json", R"({"weekCharacters":["dad","bf","gf"],"weekName":"w","songs":[)" + songs + "]}");
    start<WeekEditorState>();
    ASSERT_TRUE(current<WeekEditorState>());
    frames(2);
    choose("many.json");
    WeekEditorState::loadWeek();
    frame(17);
    EXPECT_EQ(WeekEditorState::weekFileName, "many");
    frames(3);
    auto week = current<WeekEditorState>();
    ASSERT_TRUE(week);
    const std::vector<std::string> shown = rt::str::split(week->songsInputText->get_text(), ", ");
    // This has to be an ASSERT, because back() on an empty vector is undefined.
    ASSERT_EQ(shown.size(), WeekData::kMaxSongs);
    // Names count from zero, so the last one kept is one below the limit and the song dropped is
    // the one at the end.
    EXPECT_EQ(shown.back(), "s" + std::to_string(WeekData::kMaxSongs - 1));
    EXPECT_TRUE(dir.traced({"many", std::to_string(listed) + " songs, more than"}));
}

TEST_F(EditorFilesTest, TheWeekFileAndAFailedSave) {
    start<WeekEditorState>();
    auto week = current<WeekEditorState>();
    ASSERT_TRUE(week);
    frames(2);
    EXPECT_EQ(week->songsInputText->get_text(), "Bopeebo, Fresh, Dad Battle");
    choose("w.json");
    WeekEditorState::saveWeek(week->weekFile);
    frame(17);
    EXPECT_EQ(proposedName(), "week1.json");
    EXPECT_EQ(read("w.json"),
              "{\n\t\"songs\": [\n\t\t[\n\t\t\t\"Bopeebo\",\n\t\t\t\"dad\",\n\t\t\t[\n\t\t\t\t146,\n\t\t\t\t113,\n\t\t\t\t253\n\t\t\t]\n\t\t],\n"
              "\t\t[\n\t\t\t\"Fresh\",\n\t\t\t\"dad\",\n\t\t\t[\n\t\t\t\t146,\n\t\t\t\t113,\n\t\t\t\t253\n\t\t\t]\n\t\t],\n"
              "\t\t[\n\t\t\t\"Dad Battle\",\n\t\t\t\"dad\",\n\t\t\t[\n\t\t\t\t146,\n\t\t\t\t113,\n\t\t\t\t253\n\t\t\t]\n\t\t]\n\t],\n"
              "\t\"weekCharacters\": [\n\t\t\"dad\",\n\t\t\"bf\",\n\t\t\"gf\"\n\t],\n\t\"weekBackground\": \"stage\",\n"
              "\t\"weekBefore\": \"tutorial\",\n\t\"storyName\": \"Your New Week\",\n\t\"weekName\": \"Custom Week\",\n"
              "\t\"freeplayColor\": [\n\t\t146,\n\t\t113,\n\t\t253\n\t],\n\t\"startUnlocked\": true,\n\t\"hideStoryMode\": false,\n"
              "\t\"hideFreeplay\": false,\n\t\"difficulties\": \"\"\n}");

    // A name typed into the week-file field reaches the dialog as one argument, whatever it holds.
    WeekEditorState::weekFileName = "x\"; rm -rf ~; \"y";
    choose("w2.json");
    WeekEditorState::saveWeek(week->weekFile);
    frame(17);
    EXPECT_EQ(proposedName(), "x\"; rm -rf ~; \"y.json");

    // The folder does not exist: the save fails whole, and says so.
    choose("nowhere/w.json");
    WeekEditorState::saveWeek(week->weekFile);
    frame(17);
    EXPECT_TRUE(dir.traced({"Problem saving file"}));
    EXPECT_FALSE(platform::FileSystem::exists(dir.root() + "/nowhere/w.json"));
    // A failed save must also close the dialog, just as a finished one does.
    EXPECT_FALSE(WeekEditorState::files.open());
}

}  // namespace

#include "tests/fuzz/EditorFuzzTargets.h"
#include "tests/support/FuzzMutate.h"

#include <random>

namespace {

TEST(EditorFileFuzzCorpus, MutatedEditorFilesNeverFault) {
    gametest::ScratchDir dir;
    // The fixed seed yields the same mutations on each run, so a failing input can be produced
    // again.
    std::mt19937 rng(20261217);
    // Each sample opens with a space in the place of the mode byte, so the text proper starts one
    // byte later.
    const char* const samples[] = {
        R"( {"image":"Menu_Dad","idle_anim":"a","confirm_anim":"b","position":[1,2],"scale":1})",
        R"( {"dialogue_pos":"left","animations":[{"anim":"talk","loop_offsets":[0,0]},null],"position":[3]})",
        R"( {"songs":[["A","dad",[1,2,3]],["B"],null,[7]],"weekCharacters":["a","b","c"],"weekName":"w"})",
        " 300, -20 ,0x1f",
    };
    // The count is shared by all samples: after five faults the remaining inputs are skipped,
    // which keeps the report short.
    int faults = 0;
    for (const char* sample : samples) {
        const std::string s(sample);
        for (int i = 0; i < 300 && faults < 5; ++i) {
            const std::string m = testsupport::mutateAfterModeByte(s, rng, "{}[]\",:\\ 0-9anulte", 12);
            try {
                fuzz::editorFile(reinterpret_cast<const uint8_t*>(m.data()), m.size());
            } catch (const std::exception& e) {
                ++faults;
                // ADD_FAILURE records the input without ending the test, so later mutations still
                // run.
                ADD_FAILURE() << e.what() << " on input: " << m;
            }
        }
    }
}

}  // namespace

// A menu character loaded through "Load Character" is shown in its slot at once, as "Reload Char"
// shows it.
TEST_F(EditorFilesTest, ALoadedMenuCharacterIsShown) {
    // The atlas name and its animation prefix match "image" and "idle_anim" in the file below;
    // without them there would be no picture to show.
    chartest::writeAtlas(dir, "menucharacters/Menu_mine", {{"M mine idle", 2}});
    dir.write("mine.json", R"({"image":"Menu_mine","scale":1,"position":[0,0],"idle_anim":"M mine idle","confirm_anim":"M mine idle"})");
    start<MenuCharacterEditorState>();
    auto editor = current<MenuCharacterEditorState>();
    ASSERT_TRUE(editor);
    frames(2);
    // The slot is fetched before the load and checked after it, so the load has to update this
    // same object and not put another in its place.
    const auto slot = editor->grpWeekCharacters->memberAt(editor->curTypeSelected);
    ASSERT_TRUE(slot);
    EXPECT_FALSE(slot->visible) << "the default record's picture is not in this tree";
    choose("mine.json");
    editor->loadCharacter();
    frames(2);
    // Asserted first, so that a refused file is not mistaken for a slot that failed to refresh.
    ASSERT_TRUE(dir.traced({"MenuCharacterEditorState:353: Successfully loaded file: mine"}));
    EXPECT_TRUE(slot->visible);
    EXPECT_TRUE(slot->animation->getByName("idle"));
}
