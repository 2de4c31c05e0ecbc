// Stage files: which stage a chart gets, where its file is found, how loosely it is read, and the
// asset folder it hands to the next switch.
#include "tests/source/GameTestSupport.h"

#include "runtime/Error.h"
#include "source/content/StageData.h"

#include <gtest/gtest.h>

namespace {

using gametest::GameTest;

// Only the fields passed in exist on the record, so chartOf({}) stands for a chart with neither
// "song" nor "stage".
rt::Dynamic chartOf(std::initializer_list<rt::RecordData::Entry> fields) { return rt::Dynamic(rt::makeRecord(fields)); }

TEST_F(GameTest, AChartGetsItsOwnStageOrOneFromItsSongName) {
    struct Case {
        rt::Dynamic chart;
        std::string stage;
    };
    // A "stage" field wins over the song, as Thorns with "custom" shows. Without one, a known song
    // picks its stage, and a song that matches nothing falls back to "stage". The underscore
    // spelling of Satin Panties counts as no match.
    const Case cases[] = {
        {chartOf({{"song", "Satin Panties"}}), "limo"},
        {chartOf({{"song", "Philly Nice"}}), "philly"},
        {chartOf({{"song", "Winter Horrorland"}}), "mallEvil"},
        {chartOf({{"song", "MILF"}}), "limo"},
        {chartOf({{"song", "Thorns"}}), "schoolEvil"},
        {chartOf({{"song", "satin_panties"}}), "stage"},
        {chartOf({{"song", "Anything"}}), "stage"},
        {chartOf({}), "stage"},
        {chartOf({{"song", "Thorns"}, {"stage", "custom"}}), "custom"},
        {chartOf({{"song", "Thorns"}, {"stage", ""}}), ""},  // an empty name is still a name
    };
    // Only the expected stage's file exists during a pass, and it is removed afterwards. If Thorns
    // with "custom" were sent to schoolEvil instead, no file would be found and the result would
    // be an empty folder, not "dir-custom".
    for (const Case& c : cases) {
        // Each stage file names itself in its folder.
        dir.write("assets/stages/" + c.stage + ".json", R"({"directory": "dir-)" + c.stage + R"(", "boyfriend": [0, 0], "girlfriend": [0, 0], "opponent": [0, 0]})");
        StageData::loadDirectory(c.chart);
        EXPECT_EQ(StageData::forceNextDirectory, std::optional<std::string>("dir-" + c.stage)) << c.chart.toString();
        std::filesystem::remove(dir.root() + "/assets/stages/" + c.stage + ".json");
    }
    // No stage file: the empty folder; a file without "directory": none at all.
    StageData::loadDirectory(chartOf({{"stage", "missing"}}));
    EXPECT_EQ(StageData::forceNextDirectory, std::optional<std::string>(""));
    dir.write("assets/stages/bare.json", R"({"boyfriend": [1, 2], "girlfriend": [3, 4], "opponent": [5, 6]})");
    StageData::loadDirectory(chartOf({{"stage", "bare"}}));
    // The call before this one left an empty string behind, so nullopt also proves that the old
    // value was cleared and not merely left alone.
    EXPECT_EQ(StageData::forceNextDirectory, std::nullopt);
}

TEST_F(GameTest, StageFilesComeFromTheModFolderTheModsRootThenTheAssets) {
    // The text of where is pasted into the JSON unescaped, so it must hold no quotes or
    // backslashes. The empty position lists are enough for the file to be read.
    auto write = [&](const std::string& path, const std::string& where) {
        dir.write(path, R"({"directory": ")" + where + R"(", "boyfriend": [], "girlfriend": [], "opponent": []})");
    };
    // Files are added from the lowest priority to the highest and none is removed, so each new
    // answer shows the later place winning over those still on disk. The mod's copy is looked up
    // once currentModDirectory names its folder.
    write("assets/stages/s.json", "assets");
    EXPECT_EQ(StageData::getStageFile("s").field("directory"), rt::Dynamic("assets"));
    write("mods/stages/s.json", "root");
    EXPECT_EQ(StageData::getStageFile("s").field("directory"), rt::Dynamic("root"));
    write("mods/myMod/stages/s.json", "mod");
    Paths::currentModDirectory = "myMod";
    EXPECT_EQ(StageData::getStageFile("s").field("directory"), rt::Dynamic("mod"));
    EXPECT_TRUE(StageData::getStageFile("S").isNull()) << "the name keeps its case";
    EXPECT_TRUE(StageData::getStageFile("nowhere").isNull());
}

TEST_F(GameTest, StageFilesAreReadLooselyAndBrokenOnesNamed) {
    // Positions are brought to exactly two numbers: [10] is padded to [10,0], the string "left"
    // becomes [0,0], and [1.5,2,3] loses its third entry. An unknown field does no harm, and a
    // missing defaultZoom stays null.
    dir.write("assets/stages/loose.json",
              R"({"boyfriend": [10], "girlfriend": "left", "extra": 1, "opponent": [1.5, 2, 3]})");
    const rt::Dynamic loose = StageData::getStageFile("loose");
    EXPECT_EQ(loose.field("boyfriend").toString(), "[10,0]");
    EXPECT_EQ(loose.field("girlfriend").toString(), "[0,0]");
    EXPECT_EQ(loose.field("opponent").toString(), "[1.5,2]");
    EXPECT_TRUE(loose.field("defaultZoom").isNull());
    EXPECT_TRUE(dir.traced({"loose.json", "girlfriend"}));

    // These inputs fail in different ways: text after a complete object, a root that is a list,
    // and no text at all. getStageFile throws for them with the path in the message, while
    // loadDirectory catches the failure and traces it.
    for (const std::string& text : {std::string(R"({"boyfriend": [1, 2]} trailing)"), std::string("[1, 2]"), std::string("")}) {
        dir.write("assets/stages/broken.json", text);
        try {
            StageData::getStageFile("broken");
            ADD_FAILURE() << "accepted " << text;
        } catch (const rt::Error& e) {
            EXPECT_NE(std::string(e.what()).find("assets/stages/broken.json"), std::string::npos) << e.what();
        }
        // A chart naming the broken stage (the chart editor's play key) still loads, in the default folder.
        dir.traces.clear();
        // A marker value makes the check below meaningful: "before" would survive if loadDirectory
        // gave up without setting the default folder.
        StageData::forceNextDirectory = "before";
        EXPECT_NO_THROW(StageData::loadDirectory(chartOf({{"stage", "broken"}}))) << text;
        EXPECT_EQ(StageData::forceNextDirectory, std::optional<std::string>("")) << text;
        EXPECT_TRUE(dir.traced({"assets/stages/broken.json", "default asset folder"})) << text;
    }

    // The file sits two levels above assets/stages, where these names lead, so null comes from
    // refusing the name and not from a missing file. The trace confirms that reason, and the last
    // name tries it with backslashes.
    dir.write("secret.json", R"({"directory": "outside"})");
    for (const char* name : {"../../secret", "a/../../../secret", "..\\..\\secret"}) {
        dir.traces.clear();
        EXPECT_TRUE(StageData::getStageFile(name).isNull()) << name;
        EXPECT_TRUE(dir.traced({"leaves the stages folder"}));
    }
}

}  // namespace

#include "tests/fuzz/StageFuzzTargets.h"
#include "tests/support/FuzzMutate.h"

#include <random>

namespace {

// The fixed seed makes the random sequence repeat from run to run. One generator serves both
// files, so reordering them or changing the number of draws changes the mutants that follow.
TEST_F(GameTest, MutatedStageFilesNeverFault) {
    std::mt19937 rng(20261217);
    int accepted = 0;
    const auto count = [&accepted](const uint8_t* data, size_t size) { accepted += fuzz::stageFile(data, size); };
    for (const char* name : {"stage.json", "loose.json"}) {
        const std::string seed = testsupport::fuzzSeed("fuzz_stage_file", name);
        // An unmodified file must be accepted first, since mutants of a refused one would say
        // little about the reader. This call bypasses count, so it adds nothing to accepted.
        ASSERT_TRUE(fuzz::stageFile(reinterpret_cast<const uint8_t*>(seed.data()), seed.size())) << name;
        for (const std::string& fault : testsupport::mutantFaults(seed, rng, "{}[]\",:\\ 0-9.eE-anulte", 16, 200, count))
            ADD_FAILURE() << fault;
    }
    // Without this floor the test could pass with nearly all mutants refused at the first parse
    // step, leaving the code behind it unexercised.
    EXPECT_GT(accepted, 60) << "enough mutants must be read as stages";
}

}  // namespace
