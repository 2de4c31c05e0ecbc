// The player's keys during a song: which note a press hits and how it is judged, the key's own
// time against the song, ghost tapping, stacked notes, held notes and what hits and misses do to
// health, combo and score.
#include "tests/source/play/SongLoopFixture.h"

#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/PxSprite.h"
#include "source/play/NoteLanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct PlayInputTest : songloop::SongLoopTest {
    std::string receptorAnim(int32_t lane) const {
        const auto& a = play->playerStrums->memberAt(lane)->animation->get_curAnim();
        return a && a->name ? *a->name : "(none)";
    }
    // A press and release of a lane with the keyboard's frame in between, as a tap is.
    void tap(int32_t lane, double age = 0) {
        key(lane, true, age);
        key(lane, false);
        keys->update();
    }
};

TEST_F(PlayInputTest, APressIsJudgedByHowFarFromItsNoteItCame) {
    struct Case {
        double late;  // ms the press comes after the note
        int32_t ratingOffset;
        const char* judged;  // "" when the press hits nothing
    };
    const Case cases[] = {
        {0, 0, "sick"},   {45, 0, "sick"},  {-45, 0, "sick"}, {45.5, 0, "good"}, {-80, 0, "good"},
        {90, 0, "good"},  {100, 0, "bad"},  {135, 0, "bad"},  {136, 0, "shit"},  {160, 0, "shit"},
        {50, 10, "sick"}, {-50, 10, "good"}, {170, 0, ""},    {-170, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.late) + " ms late, offset " + std::to_string(c.ratingOffset));
        ClientPrefs::ratingOffset = c.ratingOffset;
        ClientPrefs::ghostTapping = false;
        const int32_t before[4] = {play->sicks, play->goods, play->bads, play->shits};
        const int32_t score = play->songScore, misses = play->songMisses;
        auto note = addNote(1000, 0);
        Conductor::songPosition = 1000 + c.late;
        tap(0);
        const int32_t after[4] = {play->sicks, play->goods, play->bads, play->shits};
        const char* names[4] = {"sick", "good", "bad", "shit"};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(after[i] - before[i], std::string(names[i]) == c.judged ? 1 : 0) << names[i];
        if (*c.judged) {
            EXPECT_TRUE(note->wasGoodHit);
            EXPECT_EQ(play->songScore - score, 350) << "every judgement scores alike";
            EXPECT_EQ(play->notes->members->size(), 0u) << "a hit note leaves the group";
        } else {
            EXPECT_FALSE(note->wasGoodHit);
            EXPECT_EQ(play->songMisses - misses, 1) << "outside the window the press is a press miss";
            play->KillNotes();
        }
        EXPECT_EQ(Conductor::songPosition, 1000 + c.late) << "the frame's song position comes back";
    }
}

TEST_F(PlayInputTest, AKeyIsJudgedAtTheMomentItWentDownNotAtTheFrame) {
    ClientPrefs::ghostTapping = false;
    startMusic(5);
    auto early = addNote(1000, 0);
    // The last frame ran at 800 ms: the note was not yet hittable by the frame's own flags.
    while (PxG::sound->music->get_time() < 800) frame(10);
    EXPECT_FALSE(early->canBeHit);
    const double framePosition = Conductor::songPosition;
    clock.advance(1000 - PxG::sound->music->get_time());  // the key goes down on the note, between two frames
    key(0, true);
    EXPECT_TRUE(early->wasGoodHit) << "hittable at the key's own time";
    EXPECT_EQ(play->sicks, 1);
    EXPECT_EQ(play->songMisses, 0);
    EXPECT_EQ(Conductor::songPosition, framePosition);
    key(0, false);
    keys->update();

    // A key that waited 60 ms in the event queue is judged where it went down, not on delivery.
    auto late = addNote(2000, 1);
    while (PxG::sound->music->get_time() < 1990) frame(10);
    clock.advance(10 + 60);
    key(1, true, 60);
    EXPECT_TRUE(late->wasGoodHit);
    EXPECT_EQ(play->sicks, 2) << "60 ms after delivery would be a good";
    EXPECT_EQ(play->goods, 0);
}

TEST_F(PlayInputTest, GhostTappingDecidesWhatAPressOfAnEmptyLaneCosts) {
    struct Case {
        bool ghost;
        bool otherLaneHasNote;
        double health;
        int32_t misses, combo, score;
    };
    const Case cases[] = {
        {false, false, 0.95, 1, 0, -10},
        {false, true, 0.95, 1, 0, -10},
        {true, false, 1.0, 0, 7, 0},
        {true, true, 0.95, 0, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ghost ? "ghost tapping" : "no ghost tapping") +
                     (c.otherLaneHasNote ? ", a note in another lane" : ", no note anywhere"));
        TearDown();
        SetUp();
        ClientPrefs::ghostTapping = c.ghost;
        play->combo = 7;
        if (c.otherLaneHasNote) addNote(1000, 2);
        Conductor::songPosition = 1000;
        key(0, true);
        EXPECT_NEAR(play->health, c.health, 1e-9);
        EXPECT_EQ(play->songMisses, c.misses);
        EXPECT_EQ(play->combo, c.combo);
        EXPECT_EQ(play->songScore, c.score);
        EXPECT_EQ(receptorAnim(0), "pressed");
        EXPECT_TRUE(play->keysPressed[0]);
        key(0, false);
        EXPECT_EQ(receptorAnim(0), "static");
    }
}

TEST_F(PlayInputTest, OnePressHitsNotesStackedUnderAMillisecondAndNoMore) {
    ClientPrefs::ghostTapping = false;
    addNote(1000, 0);
    addNote(1000.5, 0);
    addNote(1001.2, 0);  // 1 ms or more from the first: left for the next press
    Conductor::songPosition = 1000;
    tap(0);
    EXPECT_EQ(play->combo, 2);
    EXPECT_EQ(play->sicks, 2);
    ASSERT_EQ(play->notes->length, 1);
    EXPECT_DOUBLE_EQ(play->notes->memberAt(0)->strumTime, 1001.2);
    tap(0);
    EXPECT_EQ(play->combo, 3);
    EXPECT_EQ(play->notes->length, 0);
}

// A stack of one lane past any real chart's: a press hits NoteLanes::kMaxStackHits of it (each
// judged, scored and sent to the scripts), the others stay for the next press, and the line
// naming the chart comes once.
TEST_F(PlayInputTest, APressHitsABoundedPartOfAHugeStackAndTheNextPressTheRest) {
    ClientPrefs::ghostTapping = false;
    const int32_t stack = NoteLanes::kMaxStackHits + 8;
    for (int32_t i = 0; i < stack; ++i) addNote(1000 + i * 0.01, 0);
    Conductor::songPosition = 1000;
    tap(0);
    EXPECT_EQ(play->combo, NoteLanes::kMaxStackHits);
    EXPECT_EQ(play->sicks, NoteLanes::kMaxStackHits);
    EXPECT_EQ(play->songScore, 350 * NoteLanes::kMaxStackHits);
    EXPECT_EQ(play->notes->length, 8);
    play->notes->forEach([](const NotePtr& n) { EXPECT_FALSE(n->wasGoodHit); });
    EXPECT_TRUE(traced("a press meets more than 32 notes stacked within 1 ms in lane 0; it hits 32 of them, the others "
                       "stay for the next presses"));
    tap(0);
    EXPECT_EQ(play->combo, stack);
    EXPECT_EQ(play->notes->length, 0);
    EXPECT_EQ(play->songMisses, 0);
    EXPECT_EQ(std::count_if(traces.begin(), traces.end(),
                            [](const std::string& t) { return t.find("a press meets more than") != std::string::npos; }),
              1) << "said once a song";
}

// Notes hit together by the hundred: every one is judged, but the rating pictures, combo digits
// and splashes in the air stay within their bounds, and once the first have faded the next hits
// take them again rather than adding more.
TEST_F(PlayInputTest, ThePicturesOfNotesHitTogetherStayBounded) {
    play->add(play->grpNoteSplashes);
    const auto shown = [&] {
        int32_t n = 0;
        for (const auto& m : *play->members) {
            if (m == std::static_pointer_cast<PxBasic>(play->strumLineNotes)) break;
            n += std::dynamic_pointer_cast<PxSprite>(m) && m->exists;
        }
        return n;
    };
    const auto pressAll = [&](double at) {
        Conductor::songPosition = at;
        for (int32_t lane = 0; lane < 4; ++lane) tap(lane);
    };
    play->combo = 100;  // three digits a hit
    for (int32_t lane = 0; lane < 4; ++lane)
        for (int32_t i = 0; i < 2 * NoteLanes::kMaxStackHits; ++i) addNote(1000, lane);
    pressAll(1000);
    pressAll(1000);
    EXPECT_EQ(play->sicks, 8 * NoteLanes::kMaxStackHits) << "every note is judged";
    EXPECT_EQ(shown(), static_cast<int32_t>(PlayState::kMaxPopUps)) << "a picture and three digits a hit, at most";
    EXPECT_LE(play->grpNoteSplashes->length, NoteLanes::kMaxSplashes);
    const int32_t members = play->length;
    for (int i = 0; i < 200; ++i) frame(10);  // the pictures fade out
    EXPECT_EQ(shown(), 0);
    for (int32_t lane = 0; lane < 4; ++lane)
        for (int32_t i = 0; i < 2 * NoteLanes::kMaxStackHits; ++i) addNote(4000, lane);
    pressAll(4000);
    pressAll(4000);
    EXPECT_EQ(shown(), static_cast<int32_t>(PlayState::kMaxPopUps));
    EXPECT_EQ(play->length, members) << "faded pictures serve the next hits";
    EXPECT_LE(play->grpNoteSplashes->length, NoteLanes::kMaxSplashes);
}

// What one frame judges is bounded: the opponent's notes of one moment, by the hundred, are hit
// NoteLanes::kMaxJudgedPerFrame a frame, each once, the others waiting as they are; and a
// player's stack of hundreds that passes unhit still costs one miss, its twins taken in the
// same frame.
TEST_F(PlayInputTest, AFrameJudgesABoundedNumberOfNotesAndTheOthersWait) {
    const int32_t many = 2 * NoteLanes::kMaxJudgedPerFrame + 44;
    std::vector<NotePtr> sung;
    for (int32_t i = 0; i < many; ++i) sung.push_back(addNote(1000, 2, false));
    Conductor::songPosition = 995;
    frame(10);  // the notes see that their moment has come
    std::vector<int32_t> hitPerFrame;
    for (int i = 0; i < 5; ++i) {
        const int32_t left = play->notes->length;
        frame(10);
        hitPerFrame.push_back(left - play->notes->length);
    }
    const std::vector<int32_t> want{NoteLanes::kMaxJudgedPerFrame, NoteLanes::kMaxJudgedPerFrame, 44, 0, 0};
    EXPECT_EQ(hitPerFrame, want);
    for (const NotePtr& n : sung) EXPECT_TRUE(n->hitByOpponent);
    EXPECT_TRUE(traced("more than 128 notes are due a hit or a miss in one frame; the others wait for the next frames"));

    for (int32_t i = 0; i < many; ++i) addNote(2000 + i * 0.001, 1);
    while (play->notes->length > 0 && Conductor::songPosition < 4000) frame(10);
    EXPECT_EQ(play->songMisses, 1) << "a stack is one doubled note: its twins go with its miss";
    EXPECT_EQ(play->notes->length, 0);
}

TEST_F(PlayInputTest, HeldNotesAreHitPieceByPieceWhileTheLaneIsHeld) {
    ClientPrefs::ghostTapping = false;
    // A head at 500 ms and a trail of six pieces, one a step (125 ms) apart.
    auto head = addNote(500, 0);
    std::vector<NotePtr> trail;
    NotePtr prev = head;
    for (int i = 1; i <= 6; ++i) trail.push_back(prev = addNote(500 + 125 * i, 0, true, prev, true));
    Conductor::songPosition = 480;
    key(0, true);
    ASSERT_TRUE(head->wasGoodHit);
    const double afterHead = play->health;
    EXPECT_EQ(play->combo, 1);
    // Held over the first three pieces, then let go.
    while (Conductor::songPosition < 500 + 125 * 3 + 20) frame(10);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(trail[i]->wasGoodHit) << "piece " << i;
    EXPECT_FALSE(trail[3]->wasGoodHit);
    EXPECT_NEAR(play->health, afterHead + 3 * trail[0]->hitHealth, 1e-9) << "each held piece adds its health";
    EXPECT_EQ(play->combo, 1) << "held pieces add no combo";
    EXPECT_EQ(play->sicks, 1) << "and no judgement";
    EXPECT_EQ(play->songScore, 350);
    key(0, false);
    while (Conductor::songPosition < 500 + 125 * 6 + 700) frame(10);
    EXPECT_EQ(play->songMisses, 3) << "every piece that left the screen unhit is a miss of its own";
    EXPECT_EQ(play->notes->length, 0);
}

TEST_F(PlayInputTest, HitsAndMissesMoveHealthByTheirMultipliers) {
    struct Case {
        double gain, loss;
    };
    for (const Case& c : {Case{1, 1}, Case{2, 0.5}, Case{0, 3}}) {
        SCOPED_TRACE(std::to_string(c.gain) + " / " + std::to_string(c.loss));
        TearDown();
        SetUp();
        play->healthGain = c.gain;
        play->healthLoss = c.loss;
        auto hit = addNote(1000, 0);
        Conductor::songPosition = 1000;
        tap(0);
        EXPECT_NEAR(play->health, 1 + hit->hitHealth * c.gain, 1e-9);
        auto missed = addNote(1100, 1);
        const double before = play->health;
        while (play->notes->length > 0 && Conductor::songPosition < 3000) frame(16);
        EXPECT_NEAR(play->health, before - missed->missHealth * c.loss, 1e-9) << "a note that scrolled past";
        EXPECT_EQ(play->songMisses, 1);
        EXPECT_EQ(play->combo, 0);
    }
    play->health = 2.3;
    frame(16);
    EXPECT_EQ(play->health, 2) << "health above 2 is capped in the same frame";
}

TEST_F(PlayInputTest, ComboCountsHitsUpTo9999AndMissesResetIt) {
    play->combo = 9999;
    addNote(1000, 0);
    Conductor::songPosition = 1000;
    tap(0);
    EXPECT_EQ(play->combo, 9999);
    ClientPrefs::ghostTapping = false;
    tap(3);
    EXPECT_EQ(play->combo, 0);
}

TEST_F(PlayInputTest, IgnoredKeysDoNothing) {
    ClientPrefs::ghostTapping = false;
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool counted;
    };
    const Case cases[] = {
        {"a fresh press", [] {}, true},
        {"paused", [&] { play->paused = true; }, false},
        {"bot play", [&] { play->cpuControlled = true; }, false},
        {"unbound key", [&] { play->keysArray[0] = {65}; }, false},
        {"a repeat of a held key", [&] {
             key(0, true);
             keys->update();
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ClientPrefs::ghostTapping = false;
        Conductor::songPosition = 1000;
        c.arrange();
        const int32_t misses = play->songMisses;
        // The keyboard sees the key first, as on the stage.
        stage->dispatchKey(true, songloop::keyCodes[0], 0, {}, false, false, false, true);
        platform::KeyboardEvent e(platform::KeyboardEvent::KEY_DOWN, true, false, 0, songloop::keyCodes[0]);
        play->onKeyPress(e);
        EXPECT_EQ(play->songMisses - misses, c.counted ? 1 : 0) << "a press of an empty lane is a miss when taken";
    }
}

}  // namespace
