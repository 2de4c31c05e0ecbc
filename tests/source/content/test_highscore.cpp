// High scores per song, week and difficulty: only a better score is kept, every change reaches the
// save slot, and a new run reads them back.
#include "tests/source/GameSlotFixture.h"

#include "source/content/Highscore.h"
#include "source/screens/TitleState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct HighscoreTest : gametest::GameSlotFixture {
    void SetUp() override {
        GameSlotFixture::SetUp();
        CoolUtil::difficulties = {"Easy", "Normal", "Hard"};
    }
    // As a new run, with the saved scores loaded.
    void restart() {
        // This restart hides the base one. The difficulty names are set again before the load
        // because the score keys are built from them; a test that wants a new run without loaded
        // scores calls the base version by name.
        GameSlotFixture::restart();
        CoolUtil::difficulties = {"Easy", "Normal", "Hard"};
        Highscore::load();
    }
};

TEST_F(HighscoreTest, OnlyABetterScoreIsKeptAndItsRatingWithIt) {
    struct Step {
        int32_t score;
        double rating;
        int32_t storedScore;
        double storedRating;
    };
    // A score must be strictly higher to replace the stored one: 4000 and the second 5000 change
    // nothing, not even the better rating 0.99. 6000 brings its lower rating 0.88 along. A rating
    // of -1 means none was given and leaves 0.88, while 0 is a real rating and is stored.
    const Step steps[] = {
        {5000, 0.93, 5000, 0.93}, {4000, 0.99, 5000, 0.93}, {5000, 0.5, 5000, 0.93},
        {6000, 0.88, 6000, 0.88}, {7000, -1, 7000, 0.88},   {8000, 0, 8000, 0},
    };
    for (const Step& s : steps) {
        Highscore::saveScore("Dad Battle", s.score, 2, s.rating);
        // The three spellings all lead to the one key "dad-battle-hard".
        EXPECT_EQ(Highscore::getScore("dad battle", 2), s.storedScore) << s.score;
        EXPECT_EQ(Highscore::getRating("dad-battle", 2), s.storedRating) << s.score;
    }
    EXPECT_EQ(Highscore::getScore("Dad Battle", 1), 0) << "each difficulty has its own entry";
    // The second entry comes from the getScore call just above: asking for a missing score writes
    // a 0 under that key.
    EXPECT_EQ(Highscore::songScores->toString(), "{dad-battle-hard => 8000, dad-battle => 0}");

    restart();
    EXPECT_EQ(Highscore::getScore("Dad Battle", 2), 8000);
    EXPECT_EQ(Highscore::getRating("Dad Battle", 2), 0);
    EXPECT_TRUE(Highscore::songScores->exists("dad-battle")) << "reading a missing entry saved a 0";
    Highscore::resetSong("Dad Battle", 2);
    // A reset stores zeros and keeps the entries.
    EXPECT_EQ(Highscore::songScores->get("dad-battle-hard"), rt::Dynamic(0));
    EXPECT_EQ(Highscore::songRating->get("dad-battle-hard"), rt::Dynamic(0.0));
}

TEST_F(HighscoreTest, WeekScoresAreTheirOwnTable) {
    Highscore::saveWeekScore("Week 1", 900, 0);
    Highscore::saveWeekScore("Week 1", 800, 0);
    // Without the space this is another key, so its 100 neither competes with the 900 nor
    // overwrites it.
    Highscore::saveWeekScore("week1", 100, 0);
    EXPECT_EQ(Highscore::getWeekScore("week 1", 0), 900);
    EXPECT_TRUE(Highscore::songScores->keys().empty());
    restart();
    EXPECT_EQ(Highscore::getWeekScore("Week 1", 0), 900);
    EXPECT_TRUE(Highscore::songRating->keys().empty()) << "no rating table was saved";
    Highscore::saveScore("Song", 10);
    // Only the week table changes; the song's 10 remains.
    Highscore::resetWeek("Week 1", 0);
    EXPECT_EQ(Highscore::getWeekScore("Week 1", 0), 0);
    EXPECT_EQ(Highscore::getScore("Song", 0), 10);
}

TEST_F(HighscoreTest, TheTitleScreenLoadsTheSavedScores) {
    Highscore::saveScore("Tutorial", 4321, 1, 0.75);
    // The base restart skips the load, so the scores found afterwards can only have come from the
    // title screen.
    GameSlotFixture::restart();
    ASSERT_TRUE(Highscore::songScores->keys().empty());
    std::make_shared<TitleState>()->create();
    EXPECT_EQ(Highscore::songScores->get("tutorial"), rt::Dynamic(4321));
    EXPECT_EQ(Highscore::songRating->get("tutorial"), rt::Dynamic(0.75));
}

TEST_F(HighscoreTest, ASavedValueThatIsNoTableIsLeftOut) {
    PxG::save->data.asRecord()->set("songScores", "garbage");
    // Still there after the load only if the unusable value did not replace the current table.
    Highscore::songScores->set("kept", 3);
    Highscore::load();
    EXPECT_EQ(Highscore::songScores->get("kept"), rt::Dynamic(3));
    EXPECT_TRUE(dir.traced({"songScores", "left out"}));
}

TEST_F(HighscoreTest, ASavedScoreOrRatingThatIsNoNumberReadsAsZero) {
    const std::string key = Highscore::formatSong("Song", 0);
    auto ratings = std::make_shared<rt::StringMap>();
    // Here the tables themselves are well formed and only the entries are of the wrong kind, so
    // they load and the damage is met when a value is read.
    ratings->set(key, rt::makeArray({82, -1}));
    auto scores = std::make_shared<rt::StringMap>();
    scores->set(key, "many");
    store("songRating", rt::Dynamic(ratings));
    store("songScores", rt::Dynamic(scores));
    Highscore::load();
    EXPECT_EQ(Highscore::getRating("Song", 0), 0);
    EXPECT_EQ(Highscore::getScore("Song", 0), 0);
    // A real score still replaces it.
    Highscore::saveScore("Song", 10, 0, 0.5);
    EXPECT_EQ(Highscore::getRating("Song", 0), 0.5);
}

TEST_F(HighscoreTest, AFailedWriteIsTracedAndTheScoreKept) {
    // A plain file stands where a folder is needed, so the folder below it cannot be created and
    // the write fails. The slot is bound again after the storage root moves, so that the save goes
    // to the new place.
    dir.write("blocker", "a file where the save folder should be");
    platform::SharedObject::resetForTests();
    platform::SharedObject::setStorageRoot(dir.root() + "/blocker/save");
    bindGameSlot();
    Highscore::saveScore("Song", 1234, 0, 0.5);
    EXPECT_TRUE(dir.traced({"Saving the high scores failed"}));
    EXPECT_EQ(Highscore::getScore("Song", 0), 1234);
}

TEST(HighscoreFloorTest, FloorDecimal) {
    struct Case {
        double value;
        int32_t decimals;
        double expected;
    };
    // Rounding goes down, not towards zero: -1.234 with one decimal gives -1.3. A negative number
    // of decimals acts as 0, so 3.7 gives 3. 5e9 and -7e12 do not fit 32 bits yet come back whole,
    // and 1000 decimals, whose power of ten overflows a double, leave 1.25 as it is.
    const Case cases[] = {
        {97.6789, 2, 97.67}, {-1.234, 1, -1.3},    {99.99, 0, 99},       {0.5, 0, 0},
        {12.349, 2, 12.34},  {-0.001, 2, -0.01},   {3.7, -2, 3},         {5e9, 2, 5e9},
        {-7e12, 0, -7e12},   {1.25, 1000, 1.25},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(Highscore::floorDecimal(c.value, c.decimals), c.expected) << c.value << " " << c.decimals;
    // Checked apart from the table because NaN equals nothing, itself included.
    EXPECT_TRUE(std::isnan(Highscore::floorDecimal(NAN, 2)));
}

}  // namespace
