// The accuracy, its rating name and full-combo label, the score line that shows them, and what
// practice and bot play keep out of the score.
#include "tests/source/play/SongLoopFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using PlayJudgementTest = songloop::SongLoopTest;

TEST_F(PlayJudgementTest, AccuracyNamesComeFromTheRatingTable) {
    struct Case {
        double hit;
        int32_t played;
        const char* name;
        double percent;
    };
    // A limit belongs to the name above it: 19.9 of 100 is 0.199 and still "You Suck!", while 0.2
    // is already "Shit". 30 of 10 would be 3 and is held at 1. With nothing played there is no
    // division and the name is "?".
    const Case cases[] = {
        {0, 0, "?", 0},          {19.9, 100, "You Suck!", 0.199}, {20, 100, "Shit", 0.2},
        {69.5, 100, "Nice", 0.695}, {68.9, 100, "Meh", 0.689},  {99, 100, "Sick!", 0.99},
        {100, 100, "Perfect!!", 1}, {30, 10, "Perfect!!", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hit) + " of " + std::to_string(c.played));
        // Cleared so that no row can pass on the percentage the row before it left behind.
        play->ratingPercent = 0;
        play->totalNotesHit = c.hit;
        play->totalPlayed = c.played;
        play->RecalculateRating();
        EXPECT_EQ(play->ratingName, c.name);
        EXPECT_NEAR(play->ratingPercent, c.percent, 1e-12) << "clamped to 1";
    }
}

TEST_F(PlayJudgementTest, TheFullComboLabelFollowsTheWorstJudgementAndTheMisses) {
    struct Case {
        int32_t sicks, goods, bads, shits, misses;
        const char* label;
    };
    // Misses decide first: 1 to 9 give "SDCB" and 10 gives "Clear", even when all hits are sicks.
    // Without a miss the worst judgement counts: a bad or a shit gives "FC", a good "GFC", sicks
    // alone "SFC", and no judgement at all an empty label.
    const Case cases[] = {
        {0, 0, 0, 0, 0, ""},     {5, 0, 0, 0, 0, "SFC"},  {5, 1, 0, 0, 0, "GFC"},  {5, 1, 1, 0, 0, "FC"},
        {5, 0, 0, 1, 0, "FC"},   {5, 0, 0, 0, 1, "SDCB"}, {5, 0, 0, 0, 9, "SDCB"}, {5, 0, 0, 0, 10, "Clear"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        play->sicks = c.sicks;
        play->goods = c.goods;
        play->bads = c.bads;
        play->shits = c.shits;
        play->songMisses = c.misses;
        // One note counts as played in each row, so the labels differ only through the judgement
        // and miss counts.
        play->totalPlayed = 1;
        play->totalNotesHit = 1;
        play->RecalculateRating();
        // The label can be null, so this has to stop the test before the dereference.
        ASSERT_TRUE(play->ratingFC);
        EXPECT_EQ(*play->ratingFC, c.label);
    }
}

TEST_F(PlayJudgementTest, ARatingTableFromAScriptWithBrokenRowsIsReadSafely) {
    // The table is static and would stay changed for later tests. Only EXPECT checks follow, so
    // the line that puts it back is reached even when one fails.
    const rt::Array kept = PlayState::ratingStuff;
    PlayState::ratingStuff = rt::makeArray({rt::Dynamic("not a row"), rt::makeArray({"Low", "0.5"}),
                                            rt::makeArray({"Half", 0.6}), rt::makeArray({})});
    // 1 of 2 is 0.5. The text row is skipped, and so is "Low", whose limit is a string; 0.5 is
    // below 0.6, which gives "Half".
    play->totalNotesHit = 1;
    play->totalPlayed = 2;
    play->RecalculateRating();
    EXPECT_EQ(play->ratingName, "Half") << "rows that are not [name, number] are passed over";
    // 2 of 2 is 1, which takes its name from the last row instead of comparing limits. That row is
    // empty here.
    play->totalNotesHit = 2;
    play->RecalculateRating();
    EXPECT_EQ(play->ratingName, "Half") << "a last row without a name keeps the name";
    PlayState::ratingStuff = rt::makeArray({});
    play->totalNotesHit = 1;
    play->RecalculateRating();
    EXPECT_EQ(play->ratingName, "Half");
    PlayState::ratingStuff = kept;
}

TEST_F(PlayJudgementTest, TheScoreLineShowsScoreMissesAndRating) {
    // The text is written during a frame, so each change of the fields needs one before it can be
    // read. While the name is "?", the percentage and the label are left out.
    frame(16);
    EXPECT_EQ(play->scoreTxt->get_text(), "Score: 0 | Misses: 0 | Rating: ?");
    play->songScore = 3500;
    play->songMisses = 1;
    play->ratingName = "Great";
    // Shown with two decimals, 92.854 becomes 92.85; a whole 100 further down gets none.
    play->ratingPercent = 0.92854;
    play->ratingFC = "SDCB";
    frame(16);
    EXPECT_EQ(play->scoreTxt->get_text(), "Score: 3500 | Misses: 1 | Rating: Great (92.85%) - SDCB");
    play->ratingPercent = 1;
    play->ratingName = "Perfect!!";
    play->ratingFC = "SFC";
    frame(16);
    EXPECT_EQ(play->scoreTxt->get_text(), "Score: 3500 | Misses: 1 | Rating: Perfect!! (100%) - SFC");
}

TEST_F(PlayJudgementTest, PracticeAndBotPlayJudgeButDoNotScore) {
    struct Case {
        const char* what;
        bool practice, bot;
    };
    for (const Case& c : {Case{"normal", false, false}, Case{"practice", true, false}, Case{"bot play", false, true}}) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        play->practiceMode = c.practice;
        play->cpuControlled = c.bot;
        for (int i = 0; i < 3; ++i) addNote(1000 + 200 * i, i);
        Conductor::songPosition = 990;
        // The bot needs running frames to reach its notes at 1000, 1200 and 1400. The bound of
        // 2000 ends the loop if a note is never taken off the list.
        if (c.bot) {
            while (play->notes->length > 0 && Conductor::songPosition < 2000) frame(10);
        } else {
            for (int i = 0; i < 3; ++i) {
                // Each key goes down at the exact time of its note, so the three hits earn 350
                // each, the 1050 checked below.
                Conductor::songPosition = 1000 + 200 * i;
                key(i, true);
                key(i, false);
                keys->update();
            }
        }
        EXPECT_EQ(play->sicks + play->goods, 3) << "the judgement counts change in every mode";
        // Not compared with 3, since the bot may hit a few milliseconds late and a hit can then
        // count for slightly less than 1.
        EXPECT_GT(play->totalNotesHit, 2.5);
        const bool scored = !c.practice && !c.bot;
        EXPECT_EQ(play->songScore, scored ? 1050 : 0);
        EXPECT_EQ(play->songHits, scored ? 3 : 0);
        EXPECT_EQ(play->totalPlayed, scored ? 3 : 0);
        EXPECT_EQ(play->ratingName, scored ? "Perfect!!" : "?") << "unscored hits do not recalculate";
        EXPECT_EQ(play->combo, 3);
    }
}

TEST_F(PlayJudgementTest, BotPlayHitsOnTimeAndLetsHurtNotesPass) {
    play->cpuControlled = true;
    auto note = addNote(1000, 1);
    auto hurt = addNote(1100, 2);
    hurt->set_noteType(std::string("Hurt Note"));
    // Starting before the note and moving 10 ms a frame, the first frame at or past 1000 must lie
    // below 1010.
    Conductor::songPosition = 900;
    while (!note->wasGoodHit && Conductor::songPosition < 1100) frame(10);
    EXPECT_GE(Conductor::songPosition, 1000) << "hit on the first frame at or after its time";
    EXPECT_LT(Conductor::songPosition, 1010);
    while (play->notes->length > 0 && Conductor::songPosition < 3000) frame(10);
    EXPECT_FALSE(hurt->wasGoodHit);
    EXPECT_EQ(play->songMisses, 0) << "the hurt note scrolled past without a miss";
}

TEST_F(PlayJudgementTest, AHurtNotePressedIsAMiss) {
    auto hurt = addNote(1000, 0);
    hurt->set_noteType(std::string("Hurt Note"));
    // Cleared after the type is set, so that this is the value the press meets.
    hurt->ignoreNote = false;  // pressed anyway: its lane had it
    // Above 0, so that the reset by the miss can be seen.
    play->combo = 12;
    Conductor::songPosition = 1000;
    key(0, true);
    EXPECT_EQ(play->songMisses, 1);
    EXPECT_EQ(play->combo, 0);
    EXPECT_EQ(play->songScore, -10);
    EXPECT_NEAR(play->health, 1 - hurt->missHealth, 1e-9);
    EXPECT_EQ(play->notes->length, 0);
}

TEST_F(PlayJudgementTest, AHitShowsItsRatingAndFromCombo10ItsDigitsBelowTheReceptors) {
    // Pop-ups live in the state's member list just before the receptors.
    const auto popUps = [&] {
        // Faded pop-ups stay in the list with `exists` off and are not counted; null slots and
        // members that are not sprites fail the cast.
        int32_t n = 0;
        for (const auto& m : *play->members) {
            if (m == std::static_pointer_cast<PxBasic>(play->strumLineNotes)) break;
            if (std::dynamic_pointer_cast<PxSprite>(m) && m->exists) ++n;
        }
        return n;
    };
    const auto hit = [&](int32_t lane, double at) {
        addNote(at, lane);
        Conductor::songPosition = at;
        key(lane, true);
        key(lane, false);
        keys->update();
    };
    // No frame runs between the three hits, so their pop-ups add up: 1, then 5, then 10, of which
    // 3 are pictures and 7 are digits.
    const auto round = [&](double at) {
        play->combo = 0;
        hit(0, at);
        EXPECT_EQ(play->combo, 1);
        EXPECT_EQ(popUps(), 1) << "the first hit shows the rating picture but no digits";
        play->combo = 9;
        hit(1, at + 200);
        EXPECT_EQ(popUps(), 1 + 1 + 3) << "combo 10: a second picture and three digits";
        play->combo = 1233;
        hit(2, at + 400);
        EXPECT_EQ(popUps(), 5 + 1 + 4) << "four digits from 1000 on";
        // The rating stays a beat and the digits two, then they fade out over 0.2 s.
        const double crochet = Conductor::crochet / 1000;
        // `t` is in seconds and each frame lasts 10 ms. This runs a beat and 0.25 s, just past the
        // pictures' beat and 0.2 s of fading; the next loop adds the second beat the digits need.
        for (double t = 0; t < crochet + 0.25; t += 0.01) frame(10);
        EXPECT_EQ(popUps(), 7) << "the pictures have gone, the digits stay";
        for (double t = 0; t < crochet; t += 0.01) frame(10);
        EXPECT_EQ(popUps(), 0);
    };
    const int32_t members = play->length;
    round(1000);
    // Taken after every pop-up has faded, so the second round, which needs the same ten, finds
    // them all free to use again.
    const int32_t pooled = play->length;
    EXPECT_GT(pooled, members);
    round(5000);
    EXPECT_EQ(play->length, pooled) << "faded pop-ups serve the next hits: the member list does not grow";
}

}  // namespace
