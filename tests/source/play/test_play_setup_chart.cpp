// The chart turned into notes, sustain pieces and events: sides, lanes, pieces and their times,
// note types, order, the speed and tempo fallbacks, refused entries and the speed setter.
#include "tests/source/play/NoteTestSupport.h"

#include "engine/math/PxPoint.h"
#include "runtime/Json.h"
#include "source/play/Note.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Each test writes a chart as JSON, has a bare PlayState turn it into notes and events, and reads
// the result from unspawnNotes and eventNotes. The chart, the current play state, the tempo, the
// song position and the screen width are all static, so one test's values would reach the next
// unless SetUp sets them and TearDown puts them back. Preferences, event files and anything else
// the generation reads must be in place before generate is called, and a test that generates again
// destroys the former play first.
struct PlaySetupChartTest : gametest::GameTest {
    std::shared_ptr<PlayState> play;
    // Taken when the fixture is constructed, before SetUp overwrites the width.
    int32_t oldWidth = PxG::width;

    void SetUp() override {
        GameTest::SetUp();
        gametest::useDefaultContent();
        // Player notes are shifted by half the width, so the 640 expected in the middle scroll
        // test rests on this 1280.
        PxG::width = 1280;
        Conductor::songPosition = -5000;
    }
    void TearDown() override {
        // The sustain test destroys its last play itself, so destroy runs a second time on it here
        // and must bear that. The pointer is null if a test stops before making a play.
        if (play) play->destroy();
        play.reset();
        PxG::width = oldWidth;
        PxG::bitmap().reset();
        platform::Assets::reset();
        // Generating a song sets the static tempo from its chart, so it goes back to 100 here.
        Conductor::changeBPM(100);
        Conductor::songPosition = 0;
        GameTest::TearDown();
    }
    // Generates the notes of a chart given as the JSON of its song record.
    void generate(const std::string& songJson) {
        // The static chart and instance are set before generateSong runs. The instance is a raw
        // pointer and play is the owner, so a new call drops the former PlayState. Only
        // generateSong is called, so the tests see what it builds by itself.
        PlayState::SONG = rt::json::parse(songJson);
        play = std::make_shared<PlayState>();
        PlayState::instance = play.get();
        play->generateSong(PlayState::SONG.field("song").toString());
    }
    // The times stand in the order of unspawnNotes and include the sustain pieces as well as the
    // heads.
    std::vector<double> times() const {
        std::vector<double> out;
        for (const auto& n : play->unspawnNotes) out.push_back(n->strumTime);
        return out;
    }
};

// A lane of 4 or more means the side the section does not name, and the lane kept is the remainder
// by 4. In the first section lane 5 becomes lane 1 of the opponent, in the second lane 6 becomes
// lane 2 of the player. The girlfriend flag reaches only the section's own side, so the note at
// 300 has it and the one at 400 does not.
TEST_F(PlaySetupChartTest, SectionsDecideSideLaneAndGirlfriend) {
    generate(R"({"song":"Test","bpm":100,"speed":1,"needsVoices":false,"notes":[
        {"mustHitSection":true,"sectionNotes":[[100,5,0],[200,1,0]]},
        {"mustHitSection":false,"gfSection":true,"sectionNotes":[[300,2,0],[400,6,0]]}]})");
    ASSERT_EQ(play->unspawnNotes.size(), 4u);
    struct Want {
        int32_t lane;
        bool mustPress, gfNote;
    };
    const Want want[] = {{1, false, false}, {1, true, false}, {2, false, true}, {2, true, false}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto& n = play->unspawnNotes[i];
        EXPECT_EQ(n->noteData, want[i].lane);
        EXPECT_EQ(n->mustPress, want[i].mustPress);
        EXPECT_EQ(n->gfNote, want[i].gfNote);
        // A scroll factor of 0 keeps a note in place on the screen while the camera scrolls.
        EXPECT_EQ(n->scrollFactor->x, 0);
    }
    EXPECT_TRUE(play->generatedMusic);
    EXPECT_TRUE(play->followchars);
    EXPECT_EQ(play->curSong, "Test");
    ASSERT_TRUE(play->notes);
    EXPECT_NE(std::find(play->members->begin(), play->members->end(), play->notes), play->members->end())
        << "the note group is in the scene";
}

// A step lasts 60000 / bpm / 4 ms, and a hold of n whole steps, n at least 1, gives n + 1 pieces.
// Piece k, from 0, stands at the note's time + k steps + one step divided by the speed. At 100 BPM
// and speed 2.5 that is 150 / 2.5 = 60, hence 1060, 1210 and 1360.
TEST_F(PlaySetupChartTest, SustainPiecesFollowStepsAndTheRoundedSpeed) {
    struct Case {
        double speed, bpm, sustain;
        std::vector<double> times;
    };
    const Case cases[] = {
        {2.5, 100, 300, {1000, 1060, 1210, 1360}},   // two steps of 150 ms: three pieces
        {2.5, 100, 149, {1000}},                     // shorter than a step: none
        {1, 150, 250, {1000, 1100, 1200, 1300}},     // floor(2.5) steps
        {2.504, 100, 150, {1000, 1060, 1210}},       // the speed counts rounded to two decimals
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sustain);
        generate(R"({"song":"Test","needsVoices":false,"bpm":)" + std::to_string(c.bpm) + R"(,"speed":)" +
                 std::to_string(c.speed) + R"(,"notes":[{"mustHitSection":true,"sectionNotes":[[1000,0,)" +
                 std::to_string(c.sustain) + "]]}]}");
        const std::vector<double> got = times();
        ASSERT_EQ(got.size(), c.times.size());
        // The tolerance is tight enough to tell the rounded speed from the raw one: 150 / 2.504 is
        // about 59.904, which would put the first piece near 1059.904 instead of 1060.
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.times[i], 1e-6) << i;
        // Index 0 is the head, so the pieces start at 1. For the hold shorter than a step this
        // loop has nothing to check.
        for (std::size_t i = 1; i < got.size(); ++i) {
            EXPECT_TRUE(play->unspawnNotes[i]->isSustainNote);
            EXPECT_EQ(play->unspawnNotes[i]->get_prevNote(), play->unspawnNotes[i - 1]) << "each piece trails the one before";
        }
        play->destroy();
    }
}

TEST_F(PlaySetupChartTest, NoteTypesByNameOrByTheEditorsNumber) {
    generate(R"({"song":"Test","bpm":100,"speed":1,"needsVoices":false,"notes":[{"mustHitSection":true,"sectionNotes":[
        [100,0,0,3],[200,0,0,"3"],[300,0,0,9],[400,0,0,"Hurt Note"],[500,0,0],[600,0,0,0]]}]})");
    ASSERT_EQ(play->unspawnNotes.size(), 6u);
    // The number 3 is looked up in the editor's list, while the text "3" is kept as a name of its
    // own. The number 9 finds no type and gives null, as a missing fourth element does, but 0
    // gives the empty name, which is not null.
    const std::optional<std::string> want[] = {"Hurt Note", "3", std::nullopt, "Hurt Note", std::nullopt, ""};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(play->unspawnNotes[i]->noteType, want[i]) << i;
    EXPECT_TRUE(play->unspawnNotes[0]->hitCausesMiss) << "the built-in type applies";
    ASSERT_TRUE(play->noteTypeMap);
    // Null types are not entered, and "Hurt Note" appears once although two notes have it.
    EXPECT_EQ(play->noteTypeMap->keys(), (std::vector<std::string>{"Hurt Note", "3", ""}));
}

TEST_F(PlaySetupChartTest, NotesShiftBySideAndMiddleScroll) {
    const std::string chart = R"({"song":"Test","bpm":100,"speed":1,"needsVoices":false,"notes":[
        {"mustHitSection":false,"sectionNotes":[[100,2,0],[200,1,0],[300,6,0]]}]})";
    generate(chart);
    std::vector<double> plain;
    for (const auto& n : play->unspawnNotes) plain.push_back(n->x);
    play->destroy();
    // A note's x is set while the chart is generated, so the preference changes first and the same
    // chart is then generated again.
    ClientPrefs::middleScroll = true;
    generate(chart);
    const double noteX = PlayState::STRUM_X + 50.0, middleX = PlayState::STRUM_X_MIDDLESCROLL + 50.0;
    const double swag = Note::swagWidth;
    EXPECT_DOUBLE_EQ(plain[0], noteX + 2 * swag) << "an opponent note stays without middle scroll";
    EXPECT_DOUBLE_EQ(plain[2], noteX + 2 * swag + 640) << "a player note moves half the screen";
    // With middle scroll an opponent note moves by 310, and one in the right two lanes, 2 and 3,
    // by a further half screen and 25, which leaves the middle to the player. Lane 1 below gets
    // the 310 alone, and the player's note gets only its usual 640.
    EXPECT_DOUBLE_EQ(play->unspawnNotes[0]->x, middleX + 2 * swag + 310 + 640 + 25);
    EXPECT_DOUBLE_EQ(play->unspawnNotes[1]->x, middleX + swag + 310);
    EXPECT_DOUBLE_EQ(play->unspawnNotes[2]->x, middleX + 2 * swag + 640);
}

TEST_F(PlaySetupChartTest, NotesAreSortedAndBrokenEntriesLeftOut) {
    generate(R"({"song":"Test","bpm":100,"speed":1,"needsVoices":false,"notes":[
        {"mustHitSection":true,"sectionNotes":[[900,0,0],[300,1,0],[-1,2,0],[500,-1,0],["x",0,0],[700,"a",0],[400,2,-50],5]},
        "not a section",
        {"mustHitSection":true,"sectionNotes":[[100,3,0]]}]})");
    // Five notes remain of the nine entries in the two real sections. A time of -1 is accepted,
    // and the bare 5 and the text in place of a section are passed over without stopping what
    // follows.
    EXPECT_EQ(times(), (std::vector<double>{-1, 100, 300, 400, 900}));
    EXPECT_EQ(play->unspawnNotes[3]->sustainLength, 0) << "a negative hold holds nothing";
    EXPECT_TRUE(dir.traced({"[500,-1,0]", "left out"})) << "a negative lane is refused";
    EXPECT_TRUE(dir.traced({"[x,0,0]", "left out"}));
    EXPECT_TRUE(dir.traced({"[700,a,0]", "left out"}));

    const auto note = [](double t) { return std::make_shared<Note>(t, 0); };
    EXPECT_EQ(play->sortByShit(note(1), note(2)), -1);
    EXPECT_EQ(play->sortByShit(note(2), note(1)), 1);
    EXPECT_EQ(play->sortByShit(note(2), note(2)), 0);
    // Both < and > are false for NaN, so a plain comparison would call it equal to every number
    // while those numbers differ among themselves, and a sort cannot rely on such an order.
    EXPECT_EQ(play->sortByShit(note(NAN), note(2)), 1) << "a NaN time sorts last, the order stays total";
    EXPECT_EQ(play->sortByShit(note(NAN), note(NAN)), 0);
}

// Speed and tempo fall back separately: a bad tempo leaves a speed of 2 as it is. Where both fall
// back, only one of the two log lines is checked.
TEST_F(PlaySetupChartTest, SpeedAndTempoFallBackWhenNotPositive) {
    struct Case {
        const char* speedAndBpm;
        double speed, bpm;
        const char* trace;  // nullptr: none
    };
    const char* speedTrace = "is not above 0 and at most 100; speed 1 is used";
    const char* tempoTrace = "is not from 1 to 1000 BPM; 100 BPM is used";
    const Case cases[] = {
        {R"("speed":2.2,"bpm":150)", 2.2, 150, nullptr},
        {R"("bpm":150)", 1, 150, speedTrace},
        {R"("speed":0,"bpm":0)", 1, 100, tempoTrace},
        {R"("speed":-3,"bpm":-60)", 1, 100, speedTrace},
        {R"("speed":0.001,"bpm":"fast")", 1, 100, tempoTrace},
        {R"("speed":2,"bpm":1e308)", 2, 100, tempoTrace},
        {R"("speed":2,"bpm":1000)", 2, 1000, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speedAndBpm);
        // Without this, a line logged by an earlier case would satisfy or fail the check of a
        // later one.
        dir.traces.clear();
        generate(std::string(R"({"song":"Test","needsVoices":false,"notes":[],)") + c.speedAndBpm + "}");
        EXPECT_DOUBLE_EQ(play->songSpeed, c.speed);
        EXPECT_DOUBLE_EQ(Conductor::bpm, c.bpm);
        if (c.trace) EXPECT_TRUE(dir.traced({c.trace}));
        else EXPECT_FALSE(dir.traced({"is not"}));
        play->destroy();
    }
    // The setting is read during generation: 2 * 1.5 = 3.
    ClientPrefs::gameplaySettings->set("scrollspeed", rt::Dynamic(1.5));
    generate(R"({"song":"Test","bpm":100,"speed":2,"needsVoices":false,"notes":[]})");
    EXPECT_DOUBLE_EQ(play->songSpeed, 3) << "the setting multiplies the chart's speed";
}

TEST_F(PlaySetupChartTest, EventsFireEarlyAndInTimeOrder) {
    // The file must exist before the song is generated. It is found under the song's name in lower
    // case, "Test" giving the folder test.
    dir.write("assets/data/test/events.json",
              R"({"song":{"notes":[],"events":[[8000,[["From File","a","b"]]]]}})");
    generate(R"({"song":"Test","bpm":100,"speed":1,"needsVoices":false,"notes":[],"events":[
        [5000,[["Kill Henchmen","",""],["Other",1,null]]],[2000,[]],[1000,[["Early","x","y"]]],["late",[["Broken","",""]]]]})");
    // One event from the entry at 1000, two from the entry at 5000 and one from the file. The
    // entry at 2000 has an empty list and adds nothing, and "late" is no time.
    ASSERT_EQ(play->eventNotes.size(), 4u);
    const auto& e = play->eventNotes;
    EXPECT_EQ(e[0].event, "Early");
    EXPECT_DOUBLE_EQ(e[0].strumTime, 1000);
    EXPECT_EQ(e[1].event, "Kill Henchmen");
    // The early start belongs to the kind of event, not to the entry: 5000 - 280 = 4720, while
    // "Other" from the same entry is not moved ahead of it.
    EXPECT_DOUBLE_EQ(e[1].strumTime, 4720) << "280 ms early";
    EXPECT_EQ(e[2].event, "Other");
    // Values are kept as text, so the number 1 becomes "1" and null becomes the empty text.
    EXPECT_EQ(e[2].value1, "1");
    EXPECT_EQ(e[2].value2, "");
    EXPECT_EQ(e[3].event, "From File");
    EXPECT_TRUE(play->eventPushedMap->exists("Kill Henchmen"));
    EXPECT_TRUE(play->eventPushedMap->exists("From File"));
    EXPECT_TRUE(dir.traced({"late", "left out"}));

    // By name an event note is its four-element array.
    const rt::Dynamic byName = rt::Dynamic(std::static_pointer_cast<rt::Object>(play)).field("eventNotes");
    ASSERT_TRUE(byName.isArray());
    EXPECT_EQ((*byName.asArray())[0].toString(), "[1000,Early,x,y]");
}

TEST_F(PlaySetupChartTest, ANoteOffsetMovesEvents) {
    ClientPrefs::noteOffset = 30;
    generate(R"({"song":"Test","bpm":100,"speed":1,"needsVoices":false,"notes":[],"events":[
        [5000,[["Kill Henchmen","",""]]],[200,[["Plain","",""]]]]})");
    ASSERT_EQ(play->eventNotes.size(), 2u);
    // The offset is added to the event's time, 200 + 30 = 230. The early start still applies on
    // top of it: 5000 + 30 - 280 = 4750.
    EXPECT_DOUBLE_EQ(play->eventNotes[0].strumTime, 230);
    EXPECT_DOUBLE_EQ(play->eventNotes[1].strumTime, 4750);
}

// A chart of 5,000 events with no usable time, each holding 1 KB of text: the first ten are named,
// each cut to a line's worth, and the rest counted in one line, so the log stays small.
TEST_F(PlaySetupChartTest, ManyUnusableEventsAreNamedTenThenCounted) {
    const std::string filler(1024, 'x');
    std::string events;
    for (int i = 0; i < 5000; ++i)
        events += std::string(i ? "," : "") + "[\"t" + std::to_string(i) + "\",[[\"Play Animation\",\"" + filler + "\",\"\"]]]";
    // The usable event comes last, so it is kept only if the refused ones before it do not end the
    // reading.
    generate(R"({"song":"Test","bpm":100,"speed":1,"needsVoices":false,"notes":[],"events":[)" + events +
             R"(,[1000,[["Fine","",""]]]]})");
    ASSERT_EQ(play->eventNotes.size(), 1u) << "the usable event is kept";
    std::size_t named = 0, bytes = 0;
    for (const std::string& line : dir.traces) {
        // Every line of the log counts toward the total, not just those naming an event.
        bytes += line.size();
        if (line.find("has no usable time or list") != std::string::npos) {
            ++named;
            EXPECT_LT(line.size(), 400u) << "cut to a line's worth";
        }
    }
    EXPECT_EQ(named, 10u);
    EXPECT_TRUE(dir.traced({"the chart \"Test\" (read from no file): 4990 more \"events\" have no usable time or list"}));
    EXPECT_LT(bytes, 16u * 1024) << "not 5 MB of log";
}

TEST_F(PlaySetupChartTest, TheSpeedSetterRescalesHeldPiecesButNotTheirEnds) {
    // The play is built by hand here because the setter has to run once before any note exists.
    // The 300 ms hold is two steps at 100 BPM, so the list is the head, two middle pieces and the
    // end.
    PlayState::SONG = rt::json::parse(R"({"song":"Test","bpm":100,"speed":1,"needsVoices":false,"notes":[
        {"mustHitSection":true,"sectionNotes":[[1000,0,300]]}]})");
    play = std::make_shared<PlayState>();
    PlayState::instance = play.get();
    play->set_songSpeed(2);
    EXPECT_DOUBLE_EQ(play->songSpeed, 2) << "before the notes exist it only stores";
    play->generateSong("Test");
    ASSERT_DOUBLE_EQ(play->songSpeed, 1) << "the chart's speed";
    ASSERT_EQ(play->unspawnNotes.size(), 4u);
    std::vector<double> before;
    // Taken at speed 1, so the factor expected later is simply the new speed.
    for (const auto& n : play->unspawnNotes) before.push_back(n->scale->y);

    const rt::Dynamic self(std::static_pointer_cast<rt::Object>(play));
    self.setField("songSpeed", rt::Dynamic(3.0));  // a write by name runs the setter
    EXPECT_DOUBLE_EQ(play->songSpeed, 3);
    EXPECT_DOUBLE_EQ(play->unspawnNotes[0]->scale->y, before[0]) << "the head keeps its scale";
    // The setter multiplies a middle piece's scale by the new speed over the old one, 3 / 1 here.
    EXPECT_DOUBLE_EQ(play->unspawnNotes[1]->scale->y, before[1] * 3);
    EXPECT_DOUBLE_EQ(play->unspawnNotes[2]->scale->y, before[2] * 3);
    EXPECT_DOUBLE_EQ(play->unspawnNotes[3]->scale->y, before[3]) << "the trail's end keeps its scale";

    // The raw write goes past the setter, so the speed reads 6 while the pieces keep the scale
    // they had at 3.
    rt::setFieldRaw(self, "songSpeed", rt::Dynamic(6.0));
    EXPECT_DOUBLE_EQ(play->songSpeed, 6);
    EXPECT_DOUBLE_EQ(play->unspawnNotes[1]->scale->y, before[1] * 3) << "a plain write only stores";

    // From 0 the ratio of new to old speed would be 3 / 0, and an infinite or NaN scale would stay
    // with the piece.
    play->set_songSpeed(0);
    play->set_songSpeed(3);
    EXPECT_TRUE(std::isfinite(play->unspawnNotes[1]->scale->y)) << "from a speed of 0 there is nothing to scale by";
}

TEST_F(PlaySetupChartTest, AHostileHoldIsCut) {
    generate(R"({"song":"Test","bpm":600,"speed":1,"needsVoices":false,"notes":[
        {"mustHitSection":true,"sectionNotes":[[0,0,1e12]]}]})");
    // At 600 BPM a step is 25 ms, so the hold asks for 4e10 steps. It is cut to 4096, which gives
    // the head, 4096 pieces and the closing one.
    EXPECT_EQ(play->unspawnNotes.size(), 1u + 4096u + 1u);
    EXPECT_TRUE(dir.traced({"it is cut there"}));
}

}  // namespace

// A chart handed over past the bound (the chart editor's, grown by hand) plays its first notes
// and pieces up to the bound, and the chart itself keeps every note: back in the editor none is gone.
TEST_F(PlaySetupChartTest, AChartPastTheBoundIsPlayedCutAndKeptWhole) {
    // The holds are all 0, so each entry makes exactly one note and the count of entries can be
    // compared with the bound directly.
    const int64_t entries = Song::kMaxNotesAndPieces + 500;
    std::string sections;
    for (int64_t s = 0; s < 2; ++s) {
        std::string list;
        // Even times go to the first section and odd ones to the second, so the two sections
        // overlap through the whole song.
        for (int64_t i = s; i < entries; i += 2) list += (list.empty() ? "[" : ",[") + std::to_string(i) + ",1,0]";
        sections += std::string(s ? "," : "") + R"({"mustHitSection":true,"sectionNotes":[)" + list + "]}";
    }
    generate(R"({"song":"Test","bpm":100,"speed":1,"needsVoices":false,"notes":[)" + sections + "]}");
    EXPECT_EQ(play->unspawnNotes.size(), static_cast<std::size_t>(Song::kMaxNotesAndPieces));
    EXPECT_TRUE(dir.traced({"notes and hold pieces, more than 30000; its notes past that are left out"}));
    int64_t kept = 0;
    // This counts the entries in the static chart itself after generation, so a cut made in place
    // would show here as 500 missing.
    for (const rt::Dynamic& section : *PlayState::SONG.field("notes").asArray())
        kept += static_cast<int64_t>(section.field("sectionNotes").asArray()->size());
    EXPECT_EQ(kept, entries) << "the chart played is not changed";
}
