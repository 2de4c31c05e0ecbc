/*
 * Runs a crowd sprite whose two moves keep the names danceLeft and danceRight while the frames
 * behind them change. swapDanceType() flips the mood and registers both names again from the other
 * prefix, so dance() needs no knowledge of the mood.
 */
#include "source/play/BackgroundGirls.h"

#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/util/PxFactoryArgs.h"
#include "source/content/CoolUtil.h"
#include "source/play/DanceAlternation.h"
#include "source/content/Paths.h"

BackgroundGirls::BackgroundGirls(double x, double y) : PxSprite(x, y) {
    setFrames(Paths::getSparrowAtlas("weeb/bgFreaks"));
    // isPissed starts true, so this first call turns it false and registers "BG girls group". It
    // must come before the play below, which needs danceLeft to exist.
    swapDanceType();
    animation->play("danceLeft");
}

void BackgroundGirls::swapDanceType() {
    isPissed = !isPissed;
    const char* prefix = isPissed ? "BG fangirls dissuaded" : "BG girls group";
    // Index 14 belongs to neither move.
    animation->addByIndices("danceLeft", prefix, CoolUtil::numberArray(14), "", 24, false);
    animation->addByIndices("danceRight", prefix, CoolUtil::numberArray(30, 15), "", 24, false);
    // Starts a move from the new set at once instead of waiting for the owner's next dance call.
    dance();
}

void BackgroundGirls::dance() { danceAlternately(*this, danceDir); }

RT_REGISTER_CLASS(BackgroundGirls)
void BackgroundGirls::describe(rt::ClassBuilder<BackgroundGirls>& c) {
    c.name("BackgroundGirls").parent<PxSprite>();
    c.factory({"x", "y"}, [](std::span<const rt::Dynamic> args) {
        using PxFactoryArgs::argOr;
        return std::make_shared<BackgroundGirls>(argOr(args, 0, 0.0), argOr(args, 1, 0.0));
    });
    c.field("isPissed", &BackgroundGirls::isPissed);
    c.field("danceDir", &BackgroundGirls::danceDir);
    c.method("dance", &BackgroundGirls::dance);
    c.method("swapDanceType", &BackgroundGirls::swapDanceType);
}
