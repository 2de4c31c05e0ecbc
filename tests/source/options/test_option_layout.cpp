// Where the option screens' lettering lands, measured from the glyphs the screen draws: each value
// starts 80 px right of its label and never over it, also after a change; every label, value and
// header the default content shows lies inside the screen, and the note colour page's header and
// numbers inside their dark band. The screens are opened with the keys a player uses.
#include "tests/source/options/OptionsFixture.h"

#include "engine/PxCamera.h"
#include "engine/math/PxPoint.h"
#include "source/editors/MasterEditorMenu.h"
#include "source/input/ClientPrefs.h"
#include "source/options/BaseOptionsMenu.h"
#include "source/options/GameplayChangersSubstate.h"
#include "source/options/GameplayOption.h"
#include "source/options/GameplaySettingsSubState.h"
#include "source/options/GraphicsSettingsSubState.h"
#include "source/options/Option.h"
#include "source/options/VisualsUISubState.h"
#include "source/screens/Alphabet.h"
#include "source/screens/AttachedText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace optionlayout {

struct Box {
    double left = std::numeric_limits<double>::infinity(), top = left, right = -left, bottom = -left;
    bool empty() const { return left > right; }
};

std::string show(const Box& b) {
    std::ostringstream out;
    out << "[" << b.left << ", " << b.top << " .. " << b.right << ", " << b.bottom << "]";
    return out.str();
}

// The screen box of what a sprite draws: its frame scaled about its origin, through the camera.
Box drawnBox(const PxSprite& s) {
    const PxCamera& cam = *PxG::camera;
    const double sx = std::abs(s.scale->x), sy = std::abs(s.scale->y);
    const double ox = s.x - s.offset->x + s.origin->x - cam.scroll->x * s.scrollFactor->x;
    const double oy = s.y - s.offset->y + s.origin->y - cam.scroll->y * s.scrollFactor->y;
    const double l = ox - s.origin->x * sx, t = oy - s.origin->y * sy;
    const double r = l + s.frameWidth * sx, b = t + s.frameHeight * sy;
    const double cx = cam.width / 2.0, cy = cam.height / 2.0, z = cam.zoom;
    return {cx + (l - cx) * z, cy + (t - cy) * z, cx + (r - cx) * z, cy + (b - cy) * z};
}

// A line of lettering: the union of its glyphs' boxes.
Box lettersBox(const Alphabet& text) {
    Box box;
    if (!text.get_members()) return box;
    for (const PxBasicPtr& member : *text.get_members()) {
        const auto glyph = std::dynamic_pointer_cast<PxSprite>(member);
        if (!glyph || !glyph->exists || !glyph->visible) continue;
        const Box g = drawnBox(*glyph);
        box = {std::min(box.left, g.left), std::min(box.top, g.top), std::max(box.right, g.right), std::max(box.bottom, g.bottom)};
    }
    return box;
}

bool onScreenVertically(const Box& b) { return b.bottom > 0 && b.top < 720; }

struct OptionLayout : optionstest::OptionsTest {
    // Enough frames for the rows to glide to their places.
    void settle() { frames(50); }
    void hold(int code, const std::function<std::string()>& value) {
        down(code);
        std::string last;
        // Past the half second before a held key repeats, until the value stops moving.
        for (int same = 0, i = 0; (i < 40 || same < 10) && i < 3000; ++i) {
            frames(1);
            const std::string now = value();
            same = now == last ? same + 1 : 0;
            last = now;
        }
        up(code), frames(1);
    }
};

// A page of rows: its labels, and the value texts by row (null for rows with a check box).
struct Rows {
    std::vector<std::shared_ptr<Alphabet>> labels;
    std::vector<std::shared_ptr<AttachedText>> values;
    std::function<std::string(int)> name;
};

template <class Page>
Rows rowsOf(Page& page) {
    Rows rows;
    for (int32_t i = 0; i < page.grpOptions->length; ++i) rows.labels.push_back(page.grpOptions->memberAt(i));
    rows.values.resize(rows.labels.size());
    page.grpTexts->forEach([&](const std::shared_ptr<AttachedText>& t) { rows.values.at(static_cast<size_t>(t->ID)) = t; });
    rows.name = [&page](int i) { return page.optionsArray[static_cast<size_t>(i)]->name; };
    return rows;
}

// Every row as the page shows it now: the value 80 px right of its label, and what shows of
// each row inside the screen.
void expectRowsInPlace(const Rows& rows, const std::string& when) {
    for (size_t i = 0; i < rows.labels.size(); ++i) {
        SCOPED_TRACE(rows.name(static_cast<int>(i)) + ", " + when);
        const Box label = lettersBox(*rows.labels[i]);
        ASSERT_FALSE(label.empty());
        if (const auto& value = rows.values[i]) {
            const Box v = lettersBox(*value);
            ASSERT_FALSE(v.empty()) << "the row shows a value";
            EXPECT_NEAR(v.left, label.right + 80, 0.5) << "value " << show(v) << " label " << show(label);
            EXPECT_GT(v.left, label.right) << "the value is clear of its label";
            if (onScreenVertically(v)) {
                EXPECT_GE(v.left, 0) << show(v);
                EXPECT_LE(v.right, 1280) << "value \"" << value->text << "\" " << show(v);
            }
        }
        if (onScreenVertically(label)) {
            EXPECT_GE(label.left, 0) << show(label);
            EXPECT_LE(label.right, 1280) << show(label);
        }
    }
}

// Walks the page: each row selected in turn; on each value row one step to the right, then the
// value held to its lowest and its highest (or every choice of a list row).
template <class Page>
void walkPage(OptionLayout& t, Page& page) {
    const Rows rows = rowsOf(page);
    ASSERT_FALSE(rows.labels.empty());
    int valueRows = 0;
    for (size_t row = 0; row < rows.labels.size(); ++row) {
        ASSERT_EQ(page.curSelected, static_cast<int32_t>(row));
        t.settle();
        expectRowsInPlace(rows, rows.name(static_cast<int>(row)) + " selected");
        if (const auto& value = rows.values[row]) {
            ++valueRows;
            const std::string before = value->text;
            t.tap(PxKey::RIGHT);
            t.settle();
            const std::string selected = rows.name(static_cast<int>(row));
            expectRowsInPlace(rows, selected + " one step right from " + before);
            auto text = [&value] { return value->text; };
            const bool list = page.optionsArray[row]->get_type() == "string";
            if (list) {
                for (size_t k = 0; k < page.optionsArray[row]->options.size(); ++k) {
                    t.tap(PxKey::RIGHT);
                    expectRowsInPlace(rows, selected + " showing " + value->text);
                }
            } else {
                t.hold(PxKey::LEFT, text);
                expectRowsInPlace(rows, selected + " held to " + value->text);
                t.hold(PxKey::RIGHT, text);
                expectRowsInPlace(rows, selected + " held to " + value->text);
            }
        }
        t.tap(PxKey::DOWN);
    }
    EXPECT_GT(valueRows, 0);
}

struct PageCase {
    const char* name;
    int optionsRow;  // the row of the options screen that opens it
    std::function<bool(const std::shared_ptr<PxSubState>&)> is;
};

TEST_F(OptionLayout, EachSettingsPagePutsItsValuesRightOfTheirLabelsAndInsideTheScreen) {
    const PageCase cases[] = {
        {"Graphics", 3, [](const auto& s) { return bool(std::dynamic_pointer_cast<GraphicsSettingsSubState>(s)); }},
        {"Visuals and UI", 4, [](const auto& s) { return bool(std::dynamic_pointer_cast<VisualsUISubState>(s)); }},
        {"Gameplay", 5, [](const auto& s) { return bool(std::dynamic_pointer_cast<GameplaySettingsSubState>(s)); }},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        resetPageStatics();
        auto screen = openOptions();
        for (int i = 0; i < c.optionsRow; ++i) tap(PxKey::DOWN);
        tap(PxKey::ENTER);
        ASSERT_TRUE(c.is(screen->subState));
        auto page = std::dynamic_pointer_cast<BaseOptionsMenu>(screen->subState);
        ASSERT_TRUE(page);
        frames(6);
        const Box title = lettersBox(*page->titleText);
        EXPECT_GE(title.left, 0);
        EXPECT_LE(title.right, 1280) << show(title);
        walkPage(*this, *page);
        endGame();
    }
}

TEST_F(OptionLayout, TheModifierMenuPutsItsValuesRightOfTheirLabelsAndInsideTheScreen) {
    start<FreeplayState>();
    seconds(1.3);
    tap(PxKey::CONTROL);
    auto menu = std::dynamic_pointer_cast<GameplayChangersSubstate>(current<FreeplayState>()->subState);
    ASSERT_TRUE(menu);
    frames(6);
    walkPage(*this, *menu);
}

TEST_F(OptionLayout, TheNoteColourHeaderAndNumbersStayInsideTheirBand) {
    auto screen = openOptions();
    tap(PxKey::ENTER);
    auto page = std::dynamic_pointer_cast<NotesSubState>(screen->subState);
    ASSERT_TRUE(page);
    frames(6);
    const Box band = drawnBox(*page->blackBG);
    ASSERT_NEAR(band.left, 205, 1e-9);
    ASSERT_NEAR(band.right, 1075, 1e-9);
    auto inBand = [&](const Alphabet& text, const std::string& what) {
        const Box b = lettersBox(text);
        EXPECT_GE(b.left, band.left) << what << " \"" << text.text << "\" " << show(b);
        EXPECT_LE(b.right, band.right) << what << " \"" << text.text << "\" " << show(b);
        EXPECT_GE(b.top, 0) << what;
        EXPECT_LE(b.bottom, 720) << what;
    };
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        inBand(*page->hsbText, "the header");
        // Each number of the row at both ends of its range.
        for (int column = 0; column < 3; ++column) {
            const Alphabet& number = *page->grpNumbers->memberAt(row * 3 + column);
            tap(PxKey::ENTER);
            ASSERT_TRUE(page->changingNote);
            const std::string limit = column == 0 ? "180" : "100";
            for (int key : {PxKey::LEFT, PxKey::RIGHT}) {
                hold(key, [&number] { return number.text; });
                ASSERT_EQ(number.text, (key == PxKey::LEFT ? "-" : "") + limit) << "held to the end of its range";
                inBand(number, "a number");
            }
            tap(PxKey::ENTER);
            tap(PxKey::RIGHT);
        }
        tap(PxKey::DOWN);
    }
}

TEST_F(OptionLayout, TheEditorHubsRowsStayInsideTheScreen) {
    start<MainMenuState>();
    seconds(0.5);
    tap(PxKey::SEVEN);
    seconds(1.5);
    auto hub = current<MasterEditorMenu>();
    ASSERT_TRUE(hub);
    for (size_t row = 0; row < hub->options.size(); ++row) {
        frames(50);
        hub->grpTexts->forEach([&](const std::shared_ptr<Alphabet>& text) {
            const Box b = lettersBox(*text);
            if (!onScreenVertically(b)) return;
            EXPECT_GE(b.left, 0) << text->text;
            EXPECT_LE(b.right, 1280) << "\"" << text->text << "\" with row " << row << " selected: " << show(b);
        });
        tap(PxKey::DOWN);
    }
}

}  // namespace optionlayout
