/*
 * Draws a week title that eases towards the slot given by `targetY` and blinks once startFlashing
 * has set `isFlashing`. The blink counts updates, not seconds, against a cycle length the
 * constructor works out from the step time at that moment.
 */
#include "source/screens/MenuItem.h"

#include "engine/PxG.h"
#include "engine/util/PxFactoryArgs.h"
#include "source/input/ClientPrefs.h"
#include "source/content/Paths.h"

#include <algorithm>
#include <cmath>

RT_REGISTER_CLASS(MenuItem)

MenuItem::MenuItem(double x, double y, const std::string& weekName) : PxSprite(x, y) {
    // A step time far beyond 0.2 s (or none) gives no cycle; the title then stays white.
    const double frames = std::floor(1.0 / PxG::elapsed / 10.0 + 0.5);
    // A step time of 0 makes the quotient infinite, which becomes 0 here. The clamp comes before
    // the cast so that the value fits an int32_t.
    fakeFramerate = std::isfinite(frames) ? static_cast<int32_t>(std::clamp(frames, 0.0, 1e6)) : 0;
    loadGraphic(Paths::image("storymenu/" + weekName));
    set_antialiasing(ClientPrefs::globalAntialiasing);
}

void MenuItem::update(double elapsed) {
    PxSprite::update(elapsed);
    // Each update covers a share of the distance left, about 17% at 60 steps a second. The cap of
    // 1 keeps a long step from overshooting; a `targetY` of 1 settles at y = 600.
    const double k = std::clamp(elapsed * 10.2, 0.0, 1.0);
    set_y(y + (targetY * 120 + 480 - y) * k);
    if (isFlashing) ++flashingInt;
    // With a cycle of 6, counts 0 to 2 are white and 3 to 5 cyan. The zero test must stay first,
    // as it guards the modulo.
    const bool white = fakeFramerate <= 0 || flashingInt % fakeFramerate < fakeFramerate / 2;
    set_color(static_cast<int32_t>(white ? 0xFFFFFFFFu : 0xFF33FFFFu));
}

void MenuItem::describe(rt::ClassBuilder<MenuItem>& c) {
    c.name("MenuItem").parent<PxSprite>();
    c.factory({"x", "y", "weekName"}, [](std::span<const rt::Dynamic> args) {
        using PxFactoryArgs::argOr;
        return std::make_shared<MenuItem>(argOr(args, 0, 0.0), argOr(args, 1, 0.0), argOr<std::string>(args, 2, ""));
    });
    c.field("targetY", &MenuItem::targetY);
    c.field("flashingInt", &MenuItem::flashingInt);
    c.field("isFlashing", &MenuItem::isFlashing);
    c.field("fakeFramerate", &MenuItem::fakeFramerate);
    c.method("update", &MenuItem::update);
    c.method("startFlashing", &MenuItem::startFlashing);
}
