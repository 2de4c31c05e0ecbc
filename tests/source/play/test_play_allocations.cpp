// Steady frames of a dense song make no heap allocation in the play state's update: notes come
// in, move, are clipped while held, are hit by the bot and destroyed, and raise rating and combo
// pop-ups. (Drawing is measured by bench_song.)
#include "tests/source/play/SongLoopFixture.h"

#include "tests/support/CountingNew.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using PlayAllocationTest = songloop::SongLoopTest;

TEST_F(PlayAllocationTest, SteadyFramesOfADenseSongAllocateNothing) {
#if !COUNTING_NEW_ENABLED
    GTEST_SKIP() << "allocation counting needs the plain operator new";
#endif
    for (const bool downScroll : {false, true}) {
        SCOPED_TRACE(downScroll ? "down-scroll" : "up-scroll");
        TearDown();
        SetUp();
        // As the game draws on screen; the fixture puts the render mode back.
        PxG::renderTile = true;
        PxG::renderBlit = false;
        ClientPrefs::downScroll = downScroll;
        play->cpuControlled = true;
        play->add(play->grpNoteSplashes);  // the game's splashes play out and are recycled
        // Both sides, a note every 125 ms in each lane, every fifth held for 300 ms.
        const double step = Conductor::stepCrochet;
        int index = 0;
        for (double t = 500; t < 9000; t += 125)
            for (int32_t data = 0; data < 8; ++data, ++index) {
                const NotePtr prev = play->unspawnNotes.empty() ? nullptr : play->unspawnNotes.back();
                auto head = std::make_shared<Note>(t + data * 3, data % 4, prev);
                head->mustPress = data < 4;
                play->unspawnNotes.push_back(head);
                if (index % 5) continue;
                for (int j = 0; j <= static_cast<int>(300 / step); ++j) {
                    auto piece = std::make_shared<Note>(t + data * 3 + step * (j + 1), data % 4,
                                                        play->unspawnNotes.back(), true);
                    piece->mustPress = head->mustPress;
                    play->unspawnNotes.push_back(piece);
                }
            }
        std::stable_sort(play->unspawnNotes.begin(), play->unspawnNotes.end(),
                         [](const NotePtr& a, const NotePtr& b) { return a->strumTime < b->strumTime; });
        play->reservePoolReturns();  // as the song's set-up does once all is made

        const long probeStart = testsupport::countedAllocations.load();
        { auto probe = std::make_shared<Note>(0, 0); }
        ASSERT_GT(testsupport::countedAllocations.load(), probeStart) << "the counter sees allocations";

        // Past the first held notes' ends and long enough for the pop-ups on screen at once.
        while (Conductor::songPosition < 4000) frame(1000.0 / 60);
        const int32_t comboBefore = play->combo;
        const std::size_t waiting = play->unspawnNotes.size();
        int clipped = 0;
        const long before = testsupport::countedAllocations.load();
        while (Conductor::songPosition < 6000) {
            frame(1000.0 / 60);
            for (int32_t i = 0; i < play->notes->slotCount(); ++i) {
                const NotePtr n = std::dynamic_pointer_cast<Note>(play->notes->memberAt(i));
                clipped += n && n->isSustainNote && n->clipRect ? 1 : 0;
            }
        }
        EXPECT_EQ(testsupport::countedAllocations.load() - before, 0);
        // The window saw what it is meant to: hits with combo digits, held notes cut, notes taken.
        EXPECT_GT(play->combo - comboBefore, 40);
        EXPECT_GT(clipped, 0);
        EXPECT_LT(play->unspawnNotes.size(), waiting);
    }
}

// In normal play every hit changes the score line: the keys are pressed by the test on the
// driven clock, and the score text is the game's (a fixed-width line with an outline), redrawn
// each frame.
TEST_F(PlayAllocationTest, HitsThatChangeTheScoreLineAllocateNothing) {
#if !COUNTING_NEW_ENABLED
    GTEST_SKIP() << "allocation counting needs the plain operator new";
#endif
    PxG::renderTile = true;
    PxG::renderBlit = false;
    play->cpuControlled = false;
    play->add(play->grpNoteSplashes);  // the game's splashes play out and are recycled
    play->scoreTxt = std::make_shared<PxText>(0, 0, 1280, "", 20);
    play->scoreTxt->setFormat(std::nullopt, 20, int32_t(0xFFFFFFFFu), std::string("center"), PxTextBorderStyle::OUTLINE,
                              int32_t(0xFF000000u));
    // A note every 250 ms, one lane after another, the player's only.
    for (double t = 500; t < 9000; t += 250) {
        auto n = std::make_shared<Note>(t, static_cast<int32_t>(t / 250) % 4);
        n->mustPress = true;
        play->unspawnNotes.push_back(n);
    }
    play->reservePoolReturns();

    std::size_t next = 0;  // the next note to press for, in time order
    std::vector<double> times;
    for (const NotePtr& n : play->unspawnNotes) times.push_back(n->strumTime);
    int32_t held = -1;
    const auto playFrame = [&] {
        if (held >= 0) {
            key(held, false);
            held = -1;
        }
        frame(1000.0 / 60);
        if (next < times.size() && Conductor::songPosition >= times[next]) {
            held = static_cast<int32_t>(times[next] / 250) % 4;
            key(held, true);
            ++next;
        }
        play->scoreTxt->draw();
    };
    while (Conductor::songPosition < 6000) playFrame();
    const int32_t scoreBefore = play->songScore;
    const std::string lineBefore = play->scoreTxt->get_text();
    const long before = testsupport::countedAllocations.load();
    while (Conductor::songPosition < 8000) playFrame();
    EXPECT_EQ(testsupport::countedAllocations.load() - before, 0);
    EXPECT_GT(play->songScore - scoreBefore, 1000) << "the window's hits scored";
    EXPECT_NE(play->scoreTxt->get_text(), lineBefore);
    EXPECT_EQ(play->songMisses, 0);
}

}  // namespace
