// The editors in the real game on a copy of the default content: from the main menu's editor
// hub a new week is made and saved into a mod folder through a stand-in dialog program, and
// after a restart the story menu and free play list it; a dialogue line and a portrait offset
// are edited and saved, and a story song's dialogue shows them; the dialogue editor's panel is
// drawn over its portrait (the one test here that draws).
#include "E2EGame.h"

#include "source/content/WeekData.h"
#include "source/cutscenes/DialogueBoxOrvel.h"
#include "source/editors/dialogue/DialogueCharacterEditorState.h"
#include "source/editors/dialogue/DialogueEditorState.h"
#include "engine/addons/ui/PxUITabMenu.h"
#include "engine/addons/ui/PxUI.h"
#include "engine/ui/PxButton.h"
#include "source/editors/MasterEditorMenu.h"
#include "source/editors/week/WeekEditorState.h"
#include "source/play/PlayState.h"
#include "source/screens/FlashingState.h"
#include "source/screens/FreeplayState.h"
#include "source/screens/MainMenuState.h"
#include "source/screens/StoryMenuState.h"
#include "source/screens/TitleState.h"

#include "platform/app/Window.h"
#include "platform/display/BitmapData.h"
#include "platform/system/FileSystem.h"
#include "runtime/Json.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace {

namespace fs = std::filesystem;

struct EditorsRun : e2e::GameRun {
    std::string root;
    std::string oldPath;

    void SetUp() override {
        GameRun::SetUp();
        char tmpl[] = "/tmp/kelvor-e2e-editors-XXXXXX";
        root = ::mkdtemp(tmpl);
        for (const char* d : {"assets", "manifest"})
            fs::copy(fs::path(KELVOR_CONTENT_ROOT) / d, fs::path(root) / d, fs::copy_options::recursive);
        fs::create_directories(root + "/mods/mymod/weeks");
        fs::create_directories(root + "/mods/images/dialogue");
        // The dialog program: answers with the path the test put in "answer", logs its arguments.
        fs::create_directories(root + "/bin");
        write("bin/zenity", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + root +
                                "/dialog-args\"\ncat \"" + root + "/answer\"\n");
        fs::permissions(root + "/bin/zenity", fs::perms::owner_all);
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (root + "/bin:" + oldPath).c_str(), 1);
        fs::current_path(root);
        StoryMenuState::curWeek = 0;
        StoryMenuState::weekCompleted = std::make_shared<rt::StringMap>();
        WeekEditorState::weekFileName = "week1";
    }
    void TearDown() override {
        GameRun::TearDown();
        ::setenv("PATH", oldPath.c_str(), 1);
        fs::current_path(KELVOR_CONTENT_ROOT);
        std::error_code ec;
        fs::remove_all(root, ec);
        Paths::currentModDirectory.clear();
    }
    void write(const std::string& path, const std::string& text) {
        std::ofstream(root + "/" + path, std::ios::binary) << text;
    }
    void answer(const std::string& path) { write("answer", root + "/" + path + "\n"); }
    std::string read(const std::string& path) { return platform::FileSystem::getContent(root + "/" + path); }

    void start() {
        app = ApplicationMain::launch(rt::Dynamic(rt::makeRecord({{"rootPath", root + "/"}})));
        ASSERT_TRUE(app);
        app->setDrawing(false);
        if (until<FlashingState>(3)) key(SDLK_RETURN);
        ASSERT_TRUE(until<TitleState>(3));
    }
    void toMainMenu() {
        MusicBeatState::switchState(std::make_shared<MainMenuState>());
        ASSERT_TRUE(until<MainMenuState>(3));
        seconds(1);
    }
    void mouse(int x, int y, bool click) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        app->handleEvent(e);
        app->runFrames(1);
        if (!click) return;
        e = {};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        app->handleEvent(e);
        app->runFrames(1);
        e.type = SDL_MOUSEBUTTONUP;
        app->handleEvent(e);
        app->runFrames(2);
    }
    void click(const PxObjectPtr& o) {
        ASSERT_TRUE(o);
        mouse(static_cast<int>(o->x + o->get_width() / 2), static_cast<int>(o->y + o->get_height() / 2), true);
    }
    // The field's text replaced by typing: the caret to the end, the old text deleted.
    void retype(const PxUIInputTextPtr& field, const std::string& text) {
        click(field);
        ASSERT_TRUE(field->hasFocus);
        key(SDLK_END);
        for (size_t i = field->get_text().size(); i > 0; --i) key(SDLK_BACKSPACE);
        type(text);
    }
    // From the main menu through the editor key to the hub's entry at `index`.
    template <class Editor>
    std::shared_ptr<Editor> openEditor(int index) {
        key(SDLK_7);
        auto hub = until<MasterEditorMenu>(3);
        if (!hub) return nullptr;
        seconds(1.5);
        for (int i = 0; i < index; ++i) key(SDLK_DOWN);
        key(SDLK_RETURN);
        auto editor = until<Editor>(4);
        seconds(1.5);
        return editor;
    }
};

TEST_F(EditorsRun, ANewWeekSavedIntoAModShowsInStoryModeAndFreePlay) {
    start();
    toMainMenu();
    key(SDLK_7);
    auto hub = until<MasterEditorMenu>(3);
    ASSERT_TRUE(hub) << "the main menu's editor key opens the hub";
    seconds(1.5);
    EXPECT_EQ(hub->directoryTxt->get_text(), "< NO MOD DIRECTORY LOADED >");
    key(SDLK_RIGHT);
    EXPECT_EQ(hub->directoryTxt->get_text(), "< LOADED MOD DIRECTORY: MYMOD >");
    EXPECT_EQ(Paths::currentModDirectory, "mymod");
    key(SDLK_RETURN);
    auto week = until<WeekEditorState>(4);
    ASSERT_TRUE(week);
    seconds(1.5);

    retype(week->songsInputText, "alpha, beta");
    EXPECT_EQ(WeekEditorState::songNames(week->weekFile), (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_EQ(week->txtTracklist->get_text(), "ALPHA\nBETA\n");
    retype(week->weekFileInputText, "myweek");
    key(SDLK_RETURN);
    EXPECT_FALSE(week->weekFileInputText->hasFocus) << "enter ends the typing";
    EXPECT_EQ(WeekEditorState::weekFileName, "myweek");

    answer("mods/mymod/weeks/myweek.json");
    mouse(760, 660, true);  // "Save Week"
    ASSERT_TRUE(untilDialogsEnd());
    const std::string saved = read("mods/mymod/weeks/myweek.json");
    EXPECT_NE(saved.find("\"alpha\""), std::string::npos) << saved;
    EXPECT_NE(read("dialog-args").find("\n--filename=" + root + "/myweek.json\n"), std::string::npos)
        << "the proposed name is one argument of the dialog program";

    key(SDLK_ESCAPE);
    ASSERT_TRUE(until<MasterEditorMenu>(3)) << "escape leads back to the hub";
    stop();

    start();
    MusicBeatState::switchState(std::make_shared<StoryMenuState>());
    auto story = until<StoryMenuState>(3);
    ASSERT_TRUE(story);
    seconds(1.2);
    const auto& weeks = WeekData::weeksList;
    const auto at = std::find(weeks.begin(), weeks.end(), "myweek");
    ASSERT_NE(at, weeks.end()) << "the saved week is one of the story menu's weeks";
    for (auto i = weeks.begin(); i != at; ++i) key(SDLK_DOWN);
    EXPECT_EQ(story->txtTracklist->get_text(), "ALPHA\nBETA\n");
    EXPECT_EQ(story->txtWeekTitle->get_text(), "YOUR NEW WEEK");

    MusicBeatState::switchState(std::make_shared<FreeplayState>());
    auto freeplay = until<FreeplayState>(3);
    ASSERT_TRUE(freeplay);
    std::vector<std::string> rows;
    for (const auto& song : freeplay->songs) rows.push_back(song->songName);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "alpha"), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "beta"), rows.end());
}

TEST_F(EditorsRun, AnEditedDialogueLineAndPortraitOffsetShowInAStorySong) {
    start();
    toMainMenu();
    auto portraits = openEditor<DialogueCharacterEditorState>(3);
    ASSERT_TRUE(portraits);
    click(portraits->UI_mainbox->getTab("Animations"));
    ASSERT_EQ(portraits->UI_mainbox->get_selected_tab_id(), "Animations");
    for (int i = 0; i < 3; ++i) key(SDLK_a);
    key(SDLK_UP);
    EXPECT_EQ(portraits->offsetLoopText->get_text(), "Loop: [3,0]");
    EXPECT_EQ(portraits->offsetIdleText->get_text(), "Idle: [0,1]");
    click(portraits->UI_mainbox->getTab("Character"));
    ASSERT_EQ(portraits->UI_mainbox->get_selected_tab_id(), "Character");
    answer("mods/images/dialogue/bf.json");
    mouse(1170, 610, true);  // "Save Character"
    ASSERT_TRUE(untilDialogsEnd());
    ASSERT_TRUE(fs::exists(root + "/dialog-args")) << "the save button opens the dialog";
    EXPECT_NE(read("mods/images/dialogue/bf.json").find("\"loop_offsets\": [\n\t\t\t\t3,"), std::string::npos);
    EXPECT_NE(read("dialog-args").find("\n--filename=" + root + "/bf.json\n"), std::string::npos);
    key(SDLK_ESCAPE);
    auto hub = until<MasterEditorMenu>(3);
    ASSERT_TRUE(hub);
    seconds(1.5);

    EXPECT_EQ(hub->curSelected, 0) << "a new hub starts on its first row";
    key(SDLK_DOWN);
    key(SDLK_DOWN);
    key(SDLK_RETURN);
    auto dialogue = until<DialogueEditorState>(4);
    ASSERT_TRUE(dialogue);
    seconds(1.5);
    retype(dialogue->lineInputText, "hello there");
    EXPECT_EQ(dialogue->currentLine().field("text").toString(), "hello there");
    mouse(300, 300, true);  // away from the field: the editor's keys are live again
    EXPECT_FALSE(dialogue->lineInputText->hasFocus);
    answer("assets/data/tutorial/dialogue.json");
    mouse(1200, 175, true);  // "Save Dialogue"
    ASSERT_TRUE(untilDialogsEnd());
    EXPECT_NE(read("assets/data/tutorial/dialogue.json").find("hello there"), std::string::npos);
    stop();

    start();
    MusicBeatState::switchState(std::make_shared<StoryMenuState>());
    ASSERT_TRUE(until<StoryMenuState>(3));
    seconds(1.2);
    key(SDLK_RETURN);
    auto play = until<PlayState>(4);
    ASSERT_TRUE(play);
    ASSERT_TRUE(runUntil(4, [&] { return play->orvelDialogue != nullptr; })) << "the tutorial opens with its dialogue";
    const auto box = play->orvelDialogue;
    const rt::Array lines = box->lines();
    ASSERT_TRUE(lines && !lines->empty());
    EXPECT_EQ(lines->at(0).field("text").toString(), "hello there");
    ASSERT_TRUE(runUntil(3, [&] { return !box->arrayCharacters.empty(); }));
    bool found = false;
    for (const auto& c : box->arrayCharacters) {
        if (c->curCharacter != "bf") continue;
        found = true;
        const rt::Dynamic talk = c->dialogueAnimations->get("talk");
        EXPECT_EQ(rt::json::stringify(talk.field("loop_offsets")), "[3,0]");
        EXPECT_EQ(rt::json::stringify(talk.field("idle_offsets")), "[0,1]");
    }
    EXPECT_TRUE(found) << "the line's portrait is on the box";
}


// The dialogue editor, reached from the hub as a player reaches it: its panel is drawn over the
// portrait at the panel's own fade of 0.8. Where the default portrait's cap lies under the panel's
// back, at most a fifth of the cap shows through, and clicks on the panel's tab fade it no further.
TEST_F(EditorsRun, TheDialogueEditorsPanelIsDrawnOverThePortrait) {
    start();
    toMainMenu();
    key(SDLK_7);
    ASSERT_TRUE(until<MasterEditorMenu>(3));
    seconds(1.5);
    for (SDL_Keycode k : {SDLK_RIGHT, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}) key(k);
    auto editor = until<DialogueEditorState>(4);
    ASSERT_TRUE(editor);
    seconds(1.5);
    const auto panel = editor->UI_box;
    const auto back = panel->getBack();
    const auto page = panel->getTabGroup("Dialogue Line");
    ASSERT_TRUE(back && page && editor->character);

    // The back's pixels that the portrait's box covers, clear of the page's widgets.
    const auto& c = *editor->character;
    const int left = static_cast<int>(std::ceil(std::max(back->x, c.x))), top = static_cast<int>(std::ceil(std::max(back->y, c.y)));
    const int right = static_cast<int>(std::min(back->x + back->get_width(), c.x + c.get_width()));
    const int bottom = static_cast<int>(std::min(back->y + back->get_height(), c.y + c.get_height()));
    ASSERT_TRUE(left < right && top < bottom) << "the default portrait reaches under the panel";
    const auto onWidget = [&](int x, int y) {
        for (const auto& m : page->membersValue()) {
            auto w = std::dynamic_pointer_cast<PxSprite>(m);
            if (w && x >= w->x - 2 && x < w->x + w->get_width() + 2 && y >= w->y - 2 && y < w->y + w->get_height() + 2)
                return true;
        }
        return false;
    };
    const auto shot = [&](bool portrait, bool panelShown) {
        editor->character->visible = portrait;
        panel->set_visible(panelShown);
        drawnFrames(1);
        auto frame = app->window()->captureFrame();
        editor->character->visible = true;
        panel->set_visible(true);
        return frame;
    };
    const auto channel = [](uint32_t p, int sh) { return static_cast<int>((p >> sh) & 0xFF); };
    // How much of the portrait comes through the panel: 0 fully covered, 1 drawn on top.
    const auto worstShare = [&](int& counted) {
        const auto ground = shot(false, false), portrait = shot(true, false), panelAlone = shot(false, true),
                   both = shot(true, true);
        double worst = 0;
        counted = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                if (onWidget(x, y)) continue;
                const uint32_t g = ground->getPixel32(x, y), p = portrait->getPixel32(x, y);
                int sh = 0, span = 0;  // the channel in which the portrait stands out most
                for (int k = 0; k < 24; k += 8)
                    if (const int d = std::abs(channel(p, k) - channel(g, k)); d > span) {
                        span = d;
                        sh = k;
                    }
                if (span < 96) continue;  // the portrait is clear or close to the grey here
                const double share = std::abs(channel(both->getPixel32(x, y), sh) - channel(panelAlone->getPixel32(x, y), sh)) /
                                     static_cast<double>(span);
                worst = std::max(worst, share);
                ++counted;
            }
        return worst;
    };
    int counted = 0;
    EXPECT_LE(worstShare(counted), 0.25) << "the panel at 0.8 lets a fifth of the portrait through";
    EXPECT_GE(counted, 200) << "pixels of the cap under the panel's back";
    for (int i = 0; i < 3; ++i) click(panel->getTab("Dialogue Line"));
    EXPECT_LE(worstShare(counted), 0.25) << "clicks on its tab leave the panel as it was";
}

}  // namespace
