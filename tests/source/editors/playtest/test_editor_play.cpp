// The chart play-test on the driven clock with drawing off: which chart entries become notes from
// the start time, the lead-in, presses judged into hits and misses, the opponent's notes, the
// score line, unusable chart speeds and tempos, note-type scripts and the way back to the editor.
#include "tests/source/editors/playtest/EditorPlayFixture.h"
#include "tests/support/TraceCount.h"

#include "engine/text/PxText.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "llua/ScriptBudget.h"
#include "platform/media/AudioDevice.h"
#include "tests/support/DrivenClock.h"
#include "tests/support/OggWriter.h"
#include "source/input/ClientPrefs.h"
#include "source/play/NoteLanes.h"
#include "source/play/PlaySongLoop.h"
#include "source/content/Song.h"
#include "runtime/Num.h"

#include <algorithm>
#include <cmath>

namespace {

using editortest::chart;
using editortest::entry;
using editortest::section;

struct EditorPlayStateTest : editortest::EditorPlayTest {};

TEST_F(EditorPlayStateTest, NotesComeFromTheStartTimeOnAndTheOtherSideForLanesFourToSeven) {
    // The entries each try one rule: 1000 and 1999.5 fall before the start, 2000 is on it, and the
    // one at 2500 is late enough but has lane -1. The second section belongs to the opponent, so
    // there lanes 0-3 are his and 4-7 the player's.
    auto ps = play(chart({section({entry(1000, 0), entry(1999.5, 1), entry(2000, 2), entry(2500, -1)}),
                          section({entry(3000, 5), entry(3500, 1, 100), entry(4000, 3, 125)}, false)}),
                   2000);
    ASSERT_TRUE(ps);
    EXPECT_EQ(EditorPlayState::current(), ps);
    EXPECT_TRUE(ps->generatedMusic);
    EXPECT_FALSE(ps->noteTypeMap) << "emptied and dropped once the scripts ran";
    // Before the first frame nothing has spawned yet: everything is still waiting.
    std::vector<std::shared_ptr<Note>> all = ps->unspawnNotes;
    if (ps->notes) ps->notes->forEach([&](const std::shared_ptr<Note>& n) { all.push_back(n); });
    EXPECT_EQ(count(all, 1000), 0) << "before the start time";
    EXPECT_EQ(count(all, 1999.5), 0) << "half a millisecond before the start time";
    EXPECT_EQ(count(all, 2000), 1) << "exactly at the start time";
    EXPECT_EQ(count(all, 2500), 0) << "lane -1 is an old chart's event";
    // 3500 with a hold under one step: no pieces; 4000 with exactly one step (125 ms): two.
    int pieces3500 = 0, pieces4000 = 0;
    for (const auto& n : all) {
        if (!n->isSustainNote) continue;
        (n->strumTime < 4000 ? pieces3500 : pieces4000)++;
        EXPECT_TRUE(std::isfinite(n->strumTime));
    }
    EXPECT_EQ(pieces3500, 0);
    // A hold is cut into whole steps, and one or more steps give one piece extra: floor(125 / 125)
    // = 1 makes 1 + 1 = 2, while floor(100 / 125) = 0 makes none.
    EXPECT_EQ(pieces4000, 2);
    for (const auto& n : all) {
        if (n->strumTime == 3000) {
            EXPECT_TRUE(n->mustPress) << "lane 5 of an opponent section is the player's lane 1";
            EXPECT_EQ(n->noteData, 1);
        }
        if (n->strumTime == 2000) EXPECT_TRUE(n->mustPress);
        if (n->strumTime == 3500) EXPECT_FALSE(n->mustPress);
    }
    // The list is in time order.
    for (std::size_t i = 1; i < ps->unspawnNotes.size(); ++i)
        EXPECT_LE(ps->unspawnNotes[i - 1]->strumTime, ps->unspawnNotes[i]->strumTime);
}

TEST_F(EditorPlayStateTest, TheLeadInRunsOneBeatUpToTheStartThenNotesSpawnWithinTheirWindow) {
    auto ps = play(chart({section({entry(4000, 0), entry(5600, 1)})}), 4000);
    ASSERT_TRUE(ps);
    // 60000 / 120 = 500 ms, so the clock begins at 4000 - 500 = 3500, and one frame of at most 17
    // ms keeps it within the bounds below.
    EXPECT_DOUBLE_EQ(ps->startOffset, 500) << "one beat at 120 BPM";
    EXPECT_TRUE(ps->startingSong);
    frame(17);
    EXPECT_TRUE(ps->startingSong);
    EXPECT_GT(Conductor::songPosition, 4000 - 500) << "the clock starts one beat early";
    EXPECT_LE(Conductor::songPosition, 4000 - 500 + 17);
    ASSERT_TRUE(ps->notes);
    // At about 3517 the first note is 483 ms ahead and the second 2083 ms, past the 1500 ms
    // window.
    EXPECT_EQ(ps->notes->length, 1) << "4000 is within 1500 ms, 5600 is not";
    runTo(4001);
    EXPECT_FALSE(ps->startingSong) << "the song starts at the start time";
    runTo(4150);
    // At 4150 the note of 5600 is 1450 ms ahead and has spawned, while that of 4000, unhit and 150
    // ms late, is still in play.
    EXPECT_EQ(ps->notes->length, 2);
    EXPECT_TRUE(ps->unspawnNotes.empty());
}

TEST_F(EditorPlayStateTest, PressesHitTheEarliestNoteAndItsStackAndCountTowardTheScoreLine) {
    // Lane 0: two notes 0.5 ms apart are one stack; lane 1: two notes 5 ms apart are two.
    auto ps = play(chart({section({entry(1000, 0), entry(1000.5, 0), entry(1600, 1), entry(1605, 1)})}), 1000);
    ASSERT_TRUE(ps);
    runTo(1000);
    // Counted right before the press, because the checks below measure what the press adds: digits
    // join the state itself, ratings its comboGroup.
    const int32_t members = ps->length;
    const int32_t combos = ps->comboGroup->length;
    // The key is held over one frame and let go for the next, with a look in between: after a
    // whole tap the receptor would already be back to static.
    key(0, true);
    frame(17);
    EXPECT_EQ(playloop::animName(*ps->playerStrums->memberAt(0)), "confirm");
    key(0, false);
    frame(17);
    EXPECT_EQ(playloop::animName(*ps->playerStrums->memberAt(0)), "static") << "released";
    const auto lines = [&](const std::string& text) { return testsupport::timesTraced(dir.traces, text); };
    EXPECT_EQ(lines("test!"), 1) << "one line per judged press";
    EXPECT_EQ(lines("pushed note!"), 2) << "one per candidate";
    EXPECT_EQ(ps->songHits, 2);
    EXPECT_EQ(ps->combo, 2);
    EXPECT_EQ(ps->songMisses, 0);
    EXPECT_EQ(ps->comboGroup->length, combos + 2) << "a rating per hit";
    EXPECT_EQ(ps->length, members + 3) << "the first hit shows the digits 0 0 0; the second (combo 1) none";
    runTo(1600);
    tap(1);
    EXPECT_EQ(ps->songHits, 3) << "5 ms apart: one press hits only the earlier";
    int left = 0;
    ps->notes->forEachAlive([&](const std::shared_ptr<Note>& n) { left += n->strumTime == 1605; });
    EXPECT_EQ(left, 1);
    tap(1);
    EXPECT_EQ(ps->songHits, 4);
    EXPECT_EQ(ps->scoreTxt->get_text(), "Hits: 4 | Misses: 0");
}

// Two notes of one lane read from a chart file, a press on the first: under 1 ms apart both are
// hit (two ratings, the first hit's digits 0 0 0, combo 2); 1 ms apart or more only the earlier,
// and the next press the other. The chart is read note for note, as the chart editor reads it.
TEST_F(EditorPlayStateTest, OnePressHitsTheNotesOfAStackReadFromTheChartFile) {
    struct Case {
        double gap;
        int32_t hits;  // by the first press
    };
    for (const Case& c : {Case{0.5, 2}, Case{1, 1}, Case{5, 1}}) {
        SCOPED_TRACE(std::to_string(c.gap) + " ms apart");
        if (game) endGame();
        dir.traces.clear();
        // The song goes through a file and the loader instead of the chart helper, so a note
        // dropped while reading would show up in the size check below.
        dir.write("mods/data/brass-test/brass-test.json",
                  R"({"song":{"song":"Brass Test","bpm":120,"speed":1,"needsVoices":false,"notes":[)"
                  R"({"mustHitSection":true,"sectionNotes":[[1000,0,0],[)" + rt::floatToText(1000 + c.gap) + R"(,0,0]]}]}})");
        auto ps = play(Song::loadFromJson("brass-test", "brass-test"), 1000);
        ASSERT_TRUE(ps);
        ASSERT_EQ(ps->unspawnNotes.size(), 2u) << "both notes are read";
        runTo(1000);
        const int32_t members = ps->length, ratings = ps->comboGroup->length;
        tap(0);
        EXPECT_EQ(ps->songHits, c.hits);
        EXPECT_EQ(ps->combo, c.hits);
        EXPECT_EQ(ps->comboGroup->length - ratings, c.hits) << "a rating a hit";
        EXPECT_EQ(ps->length - members, 3) << "the first hit's digits 0 0 0; a hit at combo 1 shows none";
        EXPECT_EQ(ps->notes->length, 2 - c.hits);
        // At a gap of 0.5 the first press already took both, and another tap would be an empty
        // press, counted as a miss while ghost tapping is off.
        if (c.hits < 2) tap(0);
        EXPECT_EQ(ps->songHits, 2) << "the next press hits what the first left";
        frame(17);
        EXPECT_EQ(ps->scoreTxt->get_text(), "Hits: 2 | Misses: 0");
    }
}

// A stack past any real chart's: a press hits NoteLanes::kMaxStackHits of it, the next press
// the rest; the opponent's notes of one moment, by the hundred, are hit
// NoteLanes::kMaxJudgedPerFrame a frame, each once.
TEST_F(EditorPlayStateTest, WhatAPressAndAFrameJudgeIsBounded) {
    std::vector<rt::Dynamic> entries;
    // With limits of 32 and 128, as the traced lines name them, that makes 37 stacked notes and
    // 158 sung ones. The stack spans 36 * 0.01 = 0.36 ms, inside the 1 ms that joins notes; lane 6
    // of a player's section is the opponent's lane 2.
    const int32_t stack = NoteLanes::kMaxStackHits + 5, sung = NoteLanes::kMaxJudgedPerFrame + 30;
    for (int32_t i = 0; i < stack; ++i) entries.push_back(entry(1000 + i * 0.01, 0));
    for (int32_t i = 0; i < sung; ++i) entries.push_back(entry(1500, 6));
    auto ps = play(chart({section(entries)}), 1000);
    ASSERT_TRUE(ps);
    runTo(1000);
    tap(0);
    EXPECT_EQ(ps->songHits, NoteLanes::kMaxStackHits);
    tap(0);
    EXPECT_EQ(ps->songHits, stack);
    EXPECT_TRUE(dir.traced({"a press meets more than 32 notes stacked within 1 ms in lane 0"}));
    // Counts live opponent notes. The loop below steps until that number first changes, so it
    // stops right after the frame that judged some of them; the time limit of 2000 ends it if none
    // is hit.
    const auto opponentLeft = [&] {
        int32_t n = 0;
        ps->notes->forEachAlive([&](const std::shared_ptr<Note>& note) { n += !note->mustPress; });
        return n;
    };
    while (opponentLeft() == sung && Conductor::songPosition < 2000) frame(17);
    // 158 - 128 = 30 wait for the next frame.
    EXPECT_EQ(opponentLeft(), 30) << "one frame's worth hit";
    frame(17);
    EXPECT_EQ(opponentLeft(), 0) << "the others the next frame";
    EXPECT_TRUE(dir.traced({"more than 128 notes are due a hit or a miss in one frame"}));
    EXPECT_EQ(ps->songMisses, 0);
}

TEST_F(EditorPlayStateTest, MissesFromEmptyPressesAndFromNotesThatPassUnhit) {
    auto ps = play(chart({section({entry(1000, 0), entry(1800, 2), entry(1804, 2), entry(2400, 3, 0, rt::Dynamic("Hurt Note")),
                                   entry(3000, 1, 0, rt::Dynamic(0)), entry(3000, 1, 0, rt::Dynamic(0))})}),
                   1000);
    ASSERT_TRUE(ps);
    runTo(1000);
    tap(0);
    ASSERT_EQ(ps->combo, 1);
    // The note of lane 3 at 2400 has spawned by now but is well over a second away, too early for
    // this press to take it.
    tap(3);  // nothing to hit in lane 3, ghost tapping off
    EXPECT_EQ(ps->songMisses, 1);
    EXPECT_EQ(ps->combo, 0) << "an empty press resets the combo";

    ClientPrefs::ghostTapping = true;
    tap(3);
    EXPECT_EQ(ps->songMisses, 1) << "with ghost tapping an empty press is nothing";

    // 1800 and 1804 are one doubled note: passing unhit costs one miss.
    runTo(2300);
    EXPECT_EQ(ps->songMisses, 2);

    // A hurt note hit: the combo goes, no miss is counted.
    runTo(2400);
    tap(3);
    EXPECT_EQ(ps->songMisses, 2);
    EXPECT_EQ(ps->combo, 0);
    EXPECT_EQ(ps->songHits, 1);
    runTo(3700);
    // The two entries at 3000 share time and lane and carry a number as their type. Together they
    // cost one miss, after the empty press and the pair at 1800: 1 + 1 + 1 = 3.
    EXPECT_EQ(ps->songMisses, 3) << "the doubled note at 3000 passes unhit: one miss";
    frame(17);
    EXPECT_EQ(ps->scoreTxt->get_text(), "Hits: 1 | Misses: 3");
}

TEST_F(EditorPlayStateTest, TheOpponentsNotesHitThemselvesAndCountForNobody) {
    // In an opponent section lane 2 is the opponent's own and lane 6 the player's lane 2, so both
    // sides have a note at the same moment in the same lane.
    auto ps = play(chart({section({entry(1200, 2), entry(1200, 6)}, false)}), 1000);
    ASSERT_TRUE(ps);
    runTo(1300);
    EXPECT_EQ(ps->songHits, 0);
    // At 1300 the player's note is 100 ms late and not yet given up; it turns into the miss
    // checked at 1900.
    EXPECT_EQ(ps->songMisses, 0);
    int opponentLeft = 0;
    ps->notes->forEachAlive([&](const std::shared_ptr<Note>& n) { opponentLeft += !n->mustPress; });
    EXPECT_EQ(opponentLeft, 0) << "hit and gone once reached";
    EXPECT_EQ(playloop::animName(*ps->opponentStrums->memberAt(2)), "confirm");
    runTo(1900);
    EXPECT_EQ(ps->songMisses, 1) << "the player's own note of lane 2 passed unhit";
}

TEST_F(EditorPlayStateTest, ASpeedOrTempoThatIsNoPositiveNumberPlaysAsOneAndAHundred) {
    struct Case {
        rt::Dynamic bpm, speed;
    };
    // Zero, negative, not finite, and no number at all. Used as it stands, a tempo of 0 would make
    // a beat 60000 / 0 ms long, and a lead-in of one beat would not end.
    for (const Case& c : {Case{rt::Dynamic(0), rt::Dynamic(0.0)}, Case{rt::Dynamic(-60), rt::Dynamic(-2.0)},
                          Case{rt::Dynamic(NAN), rt::Dynamic(INFINITY)}, Case{rt::Dynamic("fast"), rt::Dynamic()}}) {
        SCOPED_TRACE(c.bpm.toString() + " / " + c.speed.toString());
        if (game) endGame();
        // Put to another value first: the case before leaves 100 behind, which would hide a
        // play-test that did not set the tempo itself.
        Conductor::changeBPM(120);
        auto ps = play(chart({section({entry(1000, 0, 500), entry(2700, 1)})}, c.bpm, c.speed), 1000);
        ASSERT_TRUE(ps);
        EXPECT_DOUBLE_EQ(ps->songSpeed(), 1);
        EXPECT_DOUBLE_EQ(ps->songBpm(), 100);
        EXPECT_DOUBLE_EQ(Conductor::bpm, 100);
        for (const auto& n : ps->unspawnNotes) EXPECT_TRUE(std::isfinite(n->strumTime));
        frame(17);
        // The lead-in is one beat of 600 ms, so the clock stands near 417. The 500 ms hold gives
        // floor(500 / 150) = 3 steps and so 3 + 1 = 4 pieces, all within the 1500 ms window; 2700
        // is still about 2283 ms ahead.
        EXPECT_EQ(ps->notes->length, 5) << "the head and four pieces (a step of 150 ms at 100 BPM) are due; 2700 is not";
        runTo(1000);
        EXPECT_FALSE(ps->startingSong) << "the lead-in ends";
        tap(0);
        EXPECT_EQ(ps->songHits, 1);
    }
}

TEST_F(EditorPlayStateTest, EscReturnsToTheEditorAlsoDuringTheLeadIn) {
    auto ps = play(chart({section({entry(3000, 0)})}), 3000);
    ASSERT_TRUE(ps);
    frame(17);
    ASSERT_TRUE(ps->startingSong);
    press(PxKey::ESCAPE);
    // The editor's screen is already made at the press, while the switch to it waits for the
    // closing fade.
    EXPECT_EQ(editorsMade, 1);
    seconds(1);
    EXPECT_EQ(PxG::get_state(), editor) << "after the closing fade the editor's screen runs";
    EXPECT_TRUE(EditorPlayState::current() == nullptr || EditorPlayState::current() != PxG::get_state());
}

TEST_F(EditorPlayStateTest, WithoutAnEditorToGoBackToThePlayTestStays) {
    EditorPlayState::editorScreen = [] { return PxStatePtr(); };
    auto ps = play(chart({section({entry(3000, 0)})}), 3000);
    ASSERT_TRUE(ps);
    press(PxKey::ESCAPE);
    // As long as the test before gives the closing fade, so a switch under way would show.
    seconds(1);
    EXPECT_EQ(PxG::get_state(), ps);
    EXPECT_TRUE(dir.traced({"Chart editor is not available"}));
}

TEST_F(EditorPlayStateTest, ANoteTypesScriptRunsOnceFromTheModsTreeAndOnlyFromThere) {
    // The file's name is the note type's name, space included. The first note moves from 1500 to
    // 1234 and so stays in front, and COMBO_X becomes 4 * 25 = 100, which shows that the receptors
    // exist when the script runs.
    dir.write("mods/custom_notetypes/Brass Spin.lua",
              "function onCreate()\n"
              "  setPropertyFromGroup('unspawnNotes', 0, 'strumTime', 1234)\n"
              "  setProperty('COMBO_X', getProperty('playerStrums.length') * 25)\n"
              "end\n");
    // Two decoys for the types Up and ../Up: one lies in a custom_notetypes folder outside mods,
    // the other where ../Up leads from mods/custom_notetypes. Either one running would move
    // COMBO_Y from its 340 to 1 or 2.
    dir.write("custom_notetypes/Up.lua", "function onCreate() setProperty('COMBO_Y', 1) end");
    dir.write("mods/Up.lua", "function onCreate() setProperty('COMBO_Y', 2) end");
    const std::size_t before = llua::ScriptBudget::memoryInUse();
    auto ps = play(chart({section({entry(1500, 0, 0, rt::Dynamic("Brass Spin")), entry(1600, 1, 0, rt::Dynamic("../Up")),
                                   entry(1700, 1, 0, rt::Dynamic("Up"))})}),
                   1000);
    ASSERT_TRUE(ps);
    // No frame has been driven since play, so the delayed stop has not come yet; the 0.25 s at the
    // end of the test reach past it.
    EXPECT_GT(llua::ScriptBudget::memoryInUse(), before) << "the script's state is open";

    EXPECT_TRUE(alerts.empty());
    EXPECT_DOUBLE_EQ(ps->COMBO_X, 100) << "the script read the four player receptors";
    ASSERT_FALSE(ps->unspawnNotes.empty());
    EXPECT_DOUBLE_EQ(ps->unspawnNotes.front()->strumTime, 1234) << "the script changed the first note";
    EXPECT_DOUBLE_EQ(ps->COMBO_Y, 340) << "a type naming a path outside its folder runs nothing";
    EXPECT_TRUE(dir.traced({"../Up", "is no file name"}));
    EXPECT_TRUE(dir.traced({"Lua file loaded succesfully:", "Brass Spin.lua"}));
    seconds(0.25);
    EXPECT_EQ(llua::ScriptBudget::memoryInUse(), before) << "stopped a tenth of a second later";
}

TEST_F(EditorPlayStateTest, ANoteWithoutATypeIsThePlainTypeForScriptsAndTheTypeScripts) {
    // The plain type's script is the one named by the empty type.
    dir.write("mods/custom_notetypes/.lua", "function onCreate() setProperty('COMBO_Y', 77) end");
    const auto raw = [](std::vector<rt::Dynamic> elements) { return rt::Dynamic(rt::makeArray(std::move(elements))); };
    struct Case { rt::Dynamic note; const char* seen; };
    // Times rise from case to case, because the reader looks notes up by their index in a list
    // kept in time order: case i is then note i.
    const std::vector<Case> cases = {
        {raw({1500, 0, 0}), "[]"},                      // no fourth element
        {raw({1600, 1}), "[]"},                         // no sustain either
        {raw({1700, 2, 0, rt::Dynamic()}), "[]"},       // a null type
        {raw({1800, 3, 0, 1}), "[Alt Animation]"},      // an old chart's number
        {raw({1900, 0, 0, 9}), "nil"},                  // a number past the list
        {raw({2000, 1, 0, "Brass"}), "[Brass]"},
    };
    std::vector<rt::Dynamic> notes;
    std::string expect;
    for (const auto& c : cases) {
        notes.push_back(c.note);
        // The reader ends each answer with a comma and puts brackets round text, so an empty type,
        // [], differs from nil.
        expect += std::string(c.seen) + ",";
    }
    auto ps = play(chart({section(notes)}), 1000);
    ASSERT_TRUE(ps);
    ASSERT_EQ(ps->unspawnNotes.size(), cases.size());
    EXPECT_DOUBLE_EQ(ps->COMBO_Y, 77) << "the plain type is among the chart's types, so its script ran";
    dir.write("mods/reader.lua", R"(
        function types(n)
            local s = ''
            for i = 0, n - 1 do
                local t = getPropertyFromGroup('unspawnNotes', i, 'noteType')
                s = s .. (t == nil and 'nil' or '[' .. t .. ']') .. ','
            end
            return s
        end
    )");
    // Loaded before a frame is driven, while the six notes still wait in unspawnNotes under the
    // indexes 0 to 5.
    auto reader = std::make_shared<EditorLua>("mods/reader.lua");
    EXPECT_EQ(reader->call("types", {rt::Dynamic(static_cast<int>(cases.size()))}).toString(), expect);
}

}  // namespace

namespace {

// With an instrumental, on the manual clock the audio device mixes on.
struct EditorPlayMusicTest : editortest::EditorPlayTest {
    testsupport::DrivenClock clock;
    void SetUp() override {
        EditorPlayTest::SetUp();
        // The tone has to last past the note at 1500 and still end within the hundred steps the
        // test waits for its end.
        testsupport::OggOptions o;
        o.quality = 0.0f;
        const auto ogg = testsupport::encodeOgg(testsupport::sineWave(220.0, 2.0, 44100, 1, 0.05f), o);
        dir.mkdir("mods/songs/brass-test");
        ASSERT_TRUE(testsupport::writeBytes(dir.root() + "/mods/songs/brass-test/Inst.ogg", ogg));
    }
    // The order matters: the clock moves, the device mixes up to it, and then the frame reads the
    // music's new position. With the frame first, the game would judge by the position of the step
    // before.
    void step(int32_t ms) {
        clock.advance(ms);
        platform::AudioDevice::update();
        frame(ms);
    }
};

TEST_F(EditorPlayMusicTest, TheMusicPlaysFromTheStartTimeHitsAreJudgedOnItAndItsEndReturnsToTheEditor) {
    auto ps = play(chart({section({entry(1500, 0)})}), 1000);
    ASSERT_TRUE(ps);
    const PxSoundPtr music = PxG::sound ? PxG::sound->music : nullptr;
    ASSERT_TRUE(music);
    EXPECT_FALSE(music->get_playing()) << "loaded and paused through the lead-in";
    // The lead-in is 500 ms, about 30 steps of 17; the bound of 100 stops the wait if it does not
    // end, and the assertion below reports it.
    for (int i = 0; i < 100 && ps->startingSong; ++i) step(17);
    ASSERT_FALSE(ps->startingSong);
    ASSERT_TRUE(music->get_playing());
    EXPECT_NEAR(music->get_time(), 1000, 60) << "from the start time";
    while (music->get_time() < 1495) step(17);
    // The loop above stops at 1495 or up to about a step later, close to the note of 1500, so the
    // press lands on it by the music's time.
    key(0, true);
    step(17);
    key(0, false);
    EXPECT_EQ(ps->songHits, 1);
    EXPECT_EQ(editorsMade, 0);
    for (int i = 0; i < 100 && editorsMade == 0; ++i) step(17);
    EXPECT_EQ(editorsMade, 1) << "the instrumental ended";
    // 60 steps of 17 ms, about one second, for the closing fade.
    for (int i = 0; i < 60 && PxG::get_state() != editor; ++i) step(17);
    EXPECT_TRUE(PxG::get_state() == editor) << (PxG::get_state() == ps ? "still the play-test" : "another screen")
                                            << " editors " << editorsMade;
}

}  // namespace
