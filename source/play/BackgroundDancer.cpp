/*
 * Builds a sprite with two moves cut from one sheet animation and starts it on the left one. After
 * that, dance() hands the sprite and danceDir to a shared helper, so danceDir is the state that
 * lasts between calls.
 */
#include "source/play/BackgroundDancer.h"

#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/util/PxFactoryArgs.h"
#include "source/input/ClientPrefs.h"
#include "source/play/DanceAlternation.h"
#include "source/content/CoolUtil.h"
#include "source/content/Paths.h"

BackgroundDancer::BackgroundDancer(double x, double y) : PxSprite(x, y) {
    setFrames(Paths::getSparrowAtlas("limo/limoDancer"));
    // numberArray leaves its upper bound out: this call gets frames 0 to 14 and the next one 15 to
    // 29, two halves that do not overlap.
    animation->addByIndices("danceLeft", "bg dancer sketch PINK", CoolUtil::numberArray(15), "", 24, false);
    animation->addByIndices("danceRight", "bg dancer sketch PINK", CoolUtil::numberArray(30, 15), "", 24, false);
    animation->play("danceLeft");
    antialiasing = ClientPrefs::globalAntialiasing;
}

void BackgroundDancer::dance() { danceAlternately(*this, danceDir); }

RT_REGISTER_CLASS(BackgroundDancer)
void BackgroundDancer::describe(rt::ClassBuilder<BackgroundDancer>& c) {
    c.name("BackgroundDancer").parent<PxSprite>();
    c.factory({"x", "y"}, [](std::span<const rt::Dynamic> args) {
        using PxFactoryArgs::argOr;
        return std::make_shared<BackgroundDancer>(argOr(args, 0, 0.0), argOr(args, 1, 0.0));
    });
    c.field("danceDir", &BackgroundDancer::danceDir);
    c.method("dance", &BackgroundDancer::dance);
}
