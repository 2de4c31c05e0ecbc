// Text fields painted into bitmaps and composited on the stage, checked pixel by pixel.
#include <gtest/gtest.h>

#include <numbers>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/app/Window.h"
#include "platform/app/WindowAttributes.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/geom/ColorTransform.h"
#include "platform/geom/Matrix.h"
#include "platform/text/TextField.h"
#include "platform/text/TextFormat.h"

using namespace platform;

namespace {


// The box is set to the caller's size after the text is in place, so a string longer than w runs
// past the box instead of widening it. The clipping checks rely on that overflow.
TextFieldPtr redText(const std::string& text, double w, double h, double size = 20) {
    auto tf = TextField::create();
    tf->setDefaultTextFormat(TextFormat("DejaVu Sans", size, 0xFF0000));
    tf->setText(text);
    tf->setWidth(w);
    tf->setHeight(h);
    return tf;
}

// A passing test needs zero for the last two counts, but an empty bitmap would give that too, so
// the first two counts are held to lower bounds.
struct Census {
    int painted = 0;     // pixels with any alpha
    int opaque = 0;      // fully opaque ones
    int offColour = 0;   // painted pixels whose colour is not the expected one
    int outside = 0;     // painted pixels outside the allowed area
};

// Shift 24 selects alpha, 16 red, 8 green and 0 blue: channel(0xFF204080, 16) is 0x20.
uint32_t channel(uint32_t argb, int shift) { return (argb >> shift) & 0xFF; }

// Counts painted pixels; `inside(x, y)` tells whether a pixel centre may be painted.
template <typename Inside>
Census census(const BitmapData& bmp, uint32_t rgb, Inside inside) {
    Census c;
    for (int y = 0; y < bmp.height(); ++y)
        for (int x = 0; x < bmp.width(); ++x) {
            uint32_t p = bmp.getPixel32(x, y);
            if (channel(p, 24) == 0) continue;
            ++c.painted;
            if (channel(p, 24) == 255) ++c.opaque;
            // One channel more than 8 away is enough to reject the colour. Against red, 0xF70000
            // passes (255 - 247 = 8) and 0xF60000 does not.
            bool near = true;
            for (int s : {16, 8, 0})
                if (std::abs(int(channel(p, s)) - int(channel(rgb, s))) > 8) near = false;
            if (!near) ++c.offColour;
            // The predicate works on continuous coordinates, so it gets the pixel's centre: pixel
            // (20, 15) is tested as (20.5, 15.5).
            if (!inside(x + 0.5, y + 0.5)) ++c.outside;
        }
    return c;
}

// Whether a target point maps back into the field box (grown by `slack` field pixels).
auto inBox(const Matrix& m, double w, double h, double slack) {
    // Invert works in place, so a copy is inverted and the caller's matrix stays as it was.
    // Mapping the point back turns even a rotated box into a plain range check. With the
    // translation (20.5, 15.25), the centre (20.5, 15.5) maps to (0, 0.25), which is inside.
    Matrix inv = m;
    inv.invert();
    // Everything is captured by value, because the returned predicate outlives this function's
    // locals.
    return [inv, w, h, slack](double x, double y) {
        Point p = inv.transformPoint({x, y});
        return p.x >= -slack && p.y >= -slack && p.x <= w + slack && p.y <= h + slack;
    };
}

} // namespace

// The same overflowing text is drawn under four matrices, and the painted pixels are judged in the
// field's own space, so one rule for the box serves them all.
TEST(TextDraw, GlyphsInTheTextColourInsideTheBoxOnly) {
    // The text is much wider than its box, so unclipped glyphs would land outside it.
    const double w = 90, h = 30;
    struct Case {
        const char* name;
        Matrix m;
    } cases[] = {
        {"whole-pixel translation", Matrix(1, 0, 0, 1, 20, 15)},
        {"fractional translation", Matrix(1, 0, 0, 1, 20.5, 15.25)},
        {"scaled", Matrix(2, 0, 0, 1.5, 10, 10)},
        {"rotated", Matrix(std::cos(std::numbers::pi / 6), std::sin(std::numbers::pi / 6), -std::sin(std::numbers::pi / 6), std::cos(std::numbers::pi / 6), 60, 5)},
    };
    for (const Case& c : cases) {
        auto tf = redText("Overflowing text runs past the box", w, h);
        auto bmp = BitmapData::create(320, 200, true, 0);
        bmp->draw(*tf, &c.m);
        // The slack of 0.75 is in field pixels and grows with the scale: in the scaled case it
        // allows 1.5 target pixels across and 1.125 down.
        Census s = census(*bmp, 0xFF0000, inBox(c.m, w, h, 0.75));
        // The lower bounds prove that glyphs were drawn. Without them a blank bitmap would pass
        // the two zero checks below.
        EXPECT_GT(s.painted, 150) << c.name;
        EXPECT_GT(s.opaque, 30) << c.name;
        EXPECT_EQ(s.outside, 0) << c.name;
        EXPECT_EQ(s.offColour, 0) << c.name;
    }
}

TEST(TextDraw, TextStartsAfterTheGutter) {
    auto tf = redText("IIII", 200, 40);
    auto bmp = BitmapData::create(200, 40, true, 0);
    bmp->draw(*tf);
    // The start value lies beyond the 200 by 40 bitmap, so if nothing is painted minX stays at
    // 1000 and fails its upper bound.
    int minX = 1000, minY = 1000;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            if (bmp->getPixel32(x, y) >> 24) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
            }
    EXPECT_GE(minX, 2);
    // The first stroke may start a few pixels after the 2-pixel gutter, because a glyph can leave
    // some room at its own left side.
    EXPECT_LE(minX, 5);
    EXPECT_GE(minY, 2);
    // Right alignment moves the same glyphs to the far side of the box.
    TextFormat right;
    right.align = TextFormatAlign::RIGHT;
    tf->setTextFormat(right);
    auto moved = BitmapData::create(200, 40, true, 0);
    moved->draw(*tf);
    // With nothing painted maxX stays at -1 and fails the lower bound of 190.
    int maxX = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            if (moved->getPixel32(x, y) >> 24) maxX = std::max(maxX, x);
    // Columns run from 0 to 199, so a 2-pixel gutter on the right leaves 197 as the last column a
    // glyph may touch.
    EXPECT_LE(maxX, 197);
    EXPECT_GE(maxX, 190);
}

TEST(TextDraw, BackgroundBorderClipAndColourTransform) {
    const Matrix at(1, 0, 0, 1, 10, 10);
    struct Case {
        const char* name;
        bool background, border;
        const ColorTransform* ct;
        const Rectangle* clip;
        uint32_t textColour;
    };
    // The colour multipliers are zero and alpha's is one, so the text's own red is dropped, 255 is
    // added to blue, and the glyph coverage is kept.
    const ColorTransform toBlue(0, 0, 0, 1, 0, 0, 255, 0);
    // The clip is in the target's coordinates, not the field's. The field starts at x = 10, so 30
    // of its 80 columns remain visible.
    const Rectangle leftHalf(0, 0, 40, 200);
    const Case cases[] = {
        {"plain", false, false, nullptr, nullptr, 0xFF0000},
        {"colour transform", false, false, &toBlue, nullptr, 0x0000FF},
        {"clipped", false, false, nullptr, &leftHalf, 0xFF0000},
    };
    for (const Case& c : cases) {
        auto tf = redText("Clip me if you can", 80, 30);
        auto bmp = BitmapData::create(120, 60, true, 0);
        bmp->draw(*tf, &at, c.ct, BlendMode::NORMAL, c.clip);
        auto box = inBox(at, 80, 30, 0.0);
        // Only the clip's left and right edges are checked: it is 200 high and starts at 0, so it
        // cannot cut anything from a bitmap 60 high.
        Census s = census(*bmp, c.textColour, [&](double x, double y) {
            return box(x, y) && (!c.clip || (x >= c.clip->x && x < c.clip->right()));
        });
        EXPECT_GT(s.painted, 40) << c.name;
        EXPECT_EQ(s.outside, 0) << c.name;
        EXPECT_EQ(s.offColour, 0) << c.name;
    }

    // Background and border fill the whole box, and nothing else.
    auto tf = redText("", 40, 20);
    tf->setBackground(true);
    tf->setBackgroundColor(0x00FF00);
    tf->setBorder(true);
    tf->setBorderColor(0x0000FF);
    auto bmp = BitmapData::create(60, 40, true, 0);
    // The 40 by 20 box at (10, 10) covers columns 10 to 49 and rows 10 to 29. Its outermost pixels
    // are border and (11, 11) is already background, while (50, 20) and (30, 30) lie just outside.
    bmp->draw(*tf, &at);
    struct Probe {
        int x, y;
        uint32_t argb;
    } probes[] = {
        {9, 9, 0x00000000},   {10, 10, 0xFF0000FF}, {49, 29, 0xFF0000FF}, {30, 10, 0xFF0000FF},
        {30, 20, 0xFF00FF00}, {11, 11, 0xFF00FF00}, {50, 20, 0x00000000}, {30, 30, 0x00000000},
    };
    for (const Probe& p : probes) EXPECT_EQ(bmp->getPixel32(p.x, p.y), p.argb) << p.x << "," << p.y;
}

// Two draws of an unchanged field must agree exactly, and a draw after setText must differ, so
// pixels wrongly kept from the earlier text would show.
TEST(TextDraw, RedrawsOnlyWhatChanged) {
    auto tf = redText("first", 100, 30);
    auto a = BitmapData::create(100, 30, true, 0);
    a->draw(*tf);
    auto b = BitmapData::create(100, 30, true, 0);
    b->draw(*tf);
    EXPECT_EQ(a->getVector(a->rect()), b->getVector(b->rect()));
    tf->setText("other");
    auto c = BitmapData::create(100, 30, true, 0);
    c->draw(*tf);
    EXPECT_NE(a->getVector(a->rect()), c->getVector(c->rect()));
}

TEST(TextDraw, OnTheStage) {
    WindowAttributes attributes;
    attributes.width = 160;
    attributes.height = 90;
    attributes.hidden = true;
    std::unique_ptr<Window> window;
    // Creating the window throws where no GL context is available. The test is then skipped, not
    // failed.
    try {
        window = std::make_unique<Window>(attributes);
    } catch (const std::runtime_error& e) {
        GTEST_SKIP() << "no GL context: " << e.what();
    }
    auto holder = std::make_shared<Sprite>();
    holder->setX(30);
    holder->setY(20);
    window->stage().addChild(holder);
    auto tf = redText("Stage text goes too far", 70, 30, 16);
    // The colour changes after the text was set, so this also relies on the new colour reaching
    // text already in the field.
    tf->setTextColor(0xFFFFFF);
    holder->addChild(tf);

    auto frame = window->captureFrame();
    ASSERT_TRUE(frame);
    // The field has no position of its own, so the holder's (30, 20) is the whole offset from
    // field to stage.
    const Matrix at(1, 0, 0, 1, 30, 20);
    // The stage background is black: text pixels are grey to white, and only inside the box.
    auto box = inBox(at, 70, 30, 0.5);
    int lit = 0, outside = 0;
    for (int y = 0; y < frame->height(); ++y)
        for (int x = 0; x < frame->width(); ++x) {
            // This value is compared without alpha, so the black background reads as 0 and
            // anything else counts as lit.
            uint32_t p = frame->getPixel(x, y);
            if (p == 0) continue;
            ++lit;
            if (!box(x + 0.5, y + 0.5)) ++outside;
        }
    EXPECT_GT(lit, 60);
    EXPECT_EQ(outside, 0);

    // A change of text shows in the next frame.
    tf->setText("");
    auto cleared = window->captureFrame();
    int stillLit = 0;
    for (int y = 0; y < cleared->height(); ++y)
        for (int x = 0; x < cleared->width(); ++x) stillLit += cleared->getPixel(x, y) != 0;
    EXPECT_EQ(stillLit, 0);
}
