// Chart files: where the loader finds them, how it cleans their text and upgrades older layouts,
// and the clear errors for broken ones.
#include "tests/source/GameTestSupport.h"

#include "platform/utils/Assets.h"
#include "runtime/Error.h"
#include "runtime/Json.h"
#include "source/play/Conductor.h"
#include "source/content/Song.h"
#include "source/content/StageData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

using gametest::GameTest;

// A chart text whose "song" names where it was written, with the given extra chart fields.
std::string chartText(const std::string& name, const std::string& extra = R"("notes": [])") {
    // Both arguments are pasted in as they are: a quote in name would break the JSON, and extra
    // must hold at least one field because a comma stands before it. The tempo of 100 makes a step
    // 150 ms long.
    return R"({"song": {"song": ")" + name + R"(", "bpm": 100, )" + extra + "}}";
}

struct SongTest : GameTest {
    void TearDown() override {
        // Libraries are registered globally, so one left behind would supply charts to the next
        // test.
        platform::Assets::reset();
        GameTest::TearDown();
    }
    // The error text of loading jsonInput in folder, or "" when it loads.
    std::string loadError(const std::string& jsonInput, const std::optional<std::string>& folder = "song") {
        // Just rt::Error is turned into text; another exception type escapes and fails the test.
        // The empty string stands for success, so tests of broken charts must expect a piece of
        // text.
        try {
            Song::loadFromJson(jsonInput, folder);
        } catch (const rt::Error& e) {
            return e.message();
        }
        return "";
    }
};

TEST_F(SongTest, ChartsAreFoundInTheModFolderTheModsRootThenTheAssets) {
    // Since a chart's "song" field holds the name of the place it was written to, comparing that
    // field tells which file was opened.
    struct Case {
        std::vector<std::pair<std::string, std::string>> files;  // path, the name written in it
        std::string modFolder, jsonInput;
        std::optional<std::string> folder;
        std::string expected;
    };
    // Name and folder are both turned into path form: "Dad Battle-hard" in "Dad Battle" becomes
    // data/dad-battle/dad-battle-hard.json. A mod folder that is not active is passed over, so
    // mods/other loses to the root. Without a folder the file is looked for directly in data/.
    const Case cases[] = {
        {{{"assets/data/dad-battle/dad-battle-hard.json", "assets"}}, "", "Dad Battle-hard", "Dad Battle", "assets"},
        {{{"assets/data/dad-battle/dad-battle-hard.json", "assets"}, {"mods/data/dad-battle/dad-battle-hard.json", "root"}},
         "", "Dad Battle-hard", "Dad Battle", "root"},
        {{{"mods/data/x/x.json", "root"}, {"mods/myMod/data/x/x.json", "mod"}}, "myMod", "X", "x", "mod"},
        {{{"mods/data/x/x.json", "root"}, {"mods/other/data/x/x.json", "other"}}, "myMod", "x", "x", "root"},
        {{{"assets/data/tutorial.json", "no folder"}}, "", "tutorial", std::nullopt, "no folder"},
    };
    for (const Case& c : cases) {
        // A new directory per case, so files written for one case cannot answer the next.
        gametest::ScratchDir scratch;
        for (const auto& [path, name] : c.files) scratch.write(path, chartText(name));
        Paths::currentModDirectory = c.modFolder;
        SCOPED_TRACE(c.jsonInput + " expecting " + c.expected);
        EXPECT_EQ(Song::loadFromJson(c.jsonInput, c.folder).field("song"), rt::Dynamic(c.expected));
    }
}

TEST_F(SongTest, AChartOfALibraryIsReadThroughTheLibrary) {
    // The file lies at a path that differs from its asset id, so opening the id as a file would
    // find nothing; the text can come only by way of the library.
    dir.write("packed/week9.json", chartText("from the library"));
    auto lib = std::make_shared<platform::AssetLibrary>("week9", "./");
    lib->add(platform::AssetInfo{"assets/week9/data/w/w.json", "packed/week9.json", platform::AssetType::TEXT});
    platform::Assets::registerLibrary("week9", lib);
    Paths::setCurrentLevel("week9");
    // Asserted first, so a failed path lookup is not mistaken for a failed read.
    ASSERT_EQ(Paths::getPath("data/w/w.json", "TEXT"), "week9:assets/week9/data/w/w.json");
    EXPECT_EQ(Song::loadFromJson("w", "w").field("song"), rt::Dynamic("from the library"));
}

TEST_F(SongTest, TextIsTrimmedAndCutAfterItsLastBrace) {
    // validScore is written as false on purpose: the loader overwrites it with true, as checked
    // below.
    const std::string body = chartText("clean", R"("notes": [], "validScore": false)");
    // The explicit length of 6 is needed because a string built from the bare literal would end at
    // its first NUL. The body ends in two braces, so the third text holds four in a row.
    for (const std::string& text : {" \t\r\n" + body + "\n\v\f ", body + std::string("\0\0junk", 6), body + "}}trailing"}) {
        SCOPED_TRACE(text);
        const bool extraBraces = text.find("}}}}") != std::string::npos;
        dir.write("assets/data/song/song.json", text);
        if (extraBraces) {
            EXPECT_NE(loadError("song"), "");  // the last brace is the one kept: "}}}}" is not JSON
            continue;
        }
        const rt::Dynamic chart = Song::loadFromJson("song", "song");
        EXPECT_EQ(chart.field("song"), rt::Dynamic("clean"));
        EXPECT_EQ(chart.field("validScore"), rt::Dynamic(true));
    }
    // The tail is cut directly after the last closing brace, so "b c" goes too; text without such
    // a brace leaves nothing.
    EXPECT_EQ(Song::cleanChartText("  {a}b c \n"), "{a}");
    EXPECT_EQ(Song::cleanChartText("no brace"), "");
}

TEST_F(SongTest, OlderLayoutsAreUpgraded) {
    struct Case {
        std::string extra;
        std::string gfVersion, player3, events, firstSectionNotes;
    };
    // A negative second value marks an old-style event stored among the notes. The two events are
    // neighbours because a removal that steps on after deleting an entry would skip the second.
    const std::string legacy = R"([[1000, -1, "Hey!", "BF", "0.6"], [1100, -2, "Zoom"], [1200, 2, 0, "Hurt Note"], [1300, 5, 100, 3]])";
    // An old chart's player3 moves to gfVersion and is then null, but a chart that already has
    // gfVersion keeps both fields. The entry [1100, -2, "Zoom"] becomes [1100,[[Zoom,null,null]]]:
    // its missing values are filled with null. An events list is present after loading even when
    // the file had none.
    const Case cases[] = {
        {R"("player3": "gf-pixel", "notes": [])", "gf-pixel", "null", "[]", ""},
        {R"("notes": [])", "null", "null", "[]", ""},
        {R"("gfVersion": "gf", "player3": "gf-car", "notes": [])", "gf", "gf-car", "[]", ""},
        // Adjacent event entries are both taken out; numeric note types stay as they are.
        {R"("notes": [{"sectionNotes": )" + legacy + "}]", "null", "null",
         "[[1000,[[Hey!,BF,0.6]]],[1100,[[Zoom,null,null]]]]", "[[1200,2,0,Hurt Note],[1300,5,100,3]]"},
        // A chart that has its own events list is not searched.
        {R"("events": [], "notes": [{"sectionNotes": )" + legacy + "}]", "null", "null", "[]",
         "[[1000,-1,Hey!,BF,0.6],[1100,-2,Zoom],[1200,2,0,Hurt Note],[1300,5,100,3]]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        dir.write("assets/data/song/song.json", chartText("s", c.extra));
        const rt::Dynamic chart = Song::loadFromJson("song", "song");
        // toString prints a null field as "null" and strings without quotes, which is the form the
        // expected texts use.
        EXPECT_EQ(chart.field("gfVersion").toString(), c.gfVersion);
        EXPECT_EQ(chart.field("player3").toString(), c.player3);
        EXPECT_EQ(chart.field("events").toString(), c.events);
        // Cases with an empty notes list have no section 0 to look at.
        if (!c.firstSectionNotes.empty())
            EXPECT_EQ(chart.field("notes").at(0).field("sectionNotes").toString(), c.firstSectionNotes);
    }
}

TEST_F(SongTest, BrokenChartsGiveAnErrorNamingTheFile) {
    struct Case {
        std::string text, expectedPiece;
    };
    // Section numbers in the messages count from 0, so the bare 7 after a good section is Section
    // 1. The tempo 1e-310 is above zero but still refused: a step lasts 15000 / bpm ms, which for
    // this value is beyond the range of a double. For 1e400, itself too large for a double, just
    // the file name is required of the message.
    const Case cases[] = {
        {"", "assets/data/song/song.json"},
        {"not a chart", "assets/data/song/song.json"},
        {R"({"song": {"bpm": 100, "notes": [}})", "is broken"},
        {R"({"chart": {}})", "\"song\" object"},
        {R"({"song": {"bpm": 100}})", "\"notes\" list"},
        {R"({"song": {"bpm": 100, "notes": [{"lengthInSteps": 16}]}})", "Section 0"},
        {R"({"song": {"bpm": 100, "notes": [{"sectionNotes": []}, 7]}})", "Section 1"},
        {R"({"song": {"bpm": 100, "notes": [{"sectionNotes": [5]}]}})", "not a list"},
        {R"({"song": {"bpm": 100, "notes": [], "events": {}}})", "\"events\""},
        {R"({"song": {"bpm": 0, "notes": []}})", "\"bpm\""},
        {R"({"song": {"bpm": -120, "notes": []}})", "\"bpm\""},
        {R"({"song": {"bpm": "fast", "notes": []}})", "\"bpm\""},
        {R"({"song": {"notes": []}})", "\"bpm\""},
        {R"({"song": {"bpm": 1e400, "notes": []}})", "song.json"},
        {R"({"song": {"bpm": 1e-310, "notes": []}})", "\"bpm\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dir.write("assets/data/song/song.json", c.text);
        const std::string error = loadError("song");
        // Two checks, because a message has to say what is wrong and also which file it concerns.
        EXPECT_NE(error.find(c.expectedPiece), std::string::npos) << error;
        EXPECT_NE(error.find("song.json"), std::string::npos) << error;
    }
    const std::string missing = loadError("nothing");
    EXPECT_NE(missing.find("data/song/nothing.json"), std::string::npos) << missing;
    // An empty mod file is used, not passed over for the asset beside it.
    dir.write("assets/data/song/song.json", chartText("assets"));
    // The asset copy is valid, so an error that names the mods path shows the search stopped at
    // the empty file.
    dir.write("mods/data/song/song.json", "");
    EXPECT_NE(loadError("song").find("mods/data/song/song.json"), std::string::npos);
}

// Charts that are not JSON for reasons a modder cannot see: a NUL byte before the last brace, a
// file saved as UTF-16, a text with no closing brace, nesting too deep. Each error names the
// file and says where and what.
TEST_F(SongTest, ChartsThatAreNotJsonSayWhereAndWhy) {
    using namespace std::string_literals;
    // FF FE is the byte order mark of little-endian UTF-16; adding a zero byte after each ASCII
    // character gives that encoding.
    std::string utf16 = "\xFF\xFE";
    for (char c : chartText("wide")) utf16 += std::string{c, '\0'};
    struct Case {
        std::string text, message;
    };
    const Case cases[] = {
        {chartText("nul") + "\0garbage}"s, "is broken: Invalid JSON at line 1, column 51: a NUL byte"},
        {"{\"song\": {\"song\": \"a\0b\", \"notes\": []}}"s, "is broken: Invalid JSON at line 1, column 21: a NUL byte"},
        {utf16, "is broken: Invalid JSON: the text is UTF-16, not UTF-8"},
        {"{\"song\": {\n  \"bpm\": 100,\n  \"notes\": [\n\n"s,
         "is broken: Invalid JSON at line 3, column 13: the text ends without a closing brace"},
        {" \n\t", "is broken: the file is empty"},
        {"{\"song\": " + std::string(600, '[') + std::string(600, ']') + "}",
         "is broken: Invalid JSON at line 1, column 521: nested deeper than 512 levels"},
    };
    for (const Case& c : cases) {
        // Printing escapes the NUL bytes, and the cut at 60 characters keeps the long nested text
        // out of the trace.
        SCOPED_TRACE(testing::PrintToString(c.text.substr(0, 60)));
        dir.write("mods/data/song/song.json", c.text);
        // The whole message is compared, so its wording and the path of the mod file are fixed
        // here.
        EXPECT_EQ(loadError("song"), "The chart file mods/data/song/song.json " + c.message);
    }
}

TEST_F(SongTest, AChartsNotesPastTheLimitAreLeftOutNamingTheFile) {
    // Entries: holds of the given length, then plain notes; bpm 150 makes a step 100 ms.
    const auto chart = [](int plain, int holds, const std::string& hold) {
        // An entry's time is its index in milliseconds and its lane is 0. The holds come first, so
        // the plain notes at the end are what a cut reaches first.
        std::string notes;
        for (int i = 0; i < plain + holds; ++i)
            notes += std::string(i ? "," : "") + "[" + std::to_string(i) + ", 0, " + (i < holds ? hold : "0") + "]";
        // A second section: the cut goes on across sections, which stay.
        return R"({"song": {"song": "big", "bpm": 150, "notes": [{"sectionNotes": [)" + notes +
               R"(]}, {"sectionNotes": [[0, 1, 0]]}]}})";
    };
    // A hold of 4096 steps or more makes 4,098 notes (head, 4,096 steps and the end piece).
    const int64_t limit = Song::kMaxNotesAndPieces;
    // Integer division gives the number of full holds that fit.
    const int holds = static_cast<int>(limit / 4098);
    // The remainder is filled with plain notes, less one for the note in the second section: holds
    // * 4098 + fill + 1 is exactly the limit.
    const int fill = static_cast<int>(limit - holds * 4098) - 1;  // the second section's note fills it
    struct Case {
        std::string text;
        int64_t kept;  // notes and pieces the chart makes after the cut
        bool cut;
        const char* what;
    };
    // A hold of 409600 ms at 100 ms a step has 4096 steps, the most a hold may have, and 1e308 ms
    // is cut to the same number. In the third case the extra hold does not fit and is left out
    // whole, and the second section's note is not taken after it, which leaves holds * 4098.
    const Case cases[] = {
        {chart(fill, holds, "409600"), limit, false, "exactly at the limit"},
        {chart(fill + 1, holds, "409600"), limit, true, "one past it: the last note is left out"},
        {chart(0, holds + 1, "1e308"), int64_t(holds) * 4098, true, "holds of 1e308 ms"},
        {chart(240000, 0, "0"), limit, true, "240,000 plain notes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the trace of an earlier cut would count for a later case.
        dir.traces.clear();
        dir.write("assets/data/song/song.json", c.text);
        // Going past the limit is not an error: the chart loads, shortened.
        ASSERT_EQ(loadError("song"), "");
        const rt::Dynamic song = Song::loadFromJson("song", "song");
        // The second argument is the step length in ms, 100 at this chart's tempo of 150.
        EXPECT_EQ(Song::countNotesAndPieces(song, 100), c.kept);
        // A section emptied by the cut still stays in the list, so the sections after the cut keep
        // their place in the song.
        ASSERT_EQ(song.field("notes").asArray()->size(), 2u);
        EXPECT_EQ(dir.traced({"assets/data/song/song.json", "notes and hold pieces, more than"}), c.cut);
    }
    // The tempo is finite and positive, yet its step would last about 1.5e-304 ms, so it is
    // refused as unusable.
    dir.write("assets/data/song/song.json", R"({"song": {"song": "big", "bpm": 1e308, "notes": []}})");
    EXPECT_NE(loadError("song").find("no usable \"bpm\""), std::string::npos);
}

// A chart is read note for note: notes stacked on one another (a doubled note, a stack of one
// lane, side, singer and type, each with its own hold) are the chart's and stay as written.
TEST_F(SongTest, StackedNotesAreReadAsTheChartHoldsThem) {
    // The entries cover exact doubles, times less than 1 ms apart, the same time on different
    // lanes, and the same time again in the next section: the places where a merging loader would
    // lose notes.
    const std::string sections =
        R"([{"mustHitSection":true,"gfSection":false,"sectionNotes":[[100,0,0],[100,0,0],[100.5,0,300],[100.99,0,0,"Hurt Note"],)"
        R"([100.99,0,0,"Hurt Note"],[100,4,0],[100,8,0]]},{"mustHitSection":false,"sectionNotes":[[100,4,0],[100,0,250]]}])";
    dir.write("assets/data/song/song.json", chartText("stacked", R"("notes": )" + sections));
    const rt::Dynamic song = Song::loadFromJson("song", "song");
    rt::Array read = rt::makeArray();
    for (const rt::Dynamic& s : *song.field("notes").asArray()) read->push_back(s.field("sectionNotes"));
    // JSON text is compared because it keeps quotes, number forms and order, so a changed, dropped
    // or reordered entry shows.
    EXPECT_EQ(rt::json::stringify(rt::Dynamic(read)),
              R"([[[100,0,0],[100,0,0],[100.5,0,300],[100.99,0,0,"Hurt Note"],[100.99,0,0,"Hurt Note"],[100,4,0],[100,8,0]],)"
              R"([[100,4,0],[100,0,250]]])");
}

TEST(SongPieces, AHoldCoversItsWholeStepsCutAtTheMostAPieceChainMayHave) {
    struct Case {
        double sustain, step;
        int32_t want;
    };
    // Partial steps are dropped: 350 ms at 100 ms a step gives 3. With a step of 1 ms the spacing
    // is raised to 4.17 ms, so 10 ms gives 2 and not 10. The cap also matters for the conversion
    // to int32_t, which is undefined for a double out of its range. Zero, negative and non-finite
    // input gives no pieces.
    const Case cases[] = {
        {0, 100, 0},   {99, 100, 0},     {100, 100, 1},  {350, 100, 3},         {1e308, 100, Song::kMaxSustainPieces},
        {1e308, 1e-304, Song::kMaxSustainPieces},         {1000, 0, 0},          {1000, -5, 0},
        {10, 1e-304, 2},  {10, 1, 2},  // never closer than a frame at 240 Hz (4.17 ms)
        {NAN, 100, 0}, {INFINITY, 100, 0}, {-300, 100, 0}, {300, NAN, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Song::sustainSteps(c.sustain, c.step), c.want) << c.sustain << " / " << c.step;
}

TEST_F(SongTest, NamesThatLeaveTheDataFolderAreRefused) {
    // The names below lead to these two files: assets/data/../../secret.json is the first, and
    // assets/data/a/x/../../../secret.json is the second. Since both exist and are valid charts,
    // only the check on the name can stop them.
    dir.write("secret.json", chartText("outside"));
    dir.write("assets/secret.json", chartText("outside"));
    for (const auto& [name, folder] : std::vector<std::pair<std::string, std::string>>{
             {"../../secret", ""}, {"secret", "../.."}, {"x/../../../secret", "a"}, {"secret", "..\\.."}}) {
        // The message is checked as well, so a plain "not found" error would not pass; the last
        // pair makes the same climb with a backslash.
        const std::string error = loadError(name, folder);
        EXPECT_NE(error.find("leaves the data folder"), std::string::npos) << name << " in " << folder << ": " << error;
    }
}

TEST_F(SongTest, TheStageStepRecordsTheFolderExceptForTheEventsFile) {
    // The position lists have two, none and one entries, so loading the stage must not rely on
    // full pairs.
    dir.write("assets/stages/limo.json", R"({"directory": "week4", "boyfriend": [1, 2], "girlfriend": [], "opponent": [0]})");
    // This chart names no stage; limo and its folder week4 are found from the song alone.
    dir.write("assets/data/satin-panties/satin-panties.json", chartText("Satin Panties"));
    // The events file beside the chart names a different stage, which must not influence the load
    // of the chart itself.
    dir.write("assets/data/satin-panties/events.json", chartText("Satin Panties", R"("stage": "nowhere", "notes": [])"));
    Song::loadFromJson("Satin Panties", "Satin Panties");
    EXPECT_EQ(StageData::forceNextDirectory, std::optional<std::string>("week4"));
    // The events file needs no tempo and leaves the folder alone.
    dir.write("assets/data/satin-panties/events.json", R"({"song": {"notes": [], "events": [[0, [["a", "1", "2"]]]]}})");
    // This file has no bpm, which would be an error in a chart, and the folder recorded by the
    // chart load before it has to survive.
    EXPECT_EQ(Song::loadFromJson("events", "Satin Panties").field("events").toString(), "[[0,[[a,1,2]]]]");
    EXPECT_EQ(StageData::forceNextDirectory, std::optional<std::string>("week4"));
}

TEST_F(SongTest, RecordClassesHaveTheirDefaultsByName) {
    // Constructor arguments are taken by position: name, notes, tempo.
    const rt::Dynamic args[] = {rt::Dynamic("Test"), rt::Dynamic(rt::makeArray()), rt::Dynamic(150.0)};
    const rt::Dynamic song(rt::createInstance(rt::resolveClass("Song"), args));
    EXPECT_EQ(song.field("song"), rt::Dynamic("Test"));
    EXPECT_EQ(song.field("bpm"), rt::Dynamic(150.0));
    EXPECT_EQ(song.field("needsVoices"), rt::Dynamic(true));
    EXPECT_EQ(song.field("speed"), rt::Dynamic(1.0));
    // An empty value stands for null. These are the defaults of a newly built record; a loaded
    // chart differs, for instance in player3, which is null after the upgrade.
    for (const auto& [field, value] : std::vector<std::pair<const char*, rt::Dynamic>>{
             {"player1", "bf"}, {"player2", "dad"}, {"player3", "gf"}, {"gfVersion", "gf"},
             {"events", {}}, {"arrowSkin", {}}, {"splashSkin", {}}, {"stage", {}}})
        EXPECT_EQ(song.field(field), value) << field;

    const rt::Dynamic section(rt::createInstance(rt::resolveClass("Section")));
    EXPECT_EQ(section.field("lengthInSteps"), rt::Dynamic(16));
    EXPECT_EQ(section.field("mustHitSection"), rt::Dynamic(true));
    EXPECT_EQ(section.field("gfSection"), rt::Dynamic(false));
    EXPECT_EQ(section.field("sectionNotes").toString(), "[]");
    // The first constructor argument replaces the default section length of 16.
    const rt::Dynamic twelve[] = {rt::Dynamic(12)};
    EXPECT_EQ(rt::Dynamic(rt::createInstance(rt::resolveClass("Section"), twelve)).field("lengthInSteps"), rt::Dynamic(12));
    EXPECT_EQ(rt::Dynamic(rt::resolveClass("Section")).field("COPYCAT"), rt::Dynamic(0));

    // The editor's autosave is parsed without cleaning or upgrade.
    const rt::Dynamic parse = rt::Dynamic(rt::resolveClass("Song")).field("parseJSONshit");
    // The text has no bpm and an old-style player3. It is accepted all the same and player3 is not
    // moved to gfVersion, which shows that the checks and the upgrade are skipped; validScore is
    // still set to true.
    const rt::Dynamic text[] = {rt::Dynamic(R"({"song": {"player3": "gf", "notes": []}})")};
    const rt::Dynamic autosave = parse.asFunction().invoke(text);
    EXPECT_EQ(autosave.field("player3"), rt::Dynamic("gf"));
    EXPECT_EQ(autosave.field("validScore"), rt::Dynamic(true));
}

// Every chart of the default content loads, with its stage's folder, notes on the eight lanes and
// a tempo map the song clock accepts.
TEST_F(SongTest, TheDefaultContentsChartsLoad) {
    const std::filesystem::path root = KELVOR_CONTENT_ROOT;
    // The loader resolves its paths against the working directory, so the test moves to the
    // content root and returns to the scratch directory at the end.
    const auto scratch = std::filesystem::current_path();
    std::filesystem::current_path(root);
    int charts = 0;
    for (const auto& folder : std::filesystem::directory_iterator(root / "assets/data")) {
        if (!folder.is_directory()) continue;
        for (const auto& file : std::filesystem::directory_iterator(folder.path())) {
            const std::string name = file.path().stem().string();
            // A song folder also holds its events and dialogue files beside the charts.
            if (file.path().extension() != ".json" || name == "events" || name == "dialogue") continue;
            SCOPED_TRACE(file.path().string());
            // A marker no stage would use: if it is still there after the load, the stage step did
            // not run. An empty optional is an acceptable result too.
            StageData::forceNextDirectory = "unset";
            const rt::Dynamic chart = Song::loadFromJson(name, folder.path().filename().string());
            ++charts;
            EXPECT_NE(StageData::forceNextDirectory, std::optional<std::string>("unset"));
            EXPECT_TRUE(chart.field("player1").isString());
            EXPECT_TRUE(Conductor::isUsableTempo(chart.field("bpm").toNumber()));
            int notes = 0;
            for (const rt::Dynamic& section : *chart.field("notes").asArray())
                for (const rt::Dynamic& entry : *section.field("sectionNotes").asArray()) {
                    // The second value of an entry is its lane. A negative one would be an
                    // old-style event that was not taken out.
                    const double lane = entry.at(1).toNumber();
                    EXPECT_TRUE(lane >= 0 && lane < 8) << entry.toString();
                    ++notes;
                }
            // Without this, a chart that lost its notes would pass, because the lane check would
            // not run once.
            EXPECT_GT(notes, 0);
        }
    }
    std::filesystem::current_path(scratch);
    // In the same way this catches a content root with hardly any charts in it, where the loops
    // would check nothing.
    EXPECT_GE(charts, 3);
}

// The song clock over a loaded chart with tempo changes: its map, the step at each song time and
// the judgement of hits.
TEST_F(SongTest, TheSongClockFollowsALoadedChartsTempoChanges) {
    const std::string sections =
        R"("notes": [{"sectionNotes": [], "lengthInSteps": 16},
                     {"sectionNotes": [], "lengthInSteps": 16, "changeBPM": true, "bpm": 200},
                     {"sectionNotes": [], "lengthInSteps": 16, "changeBPM": true, "bpm": 0},
                     {"sectionNotes": [], "lengthInSteps": 8, "changeBPM": true, "bpm": 50},
                     {"sectionNotes": [], "lengthInSteps": 16}])";
    dir.write("assets/data/song/song.json", chartText("s", sections));
    const rt::Dynamic chart = Song::loadFromJson("song", "song");
    // Sections are added up step by step: the first change is at step 16 and 16 * 150 = 2400 ms.
    // The section with tempo 0 makes no entry and runs on at 200, so the next change is at step 16
    // + 32 = 48 and 2400 + 32 * 75 = 4800 ms.
    Conductor::mapBPMChanges(chart);
    EXPECT_EQ(rt::Dynamic(Conductor::bpmChangeMap).toString(),
              "[{ stepTime : 16, songTime : 2400, bpm : 200 },{ stepTime : 48, songTime : 4800, bpm : 50 }]");
    // The clock needs the chart's starting tempo, as the map holds just the changes after it.
    Conductor::changeBPM(chart.field("bpm").toNumber());
    struct Time {
        double position, bpm;
        int32_t step;
    };
    // 16 steps of 150 ms, 32 of 75 ms (the tempo 0 is skipped), then steps of 300 ms.
    const Time times[] = {{0, 100, 0},     {149, 100, 0},   {150, 100, 1},   {2399, 100, 15},
                          {2400, 200, 16}, {2474, 200, 16}, {2475, 200, 17}, {4799, 200, 47},
                          {4800, 50, 48},  {5099, 50, 48},  {5100, 50, 49},  {9000, 50, 62}};
    for (const Time& t : times) {
        // The running screen changes the tempo where the map says it changes.
        for (const rt::Dynamic& change : *Conductor::bpmChangeMap)
            if (t.position >= change.field("songTime").toNumber()) Conductor::changeBPM(change.field("bpm").toNumber());
        // Before the first change no map entry applies, so the starting tempo is set directly.
        if (t.position < 2400) Conductor::changeBPM(100);
        EXPECT_EQ(Conductor::bpm, t.bpm) << t.position;
        EXPECT_EQ(Conductor::stepAt(t.position, 0), t.step) << t.position;
    }
    // The loop ends at tempo 50; the hits are judged at the starting tempo again.
    Conductor::changeBPM(100);
    // The upper edge of a window belongs to it: 45 ms is still "sick" and 45.5 is "good". The same
    // goes for 90 and 135, and past 135 the last rating is given.
    const std::pair<double, const char*> hits[] = {{0, "sick"}, {45, "sick"}, {45.5, "good"}, {90, "good"},
                                                   {135, "bad"}, {135.5, "shit"}};
    for (const auto& [diff, rating] : hits) EXPECT_EQ(Conductor::judgeNote({}, diff), rating) << diff;
}

}  // namespace

#include "tests/fuzz/ChartFuzzTargets.h"
#include "tests/support/FuzzMutate.h"

#include <random>

namespace {

// The samples cover a tempo change and a typed note, old-style events with one that lacks its
// name, and a chart with its own events list. The leading space fills the place of the first byte,
// which mutateAfterModeByte sets apart, and is trimmed when the sample is read as a chart. The "
// x" at the end of the second goes with the cut after the last brace.
const char* const kChartSamples[] = {
    R"( {"song": {"bpm": 120, "notes": [{"sectionNotes": [[0, 1, 0, ""], [150, 5, 300, "Hurt Note"]], "lengthInSteps": 16},
        {"sectionNotes": [[2000, 2, 0]], "lengthInSteps": 16, "changeBPM": true, "bpm": 180}]}})",
    R"( {"song": {"bpm": 90, "player3": "gf", "notes": [{"sectionNotes": [[500, -1, "Hey!", "BF", "0.6"], [600, -1], [700, 3, 0, 2]], "lengthInSteps": 16}]}} x)",
    R"( {"song": {"bpm": 100, "notes": [], "events": [[0, [["a", "1", "2"]]]]}})",
};

TEST(ChartFileFuzzCorpus, MutatedChartsNeverFault) {
    gametest::ScratchDir dir;  // refused files and tempo maps trace; keep the lines out of the output
    // A fixed seed, so the same inputs come up on each run and a failure can be repeated.
    std::mt19937 rng(20261216);
    int faults = 0;
    for (const char* sample : kChartSamples) {
        const std::string s(sample);
        // The unchanged sample has to load; if it were refused already, its mutations would hardly
        // get past the first checks.
        ASSERT_NO_THROW(Song::readChart(s, "sample", true)) << s;
        // The fault count runs over the samples together, so after five failures the remaining
        // mutations are skipped and the output stays short.
        for (int i = 0; i < 400 && faults < 5; ++i) {
            const std::string m = testsupport::mutateAfterModeByte(s, rng, "{}[]\",:\\ 0-9-.e", 12);
            try {
                // Refusing a broken chart is a normal result that the target deals with itself; an
                // exception that gets out of it counts as a fault, and the input is printed with
                // it.
                fuzz::chartFile(reinterpret_cast<const uint8_t*>(m.data()), m.size());
            } catch (const std::exception& e) {
                ++faults;
                ADD_FAILURE() << e.what() << " on input: " << m;
            }
        }
    }
    // Tempo and map are global and hold whatever the last mutated chart set, so they are put back
    // for the tests that follow.
    Conductor::changeBPM(100);
    Conductor::bpmChangeMap = rt::makeArray();
}

}  // namespace
