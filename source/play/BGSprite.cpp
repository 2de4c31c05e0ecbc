/*
 * Builds a stage sprite in one of two forms, chosen by whether a list of animation names is given.
 * With a list, the atlas is loaded first, each name is registered on it, and the first becomes
 * idleAnim, which dance() replays later. Without one, the sprite shows a plain image and idleAnim
 * stays unset, so dance() does nothing.
 */
#include "source/play/BGSprite.h"

#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/math/PxPoint.h"
#include "engine/util/PxFactoryArgs.h"
#include "source/input/ClientPrefs.h"
#include "source/content/Paths.h"

BGSprite::BGSprite(const std::optional<std::string>& image, double x, double y, double scrollX, double scrollY,
                   const std::optional<std::vector<std::string>>& animArray, bool loop)
    : PxSprite(x, y) {
    if (animArray) {
        setFrames(Paths::getSparrowAtlas(image.value_or("")));
        for (const std::string& name : *animArray) {
            animation->addByPrefix(name, name, 24, loop);
            // Only the first name passes this test: a list of "a" and "b" leaves "a" as idleAnim
            // and playing. An empty list leaves idleAnim unset.
            if (!idleAnim) {
                idleAnim = name;
                animation->play(name);
            }
        }
    } else {
        if (image) loadGraphic(Paths::image(*image));
        active = false;
    }
    scrollFactor->set(scrollX, scrollY);
    antialiasing = ClientPrefs::globalAntialiasing;
}

void BGSprite::dance(bool forceplay) {
    if (idleAnim) animation->play(*idleAnim, forceplay);
}

RT_REGISTER_CLASS(BGSprite)
void BGSprite::describe(rt::ClassBuilder<BGSprite>& c) {
    c.name("BGSprite").parent<PxSprite>();
    // The defaults mirror the constructor's: position 0, scroll factor 1, no loop.
    c.factory({"image", "x", "y", "scrollX", "scrollY", "animArray", "loop"}, [](std::span<const rt::Dynamic> args) {
        using PxFactoryArgs::argOr;
        return std::make_shared<BGSprite>(argOr<std::optional<std::string>>(args, 0, std::nullopt), argOr(args, 1, 0.0),
                                          argOr(args, 2, 0.0), argOr(args, 3, 1.0), argOr(args, 4, 1.0),
                                          argOr<std::optional<std::vector<std::string>>>(args, 5, std::nullopt),
                                          argOr(args, 6, false));
    });
    c.field("idleAnim", &BGSprite::idleAnim);
    c.method("dance", &BGSprite::dance, {false});
}
