/*
 * Writes week files, mod folders and list files into a scratch directory, reloads them through
 * WeekData and checks which weeks come out, in what order and with which folder. Results are read
 * from static state: weeksList holds the order and weeksLoaded the weeks by name, so files and
 * mode must be set before reloadWeekFiles is called. Later tests feed altered copies of valid week
 * and menu files to the readers, where an escaping exception counts as a failure.
 */
#include "tests/source/GameTestSupport.h"

#include <gtest/gtest.h>

namespace {

using gametest::GameTest;

const char* kWeek = R"({"songs":[["Tutorial","gf",[165,0,77]]],"weekCharacters":["","bf","gf"],
  "weekBackground":"stage","weekBefore":"","storyName":"Start","weekName":"Tutorial",
  "freeplayColor":[165,0,77],"startUnlocked":true,"hideStoryMode":false,"hideFreeplay":false,"difficulties":""})";

// extra lands directly before the closing brace, so it has to begin with a comma. Neither argument
// is escaped.
std::string weekNamed(const std::string& storyName, const std::string& extra = "") {
    return R"({"storyName":")" + storyName + "\"" + extra + "}";
}

// A lookup that yields no object becomes a null pointer, which ASSERT_TRUE can stop on before any
// field is read.
std::shared_ptr<WeekData> week(const std::string& name) {
    const rt::Dynamic w = WeekData::weeksLoaded->get(name);
    return w.isObject() ? w.asObject<WeekData>() : nullptr;
}

using Names = std::vector<std::string>;

TEST_F(GameTest, AssetWeeksFollowTheWeekListThenTheFolder) {
    // The carriage returns and the blank line must not end up in the names. week2 is left out of
    // the list on purpose: the folder pass finds it and puts it after the listed weeks.
    dir.write("assets/weeks/weekList.txt", "tutorial\r\nweek1\r\n\r\n");
    dir.write("assets/weeks/tutorial.json", kWeek);
    dir.write("assets/weeks/week1.json", weekNamed("One"));
    dir.write("assets/weeks/week2.json", weekNamed("Two"));
    WeekData::reloadWeekFiles(false);
    EXPECT_EQ(WeekData::weeksList, (Names{"tutorial", "week1", "week2"}));
    ASSERT_TRUE(week("tutorial"));
    EXPECT_EQ(week("tutorial")->folder, "");
    EXPECT_EQ(week("tutorial")->storyName, "Start");
    EXPECT_EQ(week("tutorial")->songs->size(), 1u);
    EXPECT_TRUE(week("tutorial")->startUnlocked);
    EXPECT_EQ(week("week1")->weekCharacters, nullptr) << "absent lists read as null, not the defaults";
    EXPECT_FALSE(week("week1")->startUnlocked);
}

// week1 exists in both the assets and the mods root. It takes one place in the list, with the
// mod's content, and its folder is empty in either case, so only storyName tells which file was
// read. Reloading twice also shows that names do not pile up.
TEST_F(GameTest, ModsRootAndModFoldersSupplyWeeksWithTheirFolder) {
    dir.write("assets/weeks/weekList.txt", "week1");
    dir.write("assets/weeks/week1.json", weekNamed("Asset one"));
    dir.write("mods/weeks/week1.json", weekNamed("Mod root one"));
    dir.write("mods/mymod/weeks/extra.json", weekNamed("Extra"));
    WeekData::reloadWeekFiles(true);
    PlayState::isStoryMode = true;
    WeekData::reloadWeekFiles(true);
    EXPECT_EQ(WeekData::weeksList, (Names{"week1", "extra"}));
    EXPECT_EQ(week("week1")->storyName, "Mod root one");
    EXPECT_EQ(week("week1")->folder, "");
    EXPECT_EQ(week("extra")->folder, "mymod");

    WeekData::setDirectoryFromWeek(week("extra"));
    EXPECT_EQ(Paths::currentModDirectory, "mymod");
    // Called without a week, it resets the folder. Setting "mymod" first makes that reset visible.
    WeekData::setDirectoryFromWeek();
    EXPECT_EQ(Paths::currentModDirectory, "");
}

TEST_F(GameTest, ModListOrdersAndDisablesModFolders) {
    dir.write("mods/zeta/weeks/z.json", weekNamed("Z"));
    dir.write("mods/alpha/weeks/a.json", weekNamed("A"));
    struct Case {
        const char* modsList;
        Names expected;  // alpha and zeta found by listing come in listing order, so tests list them
    };
    // Both folders stay on disk throughout, so only modsList.txt changes the outcome. With zeta|0,
    // listing the mods folder must not bring zeta back in.
    const Case cases[] = {
        {"zeta|1\nalpha|1", {"z", "a"}},
        {"alpha|1\nzeta|1", {"a", "z"}},
        {"zeta|0\nalpha|1", {"a"}},
        {"zeta\nalpha|1", {"z", "a"}},  // a name alone enables
        {"zeta|1\nzeta|0\nalpha", {"z", "a"}},  // enabled before it was disabled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modsList);
        dir.write("modsList.txt", c.modsList);
        WeekData::reloadWeekFiles(false);
        EXPECT_EQ(WeekData::weeksList, c.expected);
    }
}

TEST_F(GameTest, VisibilityFollowsTheMode) {
    dir.write("assets/weeks/weekList.txt", "secret");
    dir.write("assets/weeks/secret.json", R"({"hideStoryMode":true})");
    dir.write("assets/weeks/free.json", R"({"hideFreeplay":true})");
    dir.write("assets/weeks/empty.json", "{}");
    struct Case {
        bool story;
        Names expected;
    };
    // A week is hidden only in the mode its flag names: secret drops out of story mode, free drops
    // out of freeplay, and empty, with no flags, shows in both.
    for (const Case& c : {Case{false, {"secret", "empty"}}, Case{true, {"empty", "free"}}}) {
        SCOPED_TRACE(c.story);
        // The static flag and the argument are kept equal here, so the test does not say which of
        // them decides.
        PlayState::isStoryMode = c.story;
        WeekData::reloadWeekFiles(c.story);
        Names got = WeekData::weeksList;
        Names want = c.expected;
        std::sort(got.begin(), got.end());  // the folder pass goes in listing order
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
    }
    // The last pass left two story weeks loaded, so index 5 is past the end and gives null, while
    // index 0 is valid.
    PlayState::storyWeek = 5;
    EXPECT_EQ(WeekData::getCurrentWeek(), nullptr);
    PlayState::storyWeek = 0;
    ASSERT_TRUE(WeekData::getCurrentWeek());
}

TEST_F(GameTest, BrokenWeekFilesAreSkippedAndNamed) {
    // broken and shaped are reached through the list, the other bad files through the folder pass,
    // so both routes have to skip a bad file and carry on.
    dir.write("assets/weeks/weekList.txt", "good\nbroken\nshaped");
    dir.write("assets/weeks/good.json", kWeek);
    dir.write("assets/weeks/broken.json", "{\"songs\": [");
    dir.write("assets/weeks/shaped.json", R"({"songs":"not a list","weekCharacters":["dad"]})");
    dir.write("assets/weeks/shortChars.json", R"({"weekCharacters":["dad"]})");
    dir.write("assets/weeks/array.json", "[1,2]");
    dir.write("assets/weeks/blank.json", "");
    WeekData::reloadWeekFiles(false);
    EXPECT_EQ(WeekData::weeksList, Names{"good"});
    for (const char* name : {"broken.json", "shaped.json", "shortChars.json", "array.json"})
        EXPECT_TRUE(dir.traced({std::string("assets/weeks/") + name, "skipped"})) << name;
    EXPECT_FALSE(dir.traced({"blank.json"})) << "an empty file is skipped silently";
}

TEST_F(GameTest, ListNamesThatAreNotSinglePathPartsAreRefused) {
    // This file and sub/x.json really exist where the weekList.txt entries point, so their absence
    // from the result comes from the refusal. sub/x never leaves the weeks folder, yet it is
    // refused too, because a name must be a single path part. Placing real last shows that bad
    // rows do not stop the good one.
    dir.write("outside/weeks/stolen.json", weekNamed("Outside"));
    dir.write("mods/real/weeks/r.json", weekNamed("R"));
    dir.write("modsList.txt", "../outside|1\nmods/../outside|1\n/abs|1\n.|1\n..|1\nreal|1");
    dir.write("assets/weeks/weekList.txt", "../../outside/weeks/stolen\nsub/x\n..");
    dir.write("assets/weeks/sub/x.json", weekNamed("Sub"));
    WeekData::reloadWeekFiles(false);
    EXPECT_EQ(WeekData::weeksList, Names{"r"});
    EXPECT_EQ(week("r")->folder, "real");
    EXPECT_TRUE(dir.traced({"../outside", "modsList.txt"}));
    EXPECT_TRUE(dir.traced({"sub/x", "weekList.txt"}));
}

TEST_F(GameTest, NewWeekFileHoldsTheEditorDefaults) {
    const rt::Dynamic w = WeekData::createWeekFile();
    // The record is checked before WeekData is built from it, so the defaults must pass the same
    // shape test as a week read from disk.
    EXPECT_TRUE(WeekData::isWeekRecord(w));
    WeekData data(w);
    EXPECT_EQ(data.storyName, "Your New Week");
    EXPECT_EQ(data.weekName, "Custom Week");
    EXPECT_EQ(data.weekBefore, "tutorial");
    EXPECT_EQ(data.songs->size(), 3u);
    EXPECT_EQ(data.songs->at(2).asArray()->at(0).asString(), "Dad Battle");
    EXPECT_TRUE(data.startUnlocked);
    EXPECT_EQ(data.folder, "");
}

}  // namespace

#include "tests/fuzz/WeekFuzzTargets.h"
#include "tests/support/FuzzMutate.h"

#include <random>

namespace {

// The leading space is whitespace to JSON, so a sample still parses whole, and it gives the
// mutator a first byte ahead of the object. The samples cover nested songs, a null string, absent
// lists and an empty song list.
const char* const kWeekSamples[] = {
    R"( {"songs":[["Tutorial","gf",[165,0,77]],["B","dad",[1,2,3]]],"weekCharacters":["","bf","gf"]})",
    R"( {"storyName":"x","weekBefore":null,"startUnlocked":true,"difficulties":"Easy, Hard","freeplayColor":[0,0,0]})",
    R"( {"songs":[],"weekCharacters":["a","b","c"],"hideFreeplay":false})",
};

TEST(WeekFileFuzzCorpus, MutatedWeekFilesNeverFault) {
    gametest::ScratchDir dir;  // refused files trace; keep the lines out of the output
    std::mt19937 rng(20261216);
    // The count is shared by all samples: after five faults the mutation loops stop, which keeps
    // one broken reader from flooding the output.
    int faults = 0;
    for (const char* sample : kWeekSamples) {
        const std::string s(sample);
        ASSERT_FALSE(WeekData::parseWeekFile(s, "sample").isNull()) << s;
        for (int i = 0; i < 400 && faults < 5; ++i) {
            const std::string m = testsupport::mutateAfterModeByte(s, rng, "{}[]\",:\\ 0-9anulte", 12);
            try {
                // The length is passed along with the pointer, so a mutant need not end at a zero
                // byte. An exception that gets out of this call is a fault, even if the input was
                // malformed.
                fuzz::weekFile(reinterpret_cast<const uint8_t*>(m.data()), m.size());
            } catch (const std::exception& e) {
                ++faults;
                ADD_FAILURE() << e.what() << " on input: " << m;
            }
        }
    }
}

}  // namespace

#include "tests/fuzz/MenuFuzzTargets.h"

namespace {

// The menus' small files: menu characters, the title's files, modsList.txt and the lists.
TEST_F(GameTest, MutatedMenuFilesNeverFault) {
    std::mt19937 rng(20261217);
    for (const char* name : {"menucharacter-bf.json", "gfDanceTitle.json", "introText.txt", "modsList.txt", "weekList.txt",
                             "characterList.txt"}) {
        // The assertion stops the test on an empty seed, which would leave nothing worth mutating.
        const std::string seed = testsupport::fuzzSeed("fuzz_menu_files", name);
        ASSERT_FALSE(seed.empty()) << name;
        // The unaltered seed runs first, outside mutantFaults, so a failure here points at the
        // seed itself and not at a mutation.
        fuzz::menuFiles(reinterpret_cast<const uint8_t*>(seed.data()), seed.size());
        for (const std::string& fault : testsupport::mutantFaults(seed, rng, "{}[]\",:|-\n 0-9.eE-anulte", 12, 25, fuzz::menuFiles))
            ADD_FAILURE() << name << ": " << fault;
    }
    // The seeds reach the readers' accepting paths: an active mod and a listed week of the assets.
    const std::string mods = testsupport::fuzzSeed("fuzz_menu_files", "modsList.txt");
    // Here the seed goes through a real file and the title's own reader. Editing that seed so that
    // another mod is active means changing the expected folder too.
    dir.write("modsList.txt", mods);
    TitleState::readModList();
    EXPECT_EQ(Paths::currentModDirectory, "mymod");
}

}  // namespace
