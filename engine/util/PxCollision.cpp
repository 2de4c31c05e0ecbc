/*
 * Tests sprites for contact by the alpha of their pixels, tests a single point against a sprite,
 * and builds walls around a camera's view. The sprite test narrows the work to the overlap of the
 * two screen bounds, then samples both images there. Turned or scaled sprites are first redrawn
 * into bitmaps borrowed from PxBitmapDataPool, which go back before the result is returned. The
 * matrices and rectangles are static and rewritten by each sprite test, so calls must not overlap.
 */
#include "engine/util/PxCollision.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/group/PxTypedGroup.h"
#include "engine/math/PxMath.h"
#include "engine/tile/PxTileblock.h"
#include "engine/util/PxBitmapDataPool.h"
#include "platform/display/BitmapData.h"

#include <cmath>
#include <numbers>

PxMatrix PxCollision::matrixA;
PxMatrix PxCollision::matrixB;
PxMatrix PxCollision::testMatrix;
// Allocated once and refilled by each check, which dereferences them without a null test. After a
// check that reaches sampling, boundsA and boundsB hold the sampled regions inside each image, not
// the screen bounds.
PxRectPtr PxCollision::boundsA = std::make_shared<PxRect>();
PxRectPtr PxCollision::boundsB = std::make_shared<PxRect>();
PxRectPtr PxCollision::intersect = std::make_shared<PxRect>();
platform::Rectangle PxCollision::flashRect;

namespace {

// The sprite's frame redrawn with its rotation and scale about its origin, centred in a pooled
// bitmap of its screen bounds' size.
platform::BitmapDataPtr renderTransformed(const PxSprite& sprite, const platform::BitmapData& pixels,
                                          const PxRect& bounds) {
    // Origin to zero, rotate, scale, then move to the middle of the bounds; changing this order
    // changes the picture.
    PxMatrix& m = PxCollision::testMatrix;
    m.identity();
    m.translate(-sprite.origin->x, -sprite.origin->y);
    m.rotate(sprite.angle * std::numbers::pi / 180);
    m.scale(sprite.scale->x, sprite.scale->y);
    m.translate(bounds.width * 0.5, bounds.height * 0.5);
    // The 0u fill clears old pixels from a reused bitmap, which would otherwise count as hits. It
    // may be larger than asked, but only the requested area is cleared.
    platform::BitmapDataPtr out = PxBitmapDataPool::get(int32_t(std::floor(bounds.width)),
                                                        int32_t(std::floor(bounds.height)), true, 0u, false);
    if (out) out->draw(pixels, &m, nullptr, platform::BlendMode::NORMAL, nullptr, false);
    return out;
}

// Turns a running index into a row-by-row position in the region: with width 5, k = 7 is column 2
// of row 1.
uint32_t alphaAt(const platform::BitmapData& bitmap, const PxRect& region, int64_t k, int64_t width) {
    // Reads outside the bitmap give 0, so a region past its edge counts as transparent.
    return bitmap.getPixel32(int(region.x + double(k % width)), int(region.y + double(k / width))) >> 24;
}

}  // namespace

bool PxCollision::pixelPerfectCheck(const SpritePtr& contact, const SpritePtr& target, int32_t alphaTolerance,
                                    const PxCameraPtr& camera) {
    if (!contact || !target) return false;
    // Any rotation, or a scale other than 1 on either sprite, makes both go through the redraw, so
    // the two images are prepared the same way.
    const bool advanced = contact->angle != 0 || target->angle != 0 || contact->scale->x != 1 ||
                          contact->scale->y != 1 || target->scale->x != 1 || target->scale->y != 1;
    contact->getScreenBounds(boundsA, camera);
    target->getScreenBounds(boundsB, camera);
    intersect->set(0, 0, 0, 0);
    boundsA->intersection(boundsB, intersect);
    // An overlap narrower than one pixel would truncate to zero samples below, so it ends here as
    // no contact.
    if (intersect->width == 0 || intersect->height == 0 || intersect->width < 1 || intersect->height < 1)
        return false;

    // Each matrix records how far the overlap lies from its sprite's top-left corner. With A at x
    // 100 and B at x 120, matrixA.tx is -20 and matrixB.tx is 0.
    matrixA.identity();
    matrixA.translate(-(intersect->x - boundsA->x), -(intersect->y - boundsA->y));
    matrixB.identity();
    matrixB.translate(-(intersect->x - boundsB->x), -(intersect->y - boundsB->y));

    // Both frames are drawn before framePixels is read, so the samples come from the current
    // images.
    contact->drawFrame();
    target->drawFrame();
    platform::BitmapDataPtr testA = contact->framePixels;
    platform::BitmapDataPtr testB = target->framePixels;
    if (!testA || !testB) return false;

    const int64_t overlapWidth = int64_t(intersect->width);
    const int64_t overlapHeight = int64_t(intersect->height);

    // Kept apart from testA and testB so that only borrowed bitmaps are returned to the pool, not
    // a sprite's own framePixels.
    platform::BitmapDataPtr pooledA, pooledB;
    if (advanced) {
        pooledA = renderTransformed(*contact, *testA, *boundsA);
        pooledB = renderTransformed(*target, *testB, *boundsB);
        testA = pooledA;
        testB = pooledB;
    }

    // From here the bounds mean the region to sample: offset 20 into A and 0 into B in the example
    // above. This must follow renderTransformed, which still needs the screen sizes.
    boundsA->set(std::trunc(-matrixA.tx), std::trunc(-matrixA.ty), double(overlapWidth), double(overlapHeight));
    boundsB->set(std::trunc(-matrixB.tx), std::trunc(-matrixB.ty), double(overlapWidth), double(overlapHeight));
    boundsA->copyToFlash(flashRect);

    bool hit = false;
    if (testA && testB) {
        // A negative tolerance would turn into a huge unsigned number that no alpha reaches, so it
        // is raised to 0. At 0 even fully transparent pixels count.
        const uint32_t tolerance = uint32_t(std::max(alphaTolerance, 0));
        const int64_t n = overlapWidth * overlapHeight;
        auto both = [&](int64_t k) {
            return alphaAt(*testA, *boundsA, k, overlapWidth) >= tolerance &&
                   alphaAt(*testB, *boundsB, k, overlapWidth) >= tolerance;
        };
        // Even pixels first, then odd ones: a hit is usually found in half the reads.
        for (int64_t i = 0; !hit && i < (n + 1) / 2; ++i) hit = both(2 * i);
        for (int64_t i = 0; !hit && i < n / 2; ++i) hit = both(2 * i + 1);
    }
    if (advanced) {
        // Both were taken before either is returned, so they cannot be the same bitmap; put
        // ignores null.
        PxBitmapDataPool::put(pooledA);
        PxBitmapDataPool::put(pooledB);
    }
    return hit;
}

// No camera offset is applied, so the point must be in the same coordinates as the sprite's x and
// y. The box test comes first and avoids drawing the frame for points outside it.
bool PxCollision::pixelPerfectPointCheck(int32_t pointX, int32_t pointY, const SpritePtr& target,
                                         int32_t alphaTolerance) {
    if (!target) return false;
    const double left = std::floor(target->x), top = std::floor(target->y);
    if (!PxMath::pointInCoordinates(pointX, pointY, left, top, std::trunc(target->get_width()),
                                    std::trunc(target->get_height())))
        return false;
    if (PxG::renderTile) target->drawFrame();
    if (!target->framePixels) return false;
    // The position within the frame is rounded down: point 15 on a sprite at 10.5 reads column 4.
    int32_t alpha = int32_t(target->framePixels->getPixel32(int(std::floor(pointX - target->x)),
                                                            int(std::floor(pointY - target->y))) >>
                            24);
    // The sprite's alpha counts once: with a colour transform it is already in framePixels.
    if (PxG::renderTile && !target->useColorTransform) alpha = int32_t(std::trunc(alpha * target->alpha));
    return alpha >= alphaTolerance;
}

PxCollision::WallGroup PxCollision::createCameraWall(const PxCameraPtr& camera, bool placeOutside, int32_t thickness,
                                                     bool adjustWorldBounds) {
    auto walls = std::make_shared<PxTypedGroup<PxBasic>>();
    // Without a camera the caller gets an empty group rather than null, and the world bounds stay
    // as they are.
    if (!camera) return walls;
    const double cx = camera->x, cy = camera->y;
    const int32_t w = camera->width, h = camera->height, t = thickness;
    // Rounds down for negative positions too, so -0.5 becomes -1 where a plain cast would give 0.
    auto at = [](double v) { return int32_t(std::floor(v)); };
    if (placeOutside) {
        walls->add(std::make_shared<PxTileblock>(at(cx - t), at(cy + t), t, h - 2 * t));
        walls->add(std::make_shared<PxTileblock>(at(cx + w), at(cy + t), t, h - 2 * t));
        walls->add(std::make_shared<PxTileblock>(at(cx - t), at(cy - t), w + 2 * t, t));
        walls->add(std::make_shared<PxTileblock>(at(cx - t), at(cy + h), w + 2 * t, t));
    } else {
        // The side walls stop short of the top and bottom ones, which fill the corners. For a 320
        // by 240 view and thickness 10, the sides are 10 by 220 starting at y 10, the others 320
        // by 10.
        walls->add(std::make_shared<PxTileblock>(at(cx), at(cy + t), t, h - 2 * t));
        walls->add(std::make_shared<PxTileblock>(at(cx + w - t), at(cy + t), t, h - 2 * t));
        walls->add(std::make_shared<PxTileblock>(at(cx), at(cy), w, t));
        walls->add(std::make_shared<PxTileblock>(at(cx), at(cy + h - t), w, t));
    }
    if (adjustWorldBounds && PxG::worldBounds) {
        PxRect& b = *PxG::worldBounds;
        if (placeOutside) {
            // The world grows by the wall thickness on each side to take in the walls: a 320 by
            // 240 view at 0, 0 with thickness 10 becomes 340 by 260 at -10, -10.
            b.x = cx - t;
            b.y = cy - t;
            b.width = w + 2.0 * t;
            b.height = h + 2.0 * t;
        } else {
            b.x = cx;
            b.y = cy;
            b.width = w;
            b.height = h;
        }
    }
    return walls;
}

RT_REGISTER_CLASS(PxCollision)

void PxCollision::describe(rt::ClassBuilder<PxCollision>& c) {
    c.name("engine.util.PxCollision").parent<rt::Object>();
    c.staticField("boundsA", &PxCollision::boundsA);
    c.staticField("boundsB", &PxCollision::boundsB);
    c.staticField("intersect", &PxCollision::intersect);
    // The wrapper supplies the default for scripts: a null tolerance becomes 1, so any pixel that
    // is not fully transparent counts.
    c.staticFunction("pixelPerfectCheck", [](SpritePtr a, SpritePtr b, rt::Dynamic tolerance, PxCameraPtr camera) {
        return pixelPerfectCheck(a, b, tolerance.isNull() ? 1 : int32_t(tolerance.toNumber()), camera);
    });
    c.staticFunction("pixelPerfectPointCheck", [](int32_t x, int32_t y, SpritePtr s, rt::Dynamic tolerance) {
        return pixelPerfectPointCheck(x, y, s, tolerance.isNull() ? 1 : int32_t(tolerance.toNumber()));
    });
}
