// A mod's chart that the game refuses (broken JSON, no "song" record, a tempo out of range) is
// named on the screen where the player chose it: Enter in free play or the story menu leaves the
// player on that screen with one line at the bottom naming the file and the reason, which fades
// out after a few seconds and stays in the log.
#include "tests/e2e/ScratchRootRun.h"

#include "engine/text/PxText.h"
#include "source/screens/FlashingState.h"
#include "source/screens/FreeplayState.h"
#include "source/screens/ScreenNotice.h"
#include "source/screens/StoryMenuState.h"
#include "source/screens/TitleState.h"

namespace {

struct RefusedChart {
    const char* song;   // its folder under data/ and its file names
    const char* text;   // every difficulty's chart file
    const char* reason; // a piece of the shown line that says what is wrong
};

const RefusedChart kCharts[] = {
    {"cracked", "{\"song\": {\"song\": \"Cracked\", \"bpm\": 120, \"notes\": [", "is broken"},
    {"hollow", "{\"notes\": []}", "\"song\""},
    {"frantic", "{\"song\": {\"song\": \"Frantic\", \"bpm\": 1e9, \"notes\": [], \"speed\": 1}}", "\"bpm\""},
};

struct MenuNotices : e2e::ScratchRootRun {
    // A mod whose week lists one song per refused chart.
    void SetUp() override {
        ScratchRootRun::SetUp();
        std::string songs;
        for (const RefusedChart& c : kCharts) {
            if (!songs.empty()) songs += ", ";
            songs += std::string("[\"") + c.song + "\", \"bf\", [0, 0, 0]]";
            for (const char* suffix : {"-easy", "", "-hard"})
                dir.write(std::string("mods/refused/data/") + c.song + "/" + c.song + suffix + ".json", c.text);
        }
        dir.write("mods/refused/weeks/refused.json",
                  "{\"songs\": [" + songs + "], \"weekCharacters\": [\"\", \"bf\", \"gf\"], \"weekBackground\": \"stage\","
                  " \"weekBefore\": \"\", \"storyName\": \"Refused\", \"weekName\": \"Refused\", \"startUnlocked\": true,"
                  " \"hideStoryMode\": false, \"hideFreeplay\": false, \"difficulties\": \"\"}");
    }
    template <class S>
    std::shared_ptr<S> open() {
        return toTitle() ? fromTitle<S>() : nullptr;
    }
    // The texts the screen shows now that hold `piece`, read from its members.
    static std::vector<std::shared_ptr<PxText>> shownTexts(const PxState& screen, const std::string& piece) {
        std::vector<std::shared_ptr<PxText>> found;
        for (const auto& m : *screen.members) {
            auto text = std::dynamic_pointer_cast<PxText>(m);
            if (text && text->visible && text->alpha > 0 && text->get_text().find(piece) != std::string::npos) found.push_back(text);
        }
        return found;
    }
};

TEST_F(MenuNotices, FreePlayNamesARefusedChartOnScreenUntilItFades) {
    auto menu = open<FreeplayState>();
    ASSERT_TRUE(menu);
    const std::size_t first = menu->songs.size() - std::size(kCharts);
    ASSERT_EQ(menu->songs[first]->songName, kCharts[0].song) << "the mod's songs come after the game's";
    for (std::size_t i = 0; i < first; ++i) key(SDLK_DOWN);
    for (const RefusedChart& c : kCharts) {
        SCOPED_TRACE(c.song);
        const std::string file = std::string("mods/refused/data/") + c.song + "/" + c.song;
        key(SDLK_RETURN);
        seconds(0.5);
        ASSERT_EQ(PxG::get_state(), menu) << "the player stays in free play";
        const auto lines = shownTexts(*menu, file);
        ASSERT_EQ(lines.size(), 1u) << "one line names the file";
        const std::string line = lines[0]->get_text();
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << "in one line";
        EXPECT_GT(lines[0]->y, PxG::height / 2.0) << "at the bottom of the screen";
        EXPECT_TRUE(dir.traced({file, c.reason})) << "and in the log";
        key(SDLK_DOWN);
    }
    seconds(ScreenNotice::SHOW_SECONDS);
    EXPECT_TRUE(shownTexts(*menu, "mods/refused/").empty()) << "the line is gone after a few seconds";
}

TEST_F(MenuNotices, TheStoryMenuNamesAWeeksRefusedFirstChart) {
    auto menu = open<StoryMenuState>();
    ASSERT_TRUE(menu);
    ASSERT_EQ(WeekData::weeksList.back(), "refused");
    for (std::size_t i = 0; i + 1 < WeekData::weeksList.size(); ++i) key(SDLK_DOWN);
    key(SDLK_RETURN);
    seconds(1.5);
    ASSERT_EQ(PxG::get_state(), menu) << "no song starts";
    EXPECT_FALSE(menu->selectedWeek);
    const auto lines = shownTexts(*menu, "mods/refused/data/cracked/cracked-hard.json");
    ASSERT_EQ(lines.size(), 1u) << "one line names the week's first chart";
    EXPECT_NE(lines[0]->get_text().find("is broken"), std::string::npos) << lines[0]->get_text();
    seconds(ScreenNotice::SHOW_SECONDS);
    EXPECT_TRUE(shownTexts(*menu, "mods/refused/").empty());
}

// A week whose first song's name is 100 KB of letters, a terminal's clear-screen and line breaks:
// the story menu's notice is one line that ends in an ellipsis where the screen does, and the
// log has the whole name with the control characters escaped.
struct HugeNameNotice : e2e::ScratchRootRun {
    std::string name;
    void SetUp() override {
        ScratchRootRun::SetUp();
        name = "\x1b[2J\x1b[Hhuge\r\nname";
        while (name.size() < 100 * 1024) name += "abcdefghij";
        dir.write("mods/huge/weeks/huge.json",
                  "{\"songs\": [[\"\\u001b[2J\\u001b[Hhuge\\r\\nname" + name.substr(17) + "\", \"bf\", [0, 0, 0]]],"
                  " \"weekCharacters\": [\"\", \"bf\", \"gf\"], \"weekBackground\": \"stage\", \"weekBefore\": \"\","
                  " \"storyName\": \"Huge\", \"weekName\": \"Huge\", \"startUnlocked\": true, \"hideStoryMode\": false,"
                  " \"hideFreeplay\": true, \"difficulties\": \"\"}");
    }
};

TEST_F(HugeNameNotice, TheStoryMenuCutsTheNoticeOfAHugeSongNameToTheScreen) {
    ASSERT_TRUE(toTitle());
    auto menu = fromTitle<StoryMenuState>();
    ASSERT_TRUE(menu);
    ASSERT_EQ(WeekData::weeksList.back(), "huge");
    for (std::size_t i = 0; i + 1 < WeekData::weeksList.size(); ++i) key(SDLK_DOWN);
    key(SDLK_RETURN);
    seconds(1.5);
    ASSERT_EQ(PxG::get_state(), menu) << "no song starts";
    const auto lines = MenuNotices::shownTexts(*menu, "Cannot find the chart");
    ASSERT_EQ(lines.size(), 1u);
    const auto& notice = *lines[0];
    const std::string shown = notice.get_text();
    EXPECT_TRUE(shown.ends_with("\u2026")) << shown;
    EXPECT_GT(shown.size(), 40u) << "as much as the screen shows: " << shown;
    EXPECT_LT(shown.size(), 1024u);
    EXPECT_EQ(shown.find_first_of("\x1b\r\n"), std::string::npos) << "one line, nothing a terminal acts on";
    EXPECT_GE(notice.x, 0);
    EXPECT_LE(notice.x + notice.get_width(), PxG::width) << "the line fits the screen";
    EXPECT_GT(notice.get_width(), PxG::width / 2.0) << "and is not blank";
    // The log keeps the whole name, escaped, in one line.
    EXPECT_TRUE(dir.traced({"Cannot find the chart file", "\\x1b[2j\\x1b[hhuge\\r\\nname" + name.substr(17, 1000)}));
    for (const std::string& line : dir.traces) EXPECT_EQ(line.find_first_of("\x1b\r\n"), std::string::npos) << line.substr(0, 200);
}

}  // namespace
