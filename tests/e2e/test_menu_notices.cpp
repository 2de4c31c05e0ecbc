// A mod's chart that the game refuses (broken JSON, no "song" record, a tempo out of range) is
// named on the screen where the player chose it: Enter in free play or the story menu leaves the
// player on that screen with one line at the bottom naming the file and the reason, which fades
// out after a few seconds and stays in the log. A week whose pictures or menu characters are not
// there gets one line naming what it lacks while it is the chosen week; the week editor's line
// about a character follows the field as it is typed; a chart's stage with no file says in the
// log what the song is played on.
#include "tests/e2e/ScratchRootRun.h"

#include "engine/addons/ui/PxUIInputText.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/text/PxText.h"
#include "source/editors/MasterEditorMenu.h"
#include "source/editors/week/WeekEditorState.h"
#include "source/play/PlayState.h"
#include "source/scripting/ModchartSprite.h"
#include "source/screens/MenuCharacter.h"
#include "source/screens/FlashingState.h"
#include "source/screens/MainMenuState.h"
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
    // The week editor, reached from the main menu's editor key, with one of its fields clicked
    // and emptied a key at a time; null when a step fails.
    std::shared_ptr<WeekEditorState> weekEditorWithEmptied(PxUIInputTextPtr WeekEditorState::*which) {
        if (!open<MainMenuState>()) return nullptr;
        key(SDLK_7);
        if (!until<MasterEditorMenu>(3)) return nullptr;
        seconds(1.5);
        key(SDLK_RETURN);
        auto editor = until<WeekEditorState>(4);
        if (!editor) return nullptr;
        seconds(1.5);
        const auto field = (*editor).*which;
        frameClick(static_cast<int>(field->x + field->get_width() / 2), static_cast<int>(field->y + field->get_height() / 2));
        if (!field->hasFocus) return nullptr;
        key(SDLK_END);
        for (std::size_t i = field->get_text().size(); i > 0; --i) key(SDLK_BACKSPACE);
        return editor;
    }
    // The first line the screen shows now that holds `piece`, or "".
    static std::string firstShown(const PxState& screen, const std::string& piece) {
        const auto lines = shownTexts(screen, piece);
        return lines.empty() ? std::string() : lines[0]->get_text();
    }
    // The week of that file name started from the story menu, as a player does: its song.
    std::shared_ptr<PlayState> playWeek(const std::string& week) {
        if (!open<StoryMenuState>()) return nullptr;
        const auto& weeks = WeekData::weeksList;
        const auto at = std::find(weeks.begin(), weeks.end(), week);
        if (at == weeks.end()) return nullptr;
        for (auto i = weeks.begin(); i != at; ++i) key(SDLK_DOWN);
        key(SDLK_RETURN);
        return until<PlayState>(4);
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

// A mod's week whose menu characters are all missing, and its title picture; another that lacks
// two files; the default content's weeks lack nothing.
TEST_F(MenuNotices, TheStoryMenuNamesWhatTheChosenWeekLacksUntilAnotherWeekIsChosen) {
    const auto week = [](const std::string& characters) {
        return "{\"songs\": [[\"Tutorial\", \"gf\", [0, 0, 0]]], \"weekCharacters\": [" + characters +
               "], \"weekBackground\": \"\", \"storyName\": \"Lacking\", \"startUnlocked\": true}";
    };
    dir.write("mods/lacking/weeks/weekList.txt", "nosuch\ngap\n");
    dir.write("mods/lacking/weeks/nosuch.json",
              week("\"nosuchdadofthelackingweek\", \"nosuchbfofthelackingweek\", \"nosuchgfofthelackingweek\""));
    dir.write("mods/lacking/weeks/gap.json", week("\"\", \"bf\", \"gapgf\""));
    auto menu = open<StoryMenuState>();
    ASSERT_TRUE(menu);
    const auto& weeks = WeekData::weeksList;
    const auto at = std::find(weeks.begin(), weeks.end(), "nosuch");
    ASSERT_NE(at, weeks.end());
    ASSERT_EQ(at + 1 < weeks.end() ? at[1] : "", "gap");
    ASSERT_EQ(weeks[at - weeks.begin() - 1], "week1") << "the default content's weeks come first";
    for (const char* name : {"images/storymenu/nosuch.png", "images/menucharacters/nosuchdadofthelackingweek.json",
                             "images/menucharacters/nosuchbfofthelackingweek.json",
                             "images/menucharacters/nosuchgfofthelackingweek.json"})
        EXPECT_TRUE(dir.traced({"mods/lacking/weeks/nosuch.json", name})) << "the log names each: " << name;

    const auto shownLine = [&] {
        const auto lines = shownTexts(*menu, " lacks ");
        EXPECT_LE(lines.size(), 1u);
        return lines.empty() ? std::string() : lines[0]->get_text();
    };
    EXPECT_EQ(shownLine(), "") << "the first week lacks nothing";
    for (auto i = weeks.begin(); i != at; ++i) key(SDLK_DOWN);
    EXPECT_EQ(shownLine(), "The week mods/lacking/weeks/nosuch.json lacks 4 files: images/storymenu/nosuch.png and 3 more")
        << "too long for the screen: the count and the first";
    const auto line = shownTexts(*menu, " lacks ");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0]->get_size(), 16) << "short enough for the notice's full letter size";
    EXPECT_GT(line[0]->y, PxG::height / 2.0);

    key(SDLK_DOWN);
    EXPECT_EQ(shownLine(), "The week mods/lacking/weeks/gap.json lacks images/storymenu/gap.png, images/menucharacters/gapgf.json")
        << "all of it, in the one line";
    key(SDLK_UP);
    key(SDLK_UP);
    EXPECT_EQ(StoryMenuState::curWeek, at - weeks.begin() - 1);
    EXPECT_EQ(shownLine(), "") << "the line goes with its week, at once";
}

// A mod's week after the default ones (which show the "stage" background) that lacks three
// short-named files, its background among them: Down from the last default week.
TEST_F(MenuNotices, AWeekWithoutItsBackgroundShowsThePlaceholderAndTheNoticeListsThreeShortNames) {
    dir.write("mods/m/weeks/weekList.txt", "threemiss\n");
    dir.write("mods/m/weeks/threemiss.json",
              "{\"songs\": [[\"Tutorial\", \"gf\", [0, 0, 0]]], \"weekCharacters\": [\"nodad\", \"bf\", \"gf\"],"
              " \"weekBackground\": \"nobackgroundhere\", \"storyName\": \"Three\", \"startUnlocked\": true}");
    auto menu = open<StoryMenuState>();
    ASSERT_TRUE(menu);
    const auto& weeks = WeekData::weeksList;
    const auto at = std::find(weeks.begin(), weeks.end(), "threemiss");
    ASSERT_NE(at, weeks.end());
    for (auto i = weeks.begin(); i + 1 != at; ++i) key(SDLK_DOWN);
    ASSERT_EQ(StoryMenuState::curWeek, at - weeks.begin() - 1);
    const auto& bg = *menu->bgSprite;
    ASSERT_TRUE(bg.visible && bg.graphic);
    const std::optional<std::string> previous = bg.graphic->key;
    ASSERT_TRUE(previous && previous->find("menu_stage") != std::string::npos) << previous.value_or("no key");

    key(SDLK_DOWN);
    ASSERT_EQ(StoryMenuState::curWeek, at - weeks.begin());
    ASSERT_TRUE(bg.graphic);
    EXPECT_NE(bg.graphic->key, previous) << "the last week's picture is gone";
    EXPECT_EQ(bg.graphic->key, std::optional<std::string>(PxSprite::DEFAULT_GRAPHIC)) << "the placeholder shows";
    EXPECT_TRUE(bg.visible);
    EXPECT_TRUE(dir.traced({"mods/m/weeks/threemiss.json", "\"weekBackground\"",
                            "images/menubackgrounds/menu_nobackgroundhere.png", "placeholder"}));

    const auto lines = shownTexts(*menu, " lacks ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->get_text(),
              "The week mods/m/weeks/threemiss.json lacks images/storymenu/threemiss.png, "
              "images/menubackgrounds/menu_nobackgroundhere.png, images/menucharacters/nodad.json")
        << "the whole line fits the screen: every file in it";
    EXPECT_EQ(lines[0]->get_size(), 16) << "at the notice's full letter size";
    EXPECT_LE(lines[0]->x + lines[0]->get_width(), PxG::width);

    key(SDLK_UP);
    ASSERT_TRUE(bg.graphic);
    EXPECT_EQ(bg.graphic->key, previous) << "the week before shows its own picture again";
}

// The week editor's opponent field: the name typed a letter at a time.
TEST_F(MenuNotices, TheWeekEditorsCharacterLineFollowsTheField) {
    auto editor = weekEditorWithEmptied(&WeekEditorState::opponentInputText);
    ASSERT_TRUE(editor);
    const auto field = editor->opponentInputText;
    const auto shown = [&] { return firstShown(*editor, "images/menucharacters/"); };
    type("bras");
    EXPECT_NE(shown().find("\"bras\" has no file images/menucharacters/bras.json"), std::string::npos) << shown();
    type("s");
    EXPECT_EQ(field->get_text(), "brass");
    EXPECT_EQ(editor->grpWeekCharacters->memberAt(0)->character, std::optional<std::string>("brass"));
    EXPECT_EQ(shown(), "") << "the field names a real character: no line about it";
    type("y");
    EXPECT_NE(shown().find("images/menucharacters/brassy.json"), std::string::npos) << shown();
    key(SDLK_BACKSPACE);
    EXPECT_EQ(shown(), "");
}

// The week editor's background field: a name with no picture is listed on the notice, as the
// story menu counts it, and a name with one takes the line off.
TEST_F(MenuNotices, TheWeekEditorsNoticeListsAMissingBackground) {
    auto editor = weekEditorWithEmptied(&WeekEditorState::backgroundInputText);
    ASSERT_TRUE(editor);
    const auto shown = [&] { return firstShown(*editor, "images/menubackgrounds/"); };
    type("stage");
    EXPECT_EQ(shown(), "") << "the picture is there";
    type("x");
    EXPECT_NE(shown().find("images/menubackgrounds/menu_stagex.png"), std::string::npos) << shown();
    key(SDLK_BACKSPACE);
    EXPECT_EQ(shown(), "");
}

// A mod's week whose chart of a default song (its music is the game's) names a stage that has no
// file, played from the story menu.
TEST_F(MenuNotices, AStageWithNoFileIsPlayedOnTheDefaultStagesPlacesAndTheLogSaysSo) {
    dir.write("mods/lost/weeks/lost.json",
              "{\"songs\": [[\"Copper Line\", \"dad\", [0, 0, 0]]], \"weekCharacters\": [\"\", \"bf\", \"gf\"],"
              " \"weekBackground\": \"\", \"storyName\": \"Lost\", \"startUnlocked\": true}");
    dir.write("mods/lost/data/copper-line/copper-line-hard.json",
              "{\"song\": {\"song\": \"Copper Line\", \"bpm\": 120, \"speed\": 1, \"needsVoices\": false, \"player1\": \"bf\","
              " \"player2\": \"dad\", \"gfVersion\": \"gf\", \"stage\": \"nowhere\", \"notes\": []}}");
    auto play = playWeek("lost");
    ASSERT_TRUE(play);
    EXPECT_EQ(PlayState::curStage, "nowhere");
    EXPECT_TRUE(dir.traced({"mods/lost/data/copper-line/copper-line-hard.json: \"stage\" names stages/nowhere.json, which is "
                            "not there; the song uses the default stage's places and camera zoom, with no stage pictures"}));
    EXPECT_FALSE(dir.traced({"the default stage is used"}));
    // What the line says: the default record's places and zoom, nothing built behind the characters.
    EXPECT_DOUBLE_EQ(play->defaultCamZoom, 0.9);
    EXPECT_EQ(std::make_pair(play->BF_X, play->BF_Y), std::make_pair(770.0, 100.0));
    EXPECT_EQ(std::make_pair(play->GF_X, play->GF_Y), std::make_pair(400.0, 130.0));
    EXPECT_EQ(std::make_pair(play->DAD_X, play->DAD_Y), std::make_pair(100.0, 100.0));
    const auto& members = *play->members;
    const auto gfAt = std::find(members.begin(), members.end(), play->gfGroup);
    ASSERT_NE(gfAt, members.end());
    for (auto m = members.begin(); m != gfAt; ++m)
        EXPECT_EQ(*m, std::static_pointer_cast<PxBasic>(play->blammedLightsBlack)) << "only the lights' overlay lies behind";
    // Leave the song as a player would, so that no play state is left running at the stop.
    MusicBeatState::switchState(std::make_shared<StoryMenuState>());
    EXPECT_TRUE(until<StoryMenuState>(3));
}

// A mod's week played from the story menu, whose chart has a song name of 100 KB (led by a mark
// that reverses the text after it), a stage with no file and events the game cannot use: every
// line about the chart names its file and the field, and quotes the name cut to a line's worth
// with its length, so the log stays small and reads in order.
TEST_F(MenuNotices, TheLogNamesTheChartsFileAndFieldAndQuotesAHugeSongNameCut) {
    std::string name = "Loud\u202e";
    while (name.size() < 100 * 1024) name += "abcdefghij";
    dir.write("mods/loud/weeks/loud.json",
              "{\"songs\": [[\"Copper Line\", \"dad\", [0, 0, 0]]], \"weekCharacters\": [\"\", \"bf\", \"gf\"],"
              " \"weekBackground\": \"\", \"storyName\": \"Loud\", \"startUnlocked\": true}");
    const std::string chart = "mods/loud/data/copper-line/copper-line-hard.json";
    dir.write(chart, "{\"song\": {\"song\": \"" + name + "\", \"bpm\": 120, \"speed\": 1, \"needsVoices\": false,"
                     " \"player1\": \"bf\", \"player2\": \"dad\", \"gfVersion\": \"gf\", \"stage\": \"nowhere\", \"notes\": [],"
                     " \"events\": [[1000, [[\"Hey!\", \"BF\", \"\"]]], [\"soon\", [[\"Hey!\", \"\", \"\"]]]]}}");
    ASSERT_TRUE(playWeek("loud"));
    seconds(3);
    ASSERT_EQ(PlayState::SONG.field("song").toString(), name) << "the song keeps its name";

    EXPECT_TRUE(dir.traced({chart + ": \"stage\" names stages/nowhere.json, which is not there;",
                            "the song uses the default stage's places and camera zoom"}));
    EXPECT_TRUE(dir.traced({chart + ": \"events[1]\" [soon,[[Hey!,,]]] has no usable time or list; it is left out"}));
    const std::string quoted = "\"Loud\\u202e" + name.substr(7, 190);
    EXPECT_TRUE(dir.traced({quoted, "...\" (" + std::to_string(name.size()) + " bytes)"}));
    std::size_t bytes = 0;
    for (const std::string& line : dir.traces) {
        bytes += line.size();
        EXPECT_LT(line.size(), 1024u) << line.substr(0, 300);
        EXPECT_EQ(line.find("\u202e"), std::string::npos) << "the mark is written as an escape: " << line.substr(0, 300);
    }
    EXPECT_LT(bytes, 16u * 1024) << "not the name again and again";
    MusicBeatState::switchState(std::make_shared<StoryMenuState>());
    EXPECT_TRUE(until<StoryMenuState>(3));
}

// A week whose first song's name is 100 KB of letters, a terminal's clear-screen and line breaks:
// the story menu's notice is one line within the screen, and the log quotes the name's start with
// the control characters escaped, and its length.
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
    // The name is quoted cut, with its length: the line then fits and ends as the message does.
    EXPECT_TRUE(shown.ends_with(" bytes) in the mods or the assets")) << shown;
    EXPECT_NE(shown.find("...\" ("), std::string::npos) << "the length after the quotes: " << shown;
    EXPECT_GT(shown.size(), 40u) << "as much as the screen shows: " << shown;
    EXPECT_LT(shown.size(), 1024u);
    EXPECT_EQ(shown.find_first_of("\x1b\r\n"), std::string::npos) << "one line, nothing a terminal acts on";
    EXPECT_GE(notice.x, 0);
    EXPECT_LE(notice.x + notice.get_width(), PxG::width) << "the line fits the screen";
    EXPECT_GT(notice.get_width(), PxG::width / 2.0) << "and is not blank";
    // The log quotes the name's start, escaped, in one line, and says how long it is.
    EXPECT_TRUE(dir.traced({"Cannot find the chart file \"data/\\x1b[2j\\x1b[hhuge\\r\\nname" + name.substr(17, 100),
                            "...\" (", " bytes) in the mods or the assets"}));
    for (const std::string& line : dir.traces) {
        EXPECT_EQ(line.find_first_of("\x1b\r\n"), std::string::npos) << line.substr(0, 200);
        EXPECT_LT(line.size(), 1024u) << line.substr(0, 200);
    }
}

}  // namespace
