/*
 * Plays a short coloured burst for one of the four lanes. The constructor loads the chart's skin
 * and creates the colour swap, then hands over to setupNoteSplash, which can be called again on
 * the same object to move, retint and replay it. textureLoaded remembers the skin in use, so
 * setupNoteSplash loads an atlas again only when a different skin is asked for, and update kills
 * the splash once its animation has finished.
 */
#include "source/play/NoteSplash.h"

#include "engine/PxG.h"
#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/math/PxPoint.h"
#include "engine/math/PxRandom.h"
#include "source/input/ClientPrefs.h"
#include "source/play/Note.h"
#include "source/content/Paths.h"
#include "source/play/PlayState.h"

NoteSplash::NoteSplash(double x_, double y_, int32_t note) : PxSprite(x_, y_) {
    loadAnims(chartSkin());
    // Has to exist before setupNoteSplash runs, which writes the hue, saturation and brightness
    // through it without a null check.
    colorSwap = std::make_shared<ColorSwap>();
    shader = colorSwap->shader;
    setupNoteSplash(x_, y_, note);
    set_antialiasing(ClientPrefs::globalAntialiasing);
}

std::string NoteSplash::chartSkin() {
    const std::optional<std::string> skin = PlayState::chartText("splashSkin");
    return skin && !skin->empty() ? *skin : "noteSplashes";
}

void NoteSplash::setupNoteSplash(double x_, double y_, int32_t note, std::optional<std::string> texture,
                                 double hueColor, double satColor, double brtColor) {
    setPosition(x_ - Note::swagWidth * 0.95, y_ - Note::swagWidth);
    set_alpha(0.6);
    if (!texture) texture = chartSkin();
    if (texture != textureLoaded) loadAnims(*texture);
    colorSwap->set_hue(hueColor);
    colorSwap->set_saturation(satColor);
    colorSwap->set_brightness(brtColor);
    offset->set(10, 10);
    // Picks one of the two names loadAnims registered for the lane: lane 2 plays note2-1 or
    // note2-2, at 22 to 26 frames a second.
    const int32_t variant = PxG::random->int_(1, 2);
    animation->play("note" + std::to_string(note) + "-" + std::to_string(variant), true);
    if (const auto& current = animation->get_curAnim()) current->set_frameRate(24 + PxG::random->int_(-2, 2));
}

void NoteSplash::loadAnims(const std::string& skin) {
    set_frames(Paths::getSparrowAtlas(skin));
    static const char* const colours[4] = {"purple", "blue", "green", "red"};
    for (int variant = 1; variant <= 2; ++variant) {
        for (int lane : {1, 2, 0, 3}) {
            const std::string v = std::to_string(variant);
            // Lane 3 with variant 2 becomes note3-2, from the frames whose names start with "note
            // splash red 2". It does not loop, so it can finish and let update kill the splash.
            animation->addByPrefix("note" + std::to_string(lane) + "-" + v,
                                   std::string("note splash ") + colours[lane] + " " + v, 24, false);
        }
    }
    textureLoaded = skin;
}

void NoteSplash::update(double elapsed) {
    if (const auto& current = animation->get_curAnim(); current && current->finished) kill();
    PxSprite::update(elapsed);
}

RT_REGISTER_CLASS(NoteSplash)

void NoteSplash::describe(rt::ClassBuilder<NoteSplash>& c) {
    c.name("NoteSplash").parent<PxSprite>();
    c.constructor<double, double, int32_t>({"x", "y", "note"}, {0.0, 0.0, 0});
    c.field("colorSwap", &NoteSplash::colorSwap);
    c.field("idleAnim", &NoteSplash::idleAnim);
    c.field("textureLoaded", &NoteSplash::textureLoaded);
    c.method("setupNoteSplash", &NoteSplash::setupNoteSplash, {0, rt::Dynamic(), 0.0, 0.0, 0.0});
    c.method("loadAnims", &NoteSplash::loadAnims);
    c.method("update", &NoteSplash::update);
}
