/*
 * Takes its picture once, in the constructor, and from then on derives its place from another
 * sprite. While a tracker is set, each update writes position, scroll factor and the chosen
 * properties anew, so a value set directly on x, y or a copied property lasts only until the next
 * update; lasting changes go through the offsets and the multiplier.
 */
#include "source/screens/AttachedSprite.h"

#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/math/PxPoint.h"
#include "engine/util/PxFactoryArgs.h"
#include "source/input/ClientPrefs.h"
#include "source/content/Paths.h"

AttachedSprite::AttachedSprite(const std::optional<std::string>& file, const std::optional<std::string>& anim,
                               const std::optional<std::string>& library, bool loop)
    : PxSprite(0, 0) {
    // An animation name decides for the atlas, even when a file is given too. The library is used
    // for the atlas alone, and with neither argument no picture is loaded.
    if (anim) {
        setFrames(Paths::getSparrowAtlas(file.value_or(""), library));
        animation->addByPrefix("idle", *anim, 24, loop);
        animation->play("idle");
    } else if (file) {
        loadGraphic(Paths::image(*file));
    }
    antialiasing = ClientPrefs::globalAntialiasing;
    scrollFactor->set(0, 0);
}

void AttachedSprite::update(double elapsed) {
    PxSprite::update(elapsed);
    // The sprite's own update has already run, so its animation plays on without a tracker and
    // only the following stops.
    if (!sprTracker) return;
    setPosition(sprTracker->x + xAdd, sprTracker->y + yAdd);
    scrollFactor->set(sprTracker->scrollFactor->x, sprTracker->scrollFactor->y);
    if (copyAngle) set_angle(sprTracker->angle + angleAdd);
    // Opacity is scaled where the angle is added: a tracker at 0.6 with alphaMult 0.5 gives 0.3.
    if (copyAlpha) set_alpha(sprTracker->alpha * alphaMult);
    if (copyVisible) set_visible(sprTracker->visible);
}

RT_REGISTER_CLASS(AttachedSprite)
void AttachedSprite::describe(rt::ClassBuilder<AttachedSprite>& c) {
    c.name("AttachedSprite").parent<PxSprite>();
    c.factory({"file", "anim", "library", "loop"}, [](std::span<const rt::Dynamic> args) {
        using PxFactoryArgs::argOr;
        using Text = std::optional<std::string>;
        return std::make_shared<AttachedSprite>(argOr<Text>(args, 0, std::nullopt), argOr<Text>(args, 1, std::nullopt),
                                                argOr<Text>(args, 2, std::nullopt), argOr(args, 3, false));
    });
    c.field("sprTracker", &AttachedSprite::sprTracker);
    c.field("xAdd", &AttachedSprite::xAdd);
    c.field("yAdd", &AttachedSprite::yAdd);
    c.field("angleAdd", &AttachedSprite::angleAdd);
    c.field("alphaMult", &AttachedSprite::alphaMult);
    c.field("copyAngle", &AttachedSprite::copyAngle);
    c.field("copyAlpha", &AttachedSprite::copyAlpha);
    c.field("copyVisible", &AttachedSprite::copyVisible);
    c.method("update", &AttachedSprite::update);
}
