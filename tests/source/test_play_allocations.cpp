// Steady frames of a dense song make no heap allocation in the play state's update: notes come
// in, move, are clipped while held, are hit by the bot and destroyed, and raise rating and combo
// pop-ups. (Drawing is measured by bench_song.)
#include "SongLoopFixture.h"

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

}  // namespace
