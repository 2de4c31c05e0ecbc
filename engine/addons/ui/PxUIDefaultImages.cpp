/*
 * Paints the toolkit's stock skins pixel by pixel, so the widgets have images even where no art is
 * found for a key. A request enters through get, which first looks for an existing bitmap and
 * calls draw only when there is none. draw picks a painter by key, and the painters share one
 * black outline colour and a bevel helper that stacks button states vertically in one bitmap. A
 * fresh drawing goes into the engine's bitmap cache under its key, marked to persist, so sprites
 * can then load it by name.
 */
#include "engine/addons/ui/PxUIDefaultImages.h"

#include "engine/PxG.h"
#include "engine/addons/ui/PxUIAssets.h"
#include "engine/addons/ui/U.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "platform/display/BitmapData.h"

#include <cstdint>

namespace pxui_default_images {

using Bitmap = platform::BitmapData;

constexpr uint32_t kOutline = 0xFF000000u;

// One bevelled frame of size S with a black outline and clipped corners; light frames are the
// hovered look, sunken ones the pressed and toggled looks.
void bevel(Bitmap& bmp, int top, int w, int h, uint32_t face, bool sunken) {
    // Light falls from the top left: a raised frame is bright at the top and left and dark at the
    // bottom and right. Swapping the two makes it look pressed in.
    const uint32_t hi = sunken ? 0xFF787878u : 0xFFF0F0F0u, lo = sunken ? 0xFFF0F0F0u : 0xFF787878u;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Each corner is a two by two block in which only the pixel nearest the centre is
            // inner. At the top left, (0,0), (1,0) and (0,1) become clear and (1,1) black, which
            // rounds the outline.
            const bool edgeX = x < 2 || x > w - 3, edgeY = y < 2 || y > h - 3;
            const bool inner = (x == 1 || x == w - 2) && (y == 1 || y == h - 2);
            uint32_t c = face;
            if (edgeX && edgeY && !inner) c = 0;
            else if (x == 0 || y == 0 || x == w - 1 || y == h - 1 || inner) c = kOutline;
            else if (x == 1 || y == 1) c = hi;
            else if (x == w - 2 || y == h - 2) c = lo;
            bmp.setPixel32(x, top + y, c);
        }
    }
}

// A stack of 18 by 18 button frames: normal, highlight, pressed (and the toggled three).
std::shared_ptr<Bitmap> buttonSheet(bool toggle) {
    constexpr int S = 18;
    const int frames = toggle ? 6 : 3;
    auto bmp = std::make_shared<Bitmap>(S, S * frames, true, 0);
    // Frame f starts at row f * 18. Frames 1 and 4 get the lighter hovered face, and every frame
    // from 2 on is sunken, so all three toggled frames look pressed. A plain sheet is 54 rows
    // high, a toggle sheet 108.
    for (int f = 0; f < frames; ++f) bevel(*bmp, f * S, S, S, f == 1 || f == 4 ? 0xFFD8D8D8u : 0xFFB8B8B8u, f >= 2);
    return bmp;
}

// A filled triangle pointing in direction d (0 left, 1 right, 2 up, 3 down) inside the box.
void triangle(Bitmap& bmp, int left, int top, int size, int d, uint32_t color) {
    const int half = size / 2;
    // Step i draws a line of 2i + 1 pixels, starting at the tip, a quarter of the size in from the
    // edge pointed at. For size 10 and direction 3 the tip is (5,7) and the last line covers x 1
    // to 9 on row 3.
    for (int i = 0; i < half; ++i) {
        for (int j = -i; j <= i; ++j) {
            int x = 0, y = 0;
            if (d == 0) x = left + size / 4 + i, y = top + half + j;
            else if (d == 1) x = left + size - 1 - size / 4 - i, y = top + half + j;
            else if (d == 2) x = left + half + j, y = top + size / 4 + i;
            else x = left + half + j, y = top + size - 1 - size / 4 - i;
            // The clip matters for the shifted arrow of a pressed frame: pointing left or right,
            // it reaches row 33 + 8 + 7 = 48 of a bitmap whose last row is 47.
            if (x >= 0 && y >= 0 && x < bmp.width() && y < bmp.height()) bmp.setPixel32(x, y, color);
        }
    }
}

// Three 16 by 16 frames of a small button with an arrow.
std::shared_ptr<Bitmap> arrowSheet(int direction) {
    constexpr int S = 16;
    auto bmp = std::make_shared<Bitmap>(S, S * 3, true, 0);
    for (int f = 0; f < 3; ++f) {
        bevel(*bmp, f * S, S, S, f == 1 ? 0xFFD8D8D8u : 0xFFB8B8B8u, f == 2);
        // The arrow moves one pixel down in the pressed frame, so it appears to sink with the
        // button.
        triangle(*bmp, 0, f * S + (f == 2 ? 1 : 0), S, direction, kOutline);
    }
    return bmp;
}

// Starts as solid black and paints the face over all but the outermost pixels, which leaves a
// one-pixel border.
std::shared_ptr<Bitmap> outlined(int w, int h, uint32_t face) {
    auto bmp = std::make_shared<Bitmap>(w, h, true, kOutline);
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) bmp->setPixel32(x, y, face);
    return bmp;
}

// A black plus or minus on a clear square.
std::shared_ptr<Bitmap> sign(bool plus) {
    constexpr int S = 8;
    auto bmp = std::make_shared<Bitmap>(S, S, true, 0);
    // The bars run from 1 to 6, leaving a clear pixel at both ends. They are two pixels thick, on
    // 3 and 4, because an even size has no single middle row.
    for (int i = 1; i < S - 1; ++i) {
        bmp->setPixel32(i, S / 2 - 1, kOutline);
        bmp->setPixel32(i, S / 2, kOutline);
        if (plus) {
            bmp->setPixel32(S / 2 - 1, i, kOutline);
            bmp->setPixel32(S / 2, i, kOutline);
        }
    }
    return bmp;
}

// A tick on the check box's 16 by 16 square, two pixels thick.
std::shared_ptr<Bitmap> tick() {
    constexpr int S = 16;
    auto bmp = std::make_shared<Bitmap>(S, S, true, 0);
    // One point per column: the stroke falls from (4,7) to (6,9), then climbs to (11,4).
    const int pts[][2] = {{4, 7}, {5, 8}, {6, 9}, {7, 8}, {8, 7}, {9, 6}, {10, 5}, {11, 4}};
    for (const auto& p : pts) {
        bmp->setPixel32(p[0], p[1], kOutline);
        bmp->setPixel32(p[0], p[1] + 1, kOutline);
    }
    return bmp;
}

}  // namespace pxui_default_images

using namespace pxui_default_images;

PxUIDefaultImages::BitmapPtr PxUIDefaultImages::draw(const std::string& key) {
    using A = PxUIAssets;
    // The thin button shares the plain one's frames until it has art of its own.
    if (key == A::IMG_BUTTON || key == A::IMG_BUTTON_THIN) return buttonSheet(false);
    if (key == A::IMG_BUTTON_TOGGLE) return buttonSheet(true);
    if (key == A::IMG_TAB || key == A::IMG_TAB_BACK) {
        auto bmp = std::make_shared<Bitmap>(18, 18, true, 0);
        // Both tabs are a single raised frame; the back one differs only by its darker face.
        bevel(*bmp, 0, 18, 18, key == A::IMG_TAB ? 0xFFD0D0D0u : 0xFF8C8C8Cu, false);
        return bmp;
    }
    if (key == A::IMG_CHROME_FLAT) return outlined(12, 12, 0xFFD0D0D0u);
    if (key == A::IMG_BOX) return outlined(16, 16, 0xFFFFFFFFu);
    if (key == A::IMG_HILIGHT) return std::make_shared<Bitmap>(4, 4, true, 0xFF3C78C8u);
    if (key == A::IMG_INVIS) return std::make_shared<Bitmap>(4, 4, true, 0);
    if (key == A::IMG_DROPDOWN) {
        auto bmp = std::make_shared<Bitmap>(10, 10, true, 0);
        triangle(*bmp, 0, 0, 10, 3, kOutline);
        return bmp;
    }
    if (key == A::IMG_CHECK_BOX) return outlined(16, 16, 0xFFFFFFFFu);
    if (key == A::IMG_CHECK_MARK) return tick();
    if (key == A::IMG_PLUS || key == A::IMG_MINUS) return sign(key == A::IMG_PLUS);
    if (key == A::IMG_RADIO_DOT) {
        auto bmp = std::make_shared<Bitmap>(16, 16, true, 0);
        // Distances are taken from 7.5, the true centre of 16 pixels. Column 4 is already too far
        // (3.5 squared is 12.25), so the dot covers 5 to 10 without its four corners.
        for (int y = 4; y < 12; ++y)
            for (int x = 4; x < 12; ++x)
                if ((x - 7.5) * (x - 7.5) + (y - 7.5) * (y - 7.5) <= 12) bmp->setPixel32(x, y, kOutline);
        return bmp;
    }
    if (key == A::IMG_RADIO) {
        auto bmp = std::make_shared<Bitmap>(16, 16, true, 0);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // The squared distance sorts pixels into clear, ring and fill. On row 7, x = 0
                // gives 56.5 and stays clear, x = 1 gives 42.5 and is black, and x = 2 gives 30.5
                // and is white.
                const double d = (x - 7.5) * (x - 7.5) + (y - 7.5) * (y - 7.5);
                if (d <= 56) bmp->setPixel32(x, y, d >= 42 ? kOutline : 0xFFFFFFFFu);
            }
        return bmp;
    }
    if (key == A::IMG_BUTTON_ARROW_LEFT) return arrowSheet(0);
    if (key == A::IMG_BUTTON_ARROW_RIGHT) return arrowSheet(1);
    if (key == A::IMG_BUTTON_ARROW_UP) return arrowSheet(2);
    if (key == A::IMG_BUTTON_ARROW_DOWN) return arrowSheet(3);
    return nullptr;
}

PxUIDefaultImages::BitmapPtr PxUIDefaultImages::get(const std::string& key) {
    if (key.empty()) return nullptr;
    // An existing bitmap is returned before anything is drawn, so content art replaces a drawing
    // without any change here.
    if (auto b = U::getBmp(PxGraphicAsset(key))) return b;
    BitmapPtr bmp = draw(key);
    if (!bmp) return nullptr;
    // Drawn once and kept in the cache across screens.
    if (const auto g = PxG::bitmap().add(PxGraphicAsset(bmp), false, key)) {
        g->persist = true;
        return g->bitmap;
    }
    // Reached when the cache gave back no entry: the caller still gets the drawing.
    return bmp;
}
