// The chart editor's files: the exact text of the chart and events files, the save through the
// dialog helper (a small script answering a chosen path), a save that fails, the autosave round
// trip and broken files loaded.
#include "engine/util/PxSave.h"
#include "platform/net/FileReference.h"
#include "platform/system/FileSystem.h"
#include "runtime/Json.h"
#include "source/editors/chart/ChartEditorFiles.h"

#include "tests/source/GameTestSupport.h"
#include "tests/support/ChildWait.h"
#include "tests/support/FakeDialogProgram.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include <unistd.h>

using gametest::GameTest;
using Status = ChartEditorFiles::SaveOutcome::Status;

namespace {

// Leading pairs of blanks become tabs, so the expected files can be written readably.
std::string tabbed(std::string_view text) {
    std::string out;
    std::istringstream in{std::string(text)};
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        if (line.empty() && first) continue;  // the raw string's opening line break
        if (!first) out += '\n';
        first = false;
        std::size_t blanks = line.find_first_not_of(' ');
        if (blanks == std::string::npos) blanks = line.size();
        out += std::string(blanks / 2, '\t') + line.substr(blanks);
    }
    return out;
}

// A chart made from scratch: the default record's key order, one section of the editor's
// layout, two events entered in reverse time order.
rt::Dynamic scratchChart() {
    return rt::json::parse(R"({"speed": 1, "stage": "stage", "player1": "bf", "player2": "dad", "player3": null,
        "events": [[2500.25, [["Hey!", "BF", "0.6"]]], [1000, [["Change Scroll Speed", "1.5", "2"]]]],
        "notes": [{"lengthInSteps": 16, "bpm": 150, "changeBPM": false, "mustHitSection": true, "gfSection": false,
                   "sectionNotes": [[0, 1, 0, ""], [187.5, 5, 333.33333333333331, "Hurt Note"]],
                   "typeOfSection": 0, "altAnim": false}],
        "splashSkin": "noteSplashes", "validScore": false, "gfVersion": "gf", "bpm": 150, "arrowSkin": "",
        "needsVoices": true, "song": "My Song"})");
}

const std::string kEventsList = R"(
      [
        1000,
        [
          [
            "Change Scroll Speed",
            "1.5",
            "2"
          ]
        ]
      ],
      [
        2500.25,
        [
          [
            "Hey!",
            "BF",
            "0.6"
          ]
        ]
      ])";

const std::string kChartFile = tabbed(R"(
{
  "song": {
    "speed": 1,
    "stage": "stage",
    "player1": "bf",
    "player2": "dad",
    "player3": null,
    "events": [)" + kEventsList + R"(
    ],
    "notes": [
      {
        "lengthInSteps": 16,
        "bpm": null,
        "changeBPM": false,
        "mustHitSection": true,
        "gfSection": false,
        "sectionNotes": [
          [
            0,
            1,
            0,
            ""
          ],
          [
            187.5,
            5,
            333.333333333333,
            "Hurt Note"
          ]
        ],
        "typeOfSection": 0,
        "altAnim": false
      }
    ],
    "splashSkin": "noteSplashes",
    "validScore": false,
    "gfVersion": "gf",
    "bpm": 150,
    "arrowSkin": "",
    "needsVoices": true,
    "song": "My Song"
  }
})");

const std::string kEventsFile = tabbed(R"(
{
  "song": {
    "speed": 2.7,
    "stage": "spooky",
    "player1": "bf",
    "player2": "dad",
    "player3": null,
    "events": [)" + kEventsList + R"(
    ],
    "notes": [],
    "splashSkin": null,
    "validScore": false,
    "gfVersion": "gf",
    "bpm": 1e+21,
    "arrowSkin": "",
    "needsVoices": false,
    "song": "My Song"
  }
})");

struct FilesTest : GameTest {
    testsupport::FakeDialogProgram dialog;
    ChartEditorFiles::FilePtr file;
    std::string folder() const { return dir.root() + "/charts"; }
    void SetUp() override {
        GameTest::SetUp();
        dir.mkdir("charts");
    }
    // Saves as the editor does, then polls as the game's frames do until the dialog has ended.
    template <class Save>
    ChartEditorFiles::SaveOutcome answered(Save save) {
        ChartEditorFiles::SaveOutcome end{Status::Open, {}, {}};
        const auto opened = save([&end](const ChartEditorFiles::SaveOutcome& o) { end = o; });
        if (opened.status != Status::Open) return opened;
        EXPECT_NE(file, nullptr) << "the dialog is up";
        EXPECT_TRUE(testsupport::pollUntil([&] {
            platform::FileReference::pollDialogs();
            return end.status != Status::Open;
        })) << "the dialog never answered";
        return end;
    }
};

}  // namespace

TEST_F(GameTest, ChartAndEventsFilesHoldTheExactText) {
    const rt::Dynamic chart = scratchChart();
    // A tempo that is not finite is written as null.
    chart.field("notes").at(0).setField("bpm", std::numeric_limits<double>::quiet_NaN());
    ChartEditorFiles::sortEvents(chart);
    EXPECT_EQ(ChartEditorFiles::chartText(chart), kChartFile);

    // The events file: fourteen members whatever the chart holds; a missing one is null.
    const rt::Dynamic other = scratchChart();
    other.setField("speed", 2.7);
    other.setField("stage", "spooky");
    other.setField("bpm", 1e21);
    other.setField("needsVoices", false);
    other.setField("player3", "gf");
    other.setField("validScore", true);
    other.asRecord()->remove("splashSkin");
    ChartEditorFiles::sortEvents(other);
    EXPECT_EQ(ChartEditorFiles::eventsText(other), kEventsFile);

    // The autosave: the same record with nothing between the tokens.
    const std::string compact = ChartEditorFiles::autosaveText(chart);
    EXPECT_EQ(compact.find_first_of("\n\t"), std::string::npos);
    const std::string head = R"({"song":{"speed":1,"stage":"stage","player1":"bf","player2":"dad","player3":null,)";
    EXPECT_EQ(compact.substr(0, head.size()), head);
}

TEST_F(GameTest, EventsSortByTimeAndNamesStayNames) {
    const rt::Dynamic chart = rt::json::parse(R"({"song": "A/B\\..\u0001 Dir", "events": [
        [300, [["a", "", ""]]], ["x", [["text time counts as 0", "", ""]]], [], [100, [["b", "", ""]]],
        [300, [["c", "", ""]]], [-5, [["d", "", ""]]]]})");
    ChartEditorFiles::sortEvents(chart);
    std::string order;
    for (const rt::Dynamic& e : *chart.field("events").asArray())
        order += e.asArray()->size() > 1 ? e.at(1).at(0).at(0).toString() + "," : std::string("empty,");
    // Equal times keep their order; no time counts as 0.
    EXPECT_EQ(order, "d,text time counts as 0,empty,b,a,c,");
    EXPECT_EQ(ChartEditorFiles::sortByTime(rt::json::parse("[1]"), rt::json::parse("[2]")), -1);
    EXPECT_EQ(ChartEditorFiles::sortByTime(rt::json::parse("[2]"), rt::json::parse("[1]")), 1);
    EXPECT_EQ(ChartEditorFiles::sortByTime(rt::json::parse("[]"), rt::json::parse("[0]")), 0);

    struct Name { const char* song; const char* file; };
    const Name names[] = {{"Test", "test.json"}, {"My Song", "my-song.json"}, {"../../.bashrc", ".....bashrc.json"},
                          {"a\\b/c", "abc.json"}};
    for (const Name& n : names) {
        const rt::Dynamic c = rt::json::parse("{}");
        c.setField("song", n.song);
        EXPECT_EQ(ChartEditorFiles::chartFileName(c), n.file) << n.song;
    }
}

TEST_F(FilesTest, SavesGoWhereTheDialogAnswersAndReadBack) {
    const rt::Dynamic chart = scratchChart();
    dialog.answer(folder() + "/my-song.json");
    const auto saved = answered([&](auto done) { return ChartEditorFiles::saveLevel(chart, file, done); });
    EXPECT_EQ(saved.status, Status::Saved);
    EXPECT_EQ(saved.path, folder() + "/my-song.json");
    EXPECT_EQ(file, nullptr);  // the dialog's handle is dropped at its end
    // The helper was offered the chart's name, and the events are sorted in the editor too.
    EXPECT_NE(dialog.asked().find("my-song.json"), std::string::npos) << dialog.asked();
    EXPECT_EQ(chart.field("events").at(0).at(0).toNumber(), 1000);
    const std::string text = platform::FileSystem::getContent(folder() + "/my-song.json");
    EXPECT_EQ(text, ChartEditorFiles::chartText(chart));

    // What the game's chart reader makes of it: the same record, the score flag set.
    dir.write("mods/data/my-song/my-song.json", text);
    const auto reloaded = ChartEditorFiles::loadJson("My Song");
    ASSERT_TRUE(reloaded.has_value());
    reloaded->setField("validScore", false);
    EXPECT_EQ(ChartEditorFiles::chartText(*reloaded), text);

    // The events file, placed as the song's events file, gives back exactly its list.
    dialog.answer(folder() + "/events.json");
    EXPECT_EQ(answered([&](auto done) { return ChartEditorFiles::saveEvents(chart, file, done); }).status, Status::Saved);
    EXPECT_NE(dialog.asked().find("events.json"), std::string::npos);
    dir.write("mods/data/my-song/events.json", platform::FileSystem::getContent(folder() + "/events.json"));
    const auto events = ChartEditorFiles::loadEvents(chart);
    ASSERT_TRUE(events.has_value());
    EXPECT_EQ(rt::json::stringify(*events), rt::json::stringify(chart.field("events")));

    // A cancelled dialog writes nothing; nothing at all is asked for an empty text.
    dialog.cancel();
    EXPECT_EQ(answered([&](auto done) { return ChartEditorFiles::saveText("{}", "x.json", file, done); }).status,
              Status::Cancelled);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(ChartEditorFiles::saveText("", "x.json", file).status, Status::NothingToSave);
    EXPECT_EQ(file, nullptr);
    EXPECT_FALSE(platform::FileSystem::exists(folder() + "/x.json"));
}

TEST_F(FilesTest, AFailedSaveKeepsTheOldFileAndIsReported) {
    const std::string target = folder() + "/my-song.json";
    const std::string old = "{\"song\": \"the old chart\"}";
    struct Case {
        const char* what;
        std::string answer;
        std::function<void()> before, after;
    };
    const Case cases[] = {
        {"the folder refuses the new file", target,
         [&] {
             if (::geteuid() == 0) {
                 // Root writes anywhere: make the disk refuse the file at its last step instead.
                 platform::FileSystem::setBeforeRenameHook(
                     [](const std::string& temp) { throw platform::FileError(temp, "no space left on device"); });
             } else {
                 ::chmod(folder().c_str(), 0555);
             }
         },
         [&] {
             platform::FileSystem::setBeforeRenameHook(nullptr);
             ::chmod(folder().c_str(), 0755);
         }},
        {"the save is cut off before the file is replaced", target,
         [] {
             platform::FileSystem::setBeforeRenameHook(
                 [](const std::string& temp) { throw platform::FileError(temp, "interrupted"); });
         },
         [] { platform::FileSystem::setBeforeRenameHook(nullptr); }},
        {"a folder that does not exist", folder() + "/gone/my-song.json", [] {}, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.traces.clear();
        platform::FileSystem::saveContent(target, old);
        dialog.answer(c.answer);
        c.before();
        const rt::Dynamic chart = scratchChart();
        const auto outcome = answered([&](auto done) { return ChartEditorFiles::saveLevel(chart, file, done); });
        c.after();
        EXPECT_EQ(outcome.status, Status::Failed);
        EXPECT_EQ(file, nullptr);
        EXPECT_EQ(platform::FileSystem::getContent(target), old);
        EXPECT_EQ(platform::FileSystem::readDirectory(folder()).size(), 1u);  // no temporary left
        // Reported: a line for the user naming the file, and a trace.
        EXPECT_NE(outcome.message().find(c.answer), std::string::npos) << outcome.message();
        EXPECT_TRUE(dir.traced({"Could not save", c.answer})) << outcome.message();
    }
}

TEST_F(GameTest, AutosaveRoundTripAndBrokenFilesKeepTheFallback) {
    PxSave slot;
    ASSERT_TRUE(slot.bind("kelvor", "brasshound42"));
    // No autosave yet: nothing to load, and the trace names the slot's file.
    EXPECT_EQ(ChartEditorFiles::loadAutosave(slot), std::nullopt);
    EXPECT_TRUE(dir.traced({"no chart autosave", ".sol"}));

    const rt::Dynamic chart = scratchChart();
    ASSERT_TRUE(ChartEditorFiles::autosaveSong(chart, slot));
    // The latest chart wins, and it is on disk: a new run reads it back.
    chart.setField("speed", 3.25);
    ASSERT_TRUE(ChartEditorFiles::autosaveSong(chart, slot));
    platform::SharedObject::resetForTests();
    PxSave again;
    ASSERT_TRUE(again.bind("kelvor", "brasshound42"));
    const auto loaded = ChartEditorFiles::loadAutosave(again);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->field("speed").toNumber(), 3.25);
    EXPECT_TRUE(loaded->field("validScore").asBool());
    loaded->setField("validScore", false);
    EXPECT_EQ(ChartEditorFiles::chartText(*loaded), ChartEditorFiles::chartText(chart));

    // Broken autosaves: none loaded, the trace says why.
    struct Broken { const char* text; const char* why; };
    const Broken broken[] = {{"{\"song\": {\"notes\": [", "broken"},
                             {"{\"song\": {\"notes\": [], \"bpm\": 0}}", "bpm"},
                             {"{\"song\": {\"notes\": 3, \"bpm\": 120}}", "notes"},
                             {"[1, 2]", "broken"}};
    for (const Broken& b : broken) {
        SCOPED_TRACE(b.text);
        dir.traces.clear();
        again.data.asRecord()->set("autosave", b.text);
        EXPECT_EQ(ChartEditorFiles::loadAutosave(again), std::nullopt);
        EXPECT_TRUE(dir.traced({"autosave", b.why}));
    }
    again.data.asRecord()->set("autosave", 12);
    EXPECT_EQ(ChartEditorFiles::loadAutosave(again), std::nullopt);

    // A missing or broken chart file, or events file: nothing, and the file named.
    dir.traces.clear();
    EXPECT_EQ(ChartEditorFiles::loadJson("Nowhere"), std::nullopt);
    EXPECT_TRUE(dir.traced({"not reloaded", "nowhere"}));
    dir.write("mods/data/bad/bad.json", "{\"song\": {\"notes\": [{\"sectionNotes\": 5}], \"bpm\": 100}}");
    EXPECT_EQ(ChartEditorFiles::loadJson("Bad"), std::nullopt);
    EXPECT_TRUE(dir.traced({"not reloaded", "mods/data/bad/bad.json"}));
    const rt::Dynamic bad = rt::json::parse(R"({"song": "Bad"})");
    EXPECT_EQ(ChartEditorFiles::loadEvents(bad), std::nullopt);  // no events file: nothing, no trace needed
    dir.write("mods/data/bad/events.json", "{\"song\": ");
    EXPECT_EQ(ChartEditorFiles::loadEvents(bad), std::nullopt);
    EXPECT_TRUE(dir.traced({"events were not loaded", "mods/data/bad/events.json"}));
    const rt::Dynamic climbing = rt::json::parse(R"({"song": "../../etc"})");
    EXPECT_EQ(ChartEditorFiles::loadEvents(climbing), std::nullopt);
}
