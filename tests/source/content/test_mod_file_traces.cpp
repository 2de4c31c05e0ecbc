// Every reader of a mod's files leaves a line naming the file and the field when a field is of
// the wrong kind or names a file that is not there.
#include "tests/source/CharacterFixtures.h"

#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "source/content/Song.h"
#include "source/cutscenes/DialogueBoxOrvel.h"
#include "source/play/Character.h"
#include "source/screens/MenuCharacter.h"
#include "source/screens/TitleState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;
using Pieces = std::vector<std::string>;

// Lays out a mods tree in which one well-formed file of each kind can be built as text and then
// spoiled in a single field. The helper functions return JSON text only; a test writes it where
// the reader looks. The sheets and the icon those files name exist from SetUp on, so a complaint
// about a picture can only come from a name the test changed.
struct ModFileTraceTest : gametest::GameTest {
    void SetUp() override {
        GameTest::SetUp();
        // These names must match the "image", animation and icon values in the helper texts below;
        // otherwise the well-formed files would themselves leave trace lines.
        chartest::writeAtlas(dir, "traces/fix", {{"Fix idle", 2}});
        chartest::writeAtlas(dir, "menucharacters/tracemenu", {{"idle", 2}, {"yes", 2}});
        chartest::writeAtlas(dir, "dialogue/traceface", {{"talk", 2}, {"still", 2}});
        dir.write("mods/images/icons/icon-fix.png", chartest::solidPng(300, 150));
        // The defaults the missing and broken files fall back to.
        dir.write("assets/characters/bf.json", character(""));
        dir.write("assets/images/menucharacters/bf.json", menuCharacter(""));
        dir.write("assets/images/dialogue/bf.json", portrait(""));
    }
    void TearDown() override {
        Paths::destroyLoadedImages(true);  // the next test's sheets of the same keys are read afresh
        GameTest::TearDown();
    }
    // A well-formed file of each kind; `extra` adds or replaces keys (the last one of a name wins).
    static std::string character(const std::string& extra) {
        // The extra text goes just before the closing brace and so has to begin with a comma. For
        // example, passing ,"scale":"big" leaves two "scale" keys, 1 and then "big", and the
        // reader sees the string.
        return R"({"image":"traces/fix","scale":1,"sing_duration":4,"healthicon":"fix","position":[0,0],"camera_position":[0,0],
                   "animations":[{"anim":"idle","name":"Fix idle","fps":24,"loop":false,"indices":[],"offsets":[0,0]}])" +
               extra + "}";
    }
    static std::string menuCharacter(const std::string& extra) {
        return R"({"image":"tracemenu","scale":1,"position":[0,0],"idle_anim":"idle","confirm_anim":"yes")" + extra + "}";
    }
    static std::string portrait(const std::string& extra) {
        return R"({"image":"traceface","dialogue_pos":"left","scale":1,"position":[0,0],
                   "animations":[{"anim":"talk","loop_name":"talk","idle_name":"still","loop_offsets":[0,0],"idle_offsets":[0,0]}])" +
               extra + "}";
    }
    static std::string stage(const std::string& extra) {
        return R"({"directory":"","defaultZoom":0.9,"isPixelStage":false,"boyfriend":[1,2],"girlfriend":[3,4],"opponent":[5,6])" +
               extra + "}";
    }
    static std::string week(const std::string& extra) {
        // Holds the fields the week cases spoil, "songs" and "storyName", in their right form.
        return R"({"songs":[["Song","bf",[1,2,3]]],"weekCharacters":["dad","bf","gf"],"storyName":"W")" + extra + "}";
    }
    static std::string chart(const std::string& extra) {
        // The extra text lands inside the inner "song" object, where the chart's fields live, not
        // beside it; the two closing braces follow it.
        return R"({"song":{"song":"S","bpm":100,"speed":1,"needsVoices":false,"notes":[])" + extra + "}}";
    }
};

// Each case spoils one thing, runs the real reader and looks for a single trace line that names
// the file, the field and what was wrong with it. Readers are expected to carry on with a default,
// so an exception is a failure too.
TEST_F(ModFileTraceTest, EachReaderNamesTheFileAndTheField) {
    struct Case {
        const char* what;
        // Path and text pairs written before the read. An empty list is the missing-file case,
        // where the line names what was asked for and the fallback used.
        Files files;
        std::function<void()> read;
        Pieces line;  // pieces one trace line holds
    };
    // The object is built and dropped at once, since only the lines its constructor leaves matter.
    // The outer function returns the reader, so that one helper serves several names.
    const auto makeCharacter = [](const char* name) { return [name] { Character(0, 0, name); }; };
    const auto makeMenuCharacter = [] { MenuCharacter(0, std::string("m")); };
    const auto makePortrait = [](const char* name) { return [name] { DialogueCharacter(0, 0, std::string(name)); }; };
    const auto readStage = [] { StageData::getStageFile("s"); };
    const auto readWeeks = [] { WeekData::reloadWeekFiles(false); };
    const auto readDialogue = [] { DialogueBoxOrvel::parseDialogue("mods/data/s/dialogue.json"); };
    // The first argument is the file and the second the folder: "s" and "s" read
    // mods/data/s/s.json, while "events" and "s" below read mods/data/s/events.json.
    const auto readChart = [] { Song::loadFromJson("s", std::string("s")); };
    const auto readEvents = [] { Song::loadFromJson("events", std::string("s")); };
    const std::string charFile = "mods/characters/a.json";
    // Entries of a list are named by index, counted from 0: in the "dialogue portrait" case the
    // first line has no portrait and the second has a number, and the trace names dialogue[1]. The
    // case of two weeks with one name also writes the week list and the base week, so that the
    // base file is listed first and the mod's file is the one reported. Missing pictures are named
    // by the path looked for under images/, not by the bare value in the file.
    const std::vector<Case> cases = {
        {"character scale", {{charFile, character(R"(,"scale":"big")")}}, makeCharacter("a"),
         {charFile, "\"scale\" is a string, not a number"}},
        {"character position", {{charFile, character(R"(,"position":5)")}}, makeCharacter("a"),
         {charFile, "\"position\" is a number"}},
        {"character offsets",
         {{charFile, character(R"(,"animations":[{"anim":"idle","name":"Fix idle","fps":24,"offsets":"zero"}])")}},
         makeCharacter("a"), {charFile, "\"animations[0].offsets\" is a string"}},
        {"character flag", {{charFile, character(R"(,"flip_x":"yes")")}}, makeCharacter("a"), {charFile, "\"flip_x\""}},
        {"character colours", {{charFile, character(R"(,"healthbar_colors":[1,"green",3])")}}, makeCharacter("a"),
         {charFile, "\"healthbar_colors[1]\""}},
        {"character animation entry", {{charFile, character(R"(,"animations":[7])")}}, makeCharacter("a"),
         {charFile, "\"animations[0]\" is a number, not an object"}},
        {"character sheet missing", {{charFile, character(R"(,"image":"traces/none")")}}, makeCharacter("a"),
         {charFile, "\"image\" names images/traces/none.png"}},
        {"character icon missing", {{charFile, character(R"(,"healthicon":"nobody")")}}, makeCharacter("a"),
         {charFile, "\"healthicon\" names images/icons/icon-nobody.png"}},
        {"character file missing", {}, makeCharacter("ghost"), {"\"ghost\"", "characters/ghost.json", "using bf"}},
        {"menu character scale", {{"mods/images/menucharacters/m.json", menuCharacter(R"(,"scale":"big")")}}, makeMenuCharacter,
         {"mods/images/menucharacters/m.json", "\"scale\" is a string"}},
        {"menu character sheet missing", {{"mods/images/menucharacters/m.json", menuCharacter(R"(,"image":"none")")}},
         makeMenuCharacter, {"mods/images/menucharacters/m.json", "\"image\" names images/menucharacters/none.png", "using bf"}},
        {"portrait scale", {{"mods/images/dialogue/p.json", portrait(R"(,"scale":"big")")}}, makePortrait("p"),
         {"mods/images/dialogue/p.json", "\"scale\" is a string"}},
        {"portrait offsets",
         {{"mods/images/dialogue/p.json", portrait(R"(,"animations":[{"anim":"talk","loop_name":"talk","idle_offsets":[1]}])")}},
         makePortrait("p"), {"mods/images/dialogue/p.json", "\"animations[0].idle_offsets\""}},
        {"portrait picture missing", {{"mods/images/dialogue/p.json", portrait(R"(,"image":"none")")}}, makePortrait("p"),
         {"mods/images/dialogue/p.json", "\"image\" names images/dialogue/none.png"}},
        {"portrait file missing", {}, makePortrait("q"), {"\"q\"", "images/dialogue/q.json", "using bf"}},
        {"dialogue speed", {{"mods/data/s/dialogue.json", R"({"dialogue":[{"portrait":"bf","text":"hi","speed":"slow"}]})"}},
         readDialogue, {"mods/data/s/dialogue.json", "\"dialogue[0].speed\" is a string", "using 0.05"}},
        {"dialogue portrait", {{"mods/data/s/dialogue.json", R"({"dialogue":[{"text":"a"},{"portrait":5,"text":"b"}]})"}},
         readDialogue, {"mods/data/s/dialogue.json", "\"dialogue[1].portrait\" is a number"}},
        {"dialogue list", {{"mods/data/s/dialogue.json", R"({"dialogue":"hi"})"}}, readDialogue,
         {"mods/data/s/dialogue.json", "\"dialogue\" is a string"}},
        {"stage zoom", {{"mods/stages/s.json", stage(R"(,"defaultZoom":"near")")}}, readStage,
         {"mods/stages/s.json", "\"defaultZoom\" is a string"}},
        {"stage position", {{"mods/stages/s.json", stage(R"(,"girlfriend":[3,"up"])")}}, readStage,
         {"mods/stages/s.json", "\"girlfriend[1]\" is a string"}},
        {"week songs", {{"mods/weeks/w.json", week(R"(,"songs":"Song")")}}, readWeeks,
         {"mods/weeks/w.json", "\"songs\" is a string", "skipped"}},
        {"week name", {{"mods/weeks/w.json", week(R"(,"storyName":5)")}}, readWeeks,
         {"mods/weeks/w.json", "\"storyName\" is a number", "skipped"}},
        {"week named like a base week",
         {{"assets/weeks/weekList.txt", "week1\n"}, {"assets/weeks/week1.json", week("")},
          {"mods/mymod/weeks/week1.json", week("")}},
         readWeeks, {"mods/mymod/weeks/week1.json", "\"week1\" is already listed from assets/weeks/week1.json"}},
        {"chart character", {{"mods/data/s/s.json", chart(R"(,"player2":7)")}}, readChart,
         {"mods/data/s/s.json", "\"player2\" is a number"}},
        {"events time", {{"mods/data/s/events.json", chart(R"(,"events":[[100,[]],["soon",[["Hey!","",""]]]])")}}, readEvents,
         {"mods/data/s/events.json", "\"events[1][0]\" is a string"}},
        {"title position", {{"mods/images/gfDanceTitle.json", R"({"titlex":"left","bpm":102})"}}, [] { TitleState::readTitleLayout(); },
         {"mods/images/gfDanceTitle.json", "\"titlex\" is a string"}},
        {"title background missing", {{"mods/images/gfDanceTitle.json", R"({"backgroundSprite":"nowhere"})"}},
         [] { TitleState::readTitleLayout(); }, {"mods/images/gfDanceTitle.json", "\"backgroundSprite\" names images/nowhere.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> written;
        for (const auto& [path, text] : c.files) {
            dir.write(path, text);
            // Remembered so that exactly this case's files are deleted at the end of the round.
            written.push_back(path);
        }
        // Emptied after the writing and just before the read, so lines of an earlier case cannot
        // satisfy this one.
        dir.traces.clear();
        // A throwing reader is recorded without leaving the loop, so the clean-up below still runs
        // and the later cases are still tried.
        try {
            c.read();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the reader gave up: " << e.what();
        }
        // Gathered only for the failure message, to show what was traced instead.
        std::string all;
        for (const std::string& line : dir.traces) all += "\n  " + line;
        bool found = false;
        for (const std::string& line : dir.traces) {
            bool every = true;
            // All pieces have to be on the same line. The file name on one line and the field on
            // another do not count, since a mod's author could not tell that they belong together.
            for (const std::string& piece : c.line) every = every && line.find(piece) != std::string::npos;
            found = found || every;
        }
        EXPECT_TRUE(found) << "lines:" << all;
        // Many cases share a path or a reader. A left-over week or week list, for instance, would
        // be read again by the next week case and add its own lines.
        for (const std::string& path : written) std::filesystem::remove(std::filesystem::path(dir.root()) / path);
        // The week tables are static and outlive the case, so the weeks listed in this round are
        // taken out before the next.
        WeekData::weeksList.clear();
        WeekData::weeksLoaded->clear();
    }
}

// The counterpart of the test above: the same helper texts with nothing spoiled must be read in
// silence. Without it, a reader that complained about good files would go unnoticed.
TEST_F(ModFileTraceTest, WellFormedFilesLeaveNoLines) {
    dir.write("mods/characters/a.json", character(""));
    dir.write("mods/images/menucharacters/m.json", menuCharacter(""));
    dir.write("mods/images/dialogue/p.json", portrait(""));
    dir.write("mods/stages/s.json", stage(""));
    dir.write("mods/weeks/w.json", week(""));
    dir.write("mods/data/s/dialogue.json", R"({"dialogue":[{"portrait":"p","text":"hi","speed":0.05,"boxState":"normal"}]})");
    // An event is a time followed by a list of entries, each a name and two values; this is the
    // right form of what the events case above spoils.
    dir.write("mods/data/s/s.json", chart(R"(,"player1":"bf","events":[[100,[["Hey!","",""]]]])"));
    // The traces are not emptied before the reads, so a line left by SetUp or by the writing would
    // fail the test as well.
    Character(0, 0, "a");
    MenuCharacter(0, std::string("m"));
    DialogueCharacter(0, 0, std::string("p"));
    StageData::getStageFile("s");
    WeekData::reloadWeekFiles(false);
    DialogueBoxOrvel::parseDialogue("mods/data/s/dialogue.json");
    Song::loadFromJson("s", std::string("s"));
    std::string all;
    for (const std::string& line : dir.traces) all += "\n  " + line;
    EXPECT_TRUE(dir.traces.empty()) << "lines:" << all;
}

// A frame rate nobody could watch is refused for the default; a watchable one is kept.
TEST_F(ModFileTraceTest, CharacterFrameRatesOutsideWhatCanBeWatchedPlayAtTheDefault) {
    struct Case {
        // Pasted into the JSON as it stands, which is why the text case carries its own quotes and
        // null has none.
        const char* fps;
        double rate;
        bool traced;
    };
    // The fraction is dropped before the check: 30.7 plays at 30, while 0.5 becomes 0 and is
    // refused. 240 is still kept and 241 is not. A refused rate turns into 24 and is not pulled to
    // the nearest limit.
    for (const Case& c : {Case{"0", 24, true}, Case{"-12", 24, true}, Case{"2000000000", 24, true}, Case{"1e308", 24, true},
                          Case{"-1e308", 24, true}, Case{"0.5", 24, true}, Case{"\"fast\"", 24, true}, Case{"null", 24, true},
                          Case{"12", 12, false}, Case{"30.7", 30, false}, Case{"240", 240, false}, Case{"241", 24, true}}) {
        SCOPED_TRACE(c.fps);
        dir.traces.clear();
        // Rewritten under the same path each round, so every new Character must read the file
        // again and not a remembered copy.
        dir.write("mods/characters/a.json",
                  character(std::string(R"(,"animations":[{"anim":"idle","name":"Fix idle","loop":true,"fps":)") + c.fps + "}]"));
        Character a(0, 0, "a");
        const auto idle = a.animation->getByName("idle");
        // Stops here if the animation was not made, since the next line reads through the pointer.
        ASSERT_TRUE(idle);
        EXPECT_DOUBLE_EQ(idle->frameRate, c.rate);
        // Compared both ways: a refused rate must leave the line, and a kept one must not.
        EXPECT_EQ(dir.traced({"mods/characters/a.json", "\"animations[0].fps\"", "using 24"}), c.traced);
    }
}

// Numbers of a file that leave what it shows or plays out of sight (a scroll speed no note is seen
// at, a typing delay that saturates the typing timer, a menu character too small, too large or too
// far to be seen) are held to the game's bounds with a line naming the file and the field; numbers
// within them are kept without a line.
TEST_F(ModFileTraceTest, NumbersPastTheirBoundsAreHeldWithALineNamingTheFile) {
    const std::string chartFile = "mods/data/s/s.json", talkFile = "mods/data/s/dialogue.json",
                      menuFile = "mods/images/menucharacters/m.json";
    // The number is pasted as text, so that extremes such as 1e308 and 5e-324 reach the parser
    // exactly as a mod's file would spell them.
    const auto chartSpeed = [](const std::string& speed) {
        return R"({"song":{"song":"S","bpm":100,"speed":)" + speed + R"(,"needsVoices":false,"notes":[]}})";
    };
    // Takes the speed from the song the loader returns, which is the value after the bounds were
    // applied and not the one in the file.
    const auto readSpeed = [] { return Song::loadFromJson("s", std::string("s")).field("speed").toNumber(); };
    const auto talk = [](const std::string& speed) {
        return R"({"dialogue":[{"portrait":"bf","text":"hi","speed":)" + speed + "}]}";
    };
    const auto readTyping = [talkFile] {
        return DialogueBoxOrvel::parseDialogue(talkFile).field("dialogue").at(0).field("speed").toNumber();
    };
    // Each of these three builds a fresh character from the file and returns a copy of one number,
    // so nothing refers to the object once it is gone.
    const auto scaleOf = [] { return MenuCharacter(0, std::string("m")).scale->x; };
    const auto offsetX = [] { return MenuCharacter(0, std::string("m")).offset->x; };
    const auto offsetY = [] { return MenuCharacter(0, std::string("m")).offset->y; };
    const std::string speedLine = "\"speed\" is ", notPlayed = ", not above 0 and at most 100; using 1";
    // The dialogue reader reports how many lines were out of bounds and not each value, so the
    // expected piece starts with the count, here 1.
    const std::string typingLine = "1 lines whose typing speed is not from 0.001 to 5 s a letter";
    struct Case {
        const char* what;
        std::string file, text;
        std::function<double()> read;
        double expected;
        Pieces line;  // none: no line
    };
    // What replaces a bad number differs by field. A chart speed falls back to 1, so 100.5 gives 1
    // and not 100. A typing speed is moved to the nearer end of its range, while 0 and -1 are kept
    // as they are. A menu scale may be negative, so -2 stays and 1e308 becomes 1. Each coordinate
    // of a position is judged alone, with -10000 itself still allowed. Values print with 15
    // significant digits, so 5e-324 appears as 4.94065645841247e-324.
    const std::vector<Case> cases = {
        {"chart speed 1e308", chartFile, chartSpeed("1e308"), readSpeed, 1, {chartFile, speedLine + "1e+308" + notPlayed}},
        {"chart speed 5e-324", chartFile, chartSpeed("5e-324"), readSpeed, 1, {chartFile, speedLine + "4.94065645841247e-324" + notPlayed}},
        {"chart speed -2", chartFile, chartSpeed("-2"), readSpeed, 1, {chartFile, speedLine + "-2" + notPlayed}},
        {"chart speed 100.5", chartFile, chartSpeed("100.5"), readSpeed, 1, {chartFile, speedLine + "100.5" + notPlayed}},
        {"chart speed 100", chartFile, chartSpeed("100"), readSpeed, 100, {}},
        {"chart speed 2.5", chartFile, chartSpeed("2.5"), readSpeed, 2.5, {}},
        {"typing 5e-324", talkFile, talk("5e-324"), readTyping, DialogueBoxOrvel::kMinTypingSpeed, {talkFile, typingLine}},
        {"typing 1e308", talkFile, talk("1e308"), readTyping, DialogueBoxOrvel::kMaxTypingSpeed, {talkFile, typingLine}},
        {"typing 0.05", talkFile, talk("0.05"), readTyping, 0.05, {}},
        {"typing at once", talkFile, talk("0"), readTyping, 0, {}},
        {"typing below 0", talkFile, talk("-1"), readTyping, -1, {}},
        {"menu scale 1e308", menuFile, menuCharacter(R"(,"scale":1e308)"), scaleOf, 1,
         {menuFile, "\"scale\" is 1e+308, not 0 or from 0.01 to 100 either way; using 1"}},
        {"menu scale 5e-324", menuFile, menuCharacter(R"(,"scale":5e-324)"), scaleOf, 1, {menuFile, "\"scale\" is 4.94"}},
        {"menu scale 0.5", menuFile, menuCharacter(R"(,"scale":0.5)"), scaleOf, 0.5, {}},
        {"menu scale -2", menuFile, menuCharacter(R"(,"scale":-2)"), scaleOf, -2, {}},
        {"menu position 1e308", menuFile, menuCharacter(R"(,"position":[1e308,-20])"), offsetX, 0,
         {menuFile, "\"position[0]\" is 1e+308, not from -10000 to 10000; using 0"}},
        {"menu position 2^63", menuFile, menuCharacter(R"(,"position":[10,9223372036854775808])"), offsetY, 0,
         {menuFile, "\"position[1]\" is 9.22337203685478e+18"}},
        {"menu position within", menuFile, menuCharacter(R"(,"position":[-10000,35])"), offsetX, -10000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write(c.file, c.text);
        // Comes after the write and before the read on the next line, which is what produces the
        // lines examined below.
        dir.clearTraces();
        EXPECT_DOUBLE_EQ(c.read(), c.expected);
        std::string all;
        for (const std::string& line : dir.traces) all += "\n  " + line;
        // A case without pieces demands complete silence; otherwise one single line has to hold
        // all the pieces. The unbraced if and else work because the gtest macros are made to stand
        // as one statement.
        if (c.line.empty()) EXPECT_TRUE(dir.traces.empty()) << "lines:" << all;
        else EXPECT_TRUE(std::any_of(dir.traces.begin(), dir.traces.end(), [&](const std::string& line) {
                 return std::all_of(c.line.begin(), c.line.end(),
                                    [&](const std::string& piece) { return line.find(piece) != std::string::npos; });
             })) << "lines:" << all;
        // Cases for the same kind of file share one path, so each round starts without the
        // previous text.
        std::filesystem::remove(std::filesystem::path(dir.root()) / c.file);
    }
}

}  // namespace
