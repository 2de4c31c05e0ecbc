// The pointer in the editors that have drop-down lists, reached through the editor hub, drawing
// off: opening, scrolling and closing each list of each page, and clicks on the empty spots of
// every page (the places a closed list's rows lie among them), change no list's choice and not a
// byte of what the editor's save would write.
#include "tests/source/editors/EditorFixture.h"
#include "tests/source/editors/chart/ChartEditorFixture.h"
#include "tests/source/play/NoteTestSupport.h"

#include "engine/addons/ui/PxInputText.h"
#include "engine/addons/ui/PxUI9SliceSprite.h"
#include "engine/addons/ui/PxUITabMenu.h"
#include "engine/group/PxSpriteGroup.h"
#include "engine/group/PxTypedGroupBase.h"
#include "engine/text/PxText.h"
#include "source/editors/EditorFile.h"
#include "source/editors/MasterEditorMenu.h"
#include "source/editors/PxUIDropDownHeader.h"
#include "source/editors/PxUIDropDownMenuCustom.h"
#include "source/editors/DropDownButton.h"
#include "source/editors/character/CharacterEditorState.h"
#include "source/editors/chart/ChartEditorFiles.h"
#include "source/editors/chart/ChartingState.h"
#include "source/editors/dialogue/DialogueCharacterEditorState.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using ListPtr = std::shared_ptr<PxUIDropDownMenuCustom>;

// Five animations, so the animation and ghost lists reach past the widgets under them.
const char* const kCharacter =
    R"({"image":"chars/edit","healthicon":"bf","scale":1,"sing_duration":4,)"
    R"("animations":[{"anim":"idle","name":"Edit idle","fps":24,"loop":false,"indices":[],"offsets":[0,0]},)"
    R"({"anim":"singLEFT","name":"Edit left","fps":24,"loop":false,"indices":[],"offsets":[1,0]},)"
    R"({"anim":"singDOWN","name":"Edit down","fps":24,"loop":false,"indices":[],"offsets":[0,-2]},)"
    R"({"anim":"singUP","name":"Edit up","fps":24,"loop":false,"indices":[],"offsets":[0,3]},)"
    R"({"anim":"singRIGHT","name":"Edit right","fps":24,"loop":false,"indices":[],"offsets":[-4,0]}],)"
    R"("position":[0,0],"camera_position":[0,0],"flip_x":false,"no_antialiasing":false,"healthbar_colors":[49,176,209]})";

const char* const kPortrait = R"({
	"image": "bf",
	"dialogue_pos": "right",
	"scale": 1,
	"position": [0, 0],
	"animations": [
		{"anim": "talk", "loop_name": "BF Portrait talk", "loop_offsets": [0, 0], "idle_name": "BF Portrait idle", "idle_offsets": [0, 0]},
		{"anim": "angry", "loop_name": "BF Portrait angry", "loop_offsets": [1, 0], "idle_name": "BF Portrait angry idle", "idle_offsets": [0, 1]},
		{"anim": "sad", "loop_name": "BF Portrait sad", "loop_offsets": [2, 0], "idle_name": "BF Portrait sad idle", "idle_offsets": [0, 2]}
	]
})";

// Every object of a tree of groups, depth first; `descend` says whether to look into one.
void walk(const PxBasicPtr& b, const std::function<bool(const PxBasicPtr&)>& descend) {
    if (!b || !descend(b)) return;
    if (auto g = std::dynamic_pointer_cast<PxSpriteGroup>(b)) {
        for (const auto& m : g->membersValue()) walk(m, descend);
    } else if (auto plain = std::dynamic_pointer_cast<PxTypedGroupBase>(b)) {
        for (int32_t i = 0; i < plain->slotCount(); ++i) walk(plain->memberAt(i), descend);
    }
}

template <class T>
std::vector<std::shared_ptr<T>> allOf(const PxBasicPtr& root) {
    std::vector<std::shared_ptr<T>> out;
    walk(root, [&out](const PxBasicPtr& b) {
        if (auto t = std::dynamic_pointer_cast<T>(b)) {
            out.push_back(t);
            return false;
        }
        return true;
    });
    return out;
}

struct Point {
    double x, y;
};

Point centre(const PxSprite& s) { return {s.x + s.get_width() / 2, s.y + s.get_height() / 2}; }

// Whether a shown widget of the page lies under the point (a little margin around each); plain
// labels take no clicks and do not count.
bool occupied(const PxBasicPtr& page, Point p) {
    bool hit = false;
    walk(page, [&](const PxBasicPtr& b) {
        if (!b->visible || hit) return false;
        if (std::dynamic_pointer_cast<PxSpriteGroup>(b)) return true;
        if (!std::dynamic_pointer_cast<PxTypedGroupBase>(b)) {
            auto s = std::dynamic_pointer_cast<PxSprite>(b);
            const bool label = std::dynamic_pointer_cast<PxText>(b) && !std::dynamic_pointer_cast<PxInputText>(b);
            if (s && !label) {
                constexpr double m = 4;
                hit = p.x >= s->x - m && p.x <= s->x + s->get_width() + m && p.y >= s->y - m && p.y <= s->y + s->get_height() + m;
            }
            return false;
        }
        return true;
    });
    return hit;
}

struct EditorPointerTest : editortest::EditorFixture {
    void SetUp() override {
        EditorFixture::SetUp();
        gametest::useDefaultContent();
        charttest::ChartEditorFixture::resetEditorStatics();
        chartest::writeAtlas(dir, "chars/edit", {{"Edit idle", 2}, {"Edit left", 2}, {"Edit down", 2}, {"Edit up", 2}, {"Edit right", 2}});
        dir.write("mods/characters/bf.json", kCharacter);
        for (const char* other : {"dad", "gf", "vex", "pico", "mom"})
            dir.write(std::string("mods/characters/") + other + ".json", R"({"image":"chars/edit","animations":[],"healthicon":"face"})");
        dir.write("assets/images/dialogue/bf.json", kPortrait);
    }
    void TearDown() override {
        charttest::ChartEditorFixture::resetEditorStatics();
        EditorFixture::TearDown();
    }

    // The hub's row of that name, chosen with the keys and opened with Enter.
    template <class E>
    std::shared_ptr<E> openFromHub(const std::string& entry) {
        start<MasterEditorMenu>();
        frames(2);
        auto hub = current<MasterEditorMenu>();
        if (!hub) return nullptr;
        for (size_t i = 0; i < hub->options.size() && hub->options[static_cast<size_t>(hub->curSelected)] != entry; ++i)
            press(PxKey::DOWN);
        press(PxKey::ENTER);
        seconds(1);  // through the loading step
        // Then the editor's opening fade, a substate that holds its input while it runs.
        for (int i = 0; i < 300 && PxG::get_state() && PxG::get_state()->subState; ++i) frame(17);
        frames(2);
        return current<E>();
    }
    void click(Point p) {
        stage->dispatchMouseMove(p.x, p.y, false);
        frame(17);
        stage->dispatchMouseButton(true, 0, p.x, p.y, 1);
        frame(17);
        stage->dispatchMouseButton(false, 0, p.x, p.y, 1);
        frame(17);
    }
    void wheel(int delta) {
        stage->dispatchMouseWheel(stage->pointerX(), stage->pointerY(), delta);
        frame(17);
    }
    static std::vector<std::string> choices(const std::vector<ListPtr>& lists) {
        std::vector<std::string> out;
        for (const auto& l : lists) out.push_back(l->get_selectedId() + ":" + l->get_selectedLabel());
        return out;
    }
    static bool anyOpen(const std::vector<ListPtr>& lists) {
        for (const auto& l : lists)
            if (l->dropPanel->visible) return true;
        return false;
    }
    // The empty spots of a page inside its menu's panel: the places of every row of its closed
    // lists, the last row first (a click on the selected row would change nothing to see), then a
    // grid over the panel, less those under a shown widget.
    static std::vector<Point> emptySpots(const PxUITabMenu& menu, const PxBasicPtr& page) {
        const auto back = menu.getBack();
        std::vector<Point> candidates;
        for (const auto& list : allOf<PxUIDropDownMenuCustom>(page))
            for (auto row = list->list.rbegin(); row != list->list.rend(); ++row) {
                candidates.push_back(centre(**row));
                candidates.push_back({(*row)->x + 6, (*row)->y + (*row)->get_height() / 2});
            }
        constexpr double step = 45;
        for (double y = back->y + 10; y < back->y + back->get_height() - 4; y += step)
            for (double x = back->x + 10; x < back->x + back->get_width() - 4; x += step) candidates.push_back({x, y});
        std::vector<Point> out;
        for (const Point p : candidates) {
            const bool inside = p.x > back->x && p.x < back->x + back->get_width() && p.y > back->y && p.y < back->y + back->get_height();
            if (inside && !occupied(page, p)) out.push_back(p);
        }
        return out;
    }

    // Every page of every tab menu of the running editor: every empty spot clicked, then each list
    // opened on its header, scrolled down and up by the wheel and closed on its header. `saved` is
    // the text the editor's save writes now. Stops at the first click that changed something.
    void pointAtEverything(const std::function<std::string()>& saved) {
        const auto screen = PxG::get_state();
        ASSERT_TRUE(screen);
        const auto lists = allOf<PxUIDropDownMenuCustom>(screen);
        ASSERT_FALSE(lists.empty());
        const auto menus = allOf<PxUITabMenu>(screen);
        ASSERT_FALSE(menus.empty());
        const auto chosen = choices(lists);
        const std::string file = saved();
        size_t listsSeen = 0, spots = 0;
        for (const auto& menu : menus)
            for (const auto& tab : menu->getTabs()) {
                const std::string name = tab->name.value_or("");
                SCOPED_TRACE("page " + name);
                click(centre(*tab));
                ASSERT_EQ(menu->get_selected_tab_id(), name) << "the tab answers where it is drawn";
                const PxBasicPtr page = menu->getTabGroup(name);
                ASSERT_TRUE(page);
                for (const Point p : emptySpots(*menu, page)) {
                    SCOPED_TRACE("a click on an empty spot at " + std::to_string(p.x) + ", " + std::to_string(p.y));
                    ++spots;
                    click(p);
                    ASSERT_EQ(choices(lists), chosen);
                    ASSERT_FALSE(anyOpen(lists));
                    ASSERT_EQ(saved(), file);
                }
                for (const auto& list : allOf<PxUIDropDownMenuCustom>(page)) {
                    SCOPED_TRACE("the list showing " + list->get_selectedLabel() + " at " + std::to_string(list->x) + ", " +
                                 std::to_string(list->y));
                    ++listsSeen;
                    const Point header = centre(*list->header->background);
                    click(header);
                    ASSERT_TRUE(list->dropPanel->visible) << "the header opens its list";
                    ASSERT_EQ(choices(lists), chosen);
                    if (list->list.size() > 1) {
                        wheel(-1);
                        EXPECT_EQ(list->currentScroll, 1);
                        wheel(1);
                        EXPECT_EQ(list->currentScroll, 0);
                    }
                    click(header);
                    EXPECT_FALSE(list->dropPanel->visible) << "the header closes its list";
                    ASSERT_EQ(choices(lists), chosen);
                    ASSERT_EQ(saved(), file);
                }
            }
        EXPECT_EQ(listsSeen, lists.size()) << "every list lies on a page";
        EXPECT_GT(spots, 0u);
    }
};

TEST_F(EditorPointerTest, TheChartEditorsListsTakeOnlyTheirOwnClicks) {
    auto editor = openFromHub<ChartingState>("Chart Editor");
    ASSERT_TRUE(editor);
    pointAtEverything([] { return ChartEditorFiles::chartText(PlayState::SONG); });
}

TEST_F(EditorPointerTest, TheCharacterEditorsListsTakeOnlyTheirOwnClicks) {
    auto editor = openFromHub<CharacterEditorState>("Character Editor");
    ASSERT_TRUE(editor);
    ASSERT_GE(editor->ghostDropDown->list.size(), 5u);
    pointAtEverything([editor] { return editor->characterFileText(); });
}

TEST_F(EditorPointerTest, ThePortraitEditorsListTakesOnlyItsOwnClicks) {
    auto editor = openFromHub<DialogueCharacterEditorState>("Dialogue Portrait Editor");
    ASSERT_TRUE(editor);
    ASSERT_EQ(editor->animationDropDown->list.size(), 3u);
    pointAtEverything([editor] { return EditorFile::jsonText(editor->record()); });
}

// The Boyfriend list opens over the Girlfriend and Opponent headers: the click that picks one of
// its rows is that list's alone.
TEST_F(EditorPointerTest, ARowChosenOverAnotherListsHeaderOpensNothingElse) {
    auto editor = openFromHub<ChartingState>("Chart Editor");
    ASSERT_TRUE(editor);
    const auto lists = allOf<PxUIDropDownMenuCustom>(editor->UI_box->getTabGroup("Song"));
    ListPtr boyfriend;
    for (const auto& l : lists)
        if (l->get_selectedLabel() == "bf") boyfriend = l;
    ASSERT_TRUE(boyfriend);
    for (size_t row = 1; row <= 3; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        click(centre(*boyfriend->header->background));
        ASSERT_TRUE(boyfriend->dropPanel->visible);
        const std::string name = boyfriend->list[row]->labelText();
        auto others = choices(lists);
        click(centre(*boyfriend->list[row]));
        EXPECT_EQ(boyfriend->get_selectedLabel(), name);
        EXPECT_EQ(PlayState::SONG.field("player1").toString(), name);
        EXPECT_FALSE(anyOpen(lists)) << "no list under the chosen row opened";
        auto now = choices(lists);
        for (size_t i = 0; i < lists.size(); ++i)
            if (lists[i] != boyfriend) EXPECT_EQ(now[i], others[i]);
    }
}

}  // namespace
