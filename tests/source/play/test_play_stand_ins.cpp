// A song whose chart names a character with no file: the default character plays in its place,
// and the player is told so on the screen, not only in the log.
#include "tests/source/play/PlaySceneFixture.h"

#include "source/play/Character.h"
#include "source/screens/ScreenNotice.h"

#include <gtest/gtest.h>

namespace {

struct PlayStandInTest : playscene::PlaySceneFixture {};

TEST_F(PlayStandInTest, AMissingCharacterIsShownAsTheDefaultWithANoticeOnTheScreen) {
    std::string chart = playscene::simpleChart();
    chart.replace(chart.find("\"brass\""), 7, "\"ghost\"");
    auto state = play(chart);
    ASSERT_TRUE(state);
    frame(17);
    ASSERT_TRUE(state->dad);
    EXPECT_EQ(state->dad->curCharacter, "ghost");
    EXPECT_EQ(state->dad->sourceFile, "assets/characters/bf.json");
    EXPECT_TRUE(dir.traced({"\"ghost\"", "characters/ghost.json", "using bf"}));
    const auto notice = ScreenNotice::ofCurrentScreen();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->visible);
    EXPECT_NE(notice->get_text().find("ghost"), std::string::npos) << notice->get_text();
}

TEST_F(PlayStandInTest, CharactersWithTheirFilesShowNoNotice) {
    auto state = play(playscene::simpleChart());
    ASSERT_TRUE(state);
    frame(17);
    const auto notice = ScreenNotice::ofCurrentScreen();
    ASSERT_TRUE(notice);
    EXPECT_FALSE(notice->visible) << notice->get_text();
}

}  // namespace
