// The eight stages whose props are built in code, and their frame and beat effects: the train and
// window lights, the car and the henchmen on the limousine, lightning, crowds and dancers.
#include "source/play/PlayState.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/math/PxPoint.h"
#include "engine/math/PxRandom.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/tweens/PxEase.h"
#include "engine/tweens/PxTween.h"
#include "engine/tweens/misc/VarTween.h"
#include "engine/util/PxSave.h"
#include "engine/util/PxTimer.h"
#include "platform/display/BlendMode.h"
#include "runtime/Trace.h"
#include "source/content/Achievements.h"
#include "source/play/BGSprite.h"
#include "source/play/BackgroundDancer.h"
#include "source/play/BackgroundGirls.h"
#include "source/play/Boyfriend.h"
#include "source/play/Character.h"
#include "source/input/ClientPrefs.h"
#include "source/play/Conductor.h"
#include "source/content/CoolUtil.h"
#include "source/play/GameOverSubstate.h"
#include "source/content/Paths.h"

#include <algorithm>
#include <cmath>

namespace {

using StageSprites = PxTypedGroup<BGSprite>;

// A prop whose picture the content lacks still gets built (the engine's own fallback shows), but
// the missing key is traced so a mod author sees which file to add.
BGSpritePtr playStageProp(const std::optional<std::string>& image, double x, double y, double scrollX = 1,
                          double scrollY = 1, const std::optional<std::vector<std::string>>& anims = std::nullopt,
                          bool loop = false) {
    // Only a named picture is looked up. A prop built with nullopt, such as halloweenWhite, gets
    // its graphic from the caller, so there is nothing to trace.
    if (image && !Paths::imageExists(*image)) RT_TRACE("Stage image missing: " + *image);
    return std::make_shared<BGSprite>(image, x, y, scrollX, scrollY, anims, loop);
}

BGSpritePtr playStagePropAt(const std::string& image, double x, double y, double scroll) {
    return playStageProp(image, x, y, scroll, scroll);
}

std::vector<std::string> playStageAnims(std::initializer_list<const char*> names) {
    return std::vector<std::string>(names.begin(), names.end());
}

// "size x k": the frame scaled to the integer part of width x k, proportions kept, hitbox updated.
void playStageSize(PxSprite& sprite, double k) {
    // The fraction is dropped, so a 333-wide sprite at k 0.85 asks for 283, not 283.05.
    sprite.setGraphicSize(PlayState::saturatingInt(sprite.width * k));
    sprite.updateHitbox();
}

void playStageSizeTo(PxSprite& sprite, int32_t width) {
    sprite.setGraphicSize(width);
    sprite.updateHitbox();
}

// A sprite with no current animation counts as not finished, so callers that remove or hide
// finished props leave it alone.
bool playStageAnimFinished(const PxSprite& sprite) {
    const auto& cur = sprite.animation ? sprite.animation->get_curAnim() : nullptr;
    return cur && cur->finished;
}

}  // namespace

// The name must match exactly, and any name outside these eight builds no props. Within each
// builder the add calls run from far scenery to near.
void PlayState::buildStage() {
    if (curStage == "stage") buildStageDefault();
    else if (curStage == "spooky") buildStageSpooky();
    else if (curStage == "philly") buildStagePhilly();
    else if (curStage == "limo") buildStageLimo();
    else if (curStage == "mall") buildStageMall();
    else if (curStage == "mallEvil") buildStageMallEvil();
    else if (curStage == "school") buildStageSchool();
    else if (curStage == "schoolEvil") buildStageSchoolEvil();
}

void PlayState::buildStageDefault() {
    add(playStagePropAt("stageback", -600, -200, 0.9));
    auto front = playStagePropAt("stagefront", -650, 600, 0.9);
    playStageSize(*front, 1.1);
    add(front);
    // Low quality keeps just the back wall and the floor, so a prop needed in both modes has to be
    // added above this return.
    if (ClientPrefs::lowQuality) return;
    auto leftLight = playStagePropAt("stage_light", -125, -100, 0.9);
    playStageSize(*leftLight, 1.1);
    add(leftLight);
    auto rightLight = playStagePropAt("stage_light", 1225, -100, 0.9);
    playStageSize(*rightLight, 1.1);
    // Both lights share one picture; the right one is mirrored so that the pair is symmetrical.
    rightLight->set_flipX(true);
    add(rightLight);
    auto curtains = playStagePropAt("stagecurtains", -500, -300, 1.3);
    playStageSize(*curtains, 0.9);
    add(curtains);
}

void PlayState::buildStageSpooky() {
    // The low-quality picture is built without animations, which is why lightningStrikeShit tests
    // lowQuality before it plays the strike.
    if (ClientPrefs::lowQuality)
        halloweenBG = playStageProp("halloween_bg_low", -200, -100);
    else
        halloweenBG = playStageProp("halloween_bg", -200, -100, 1, 1,
                                    playStageAnims({"halloweem bg0", "halloweem bg lightning strike"}));
    add(halloweenBG);
    // The sheet starts one screen left of and above the origin and spans three screens each way,
    // so with a width of 1280 it covers x from -1280 to 2560. Scroll 0 pins it to the view, and
    // the margin keeps the edges out of sight when the camera zooms out.
    halloweenWhite = playStageProp(std::nullopt, -PxG::width, -PxG::height, 0, 0);
    halloweenWhite->makeGraphic(PxG::width * 3, PxG::height * 3, static_cast<int32_t>(0xFFFFFFFFu));
    // Alpha 0 keeps the sheet invisible until lightningStrikeShit raises it; ADD then brightens
    // the scene instead of painting over it.
    halloweenWhite->set_alpha(0);
    halloweenWhite->set_blend(platform::BlendMode::ADD);
    CoolUtil::precacheSound("thunder_1");
    CoolUtil::precacheSound("thunder_2");
}

// Five hidden window sprites "philly/win0".."win4" at (x, y), scroll 0.3, size x 0.85.
static std::shared_ptr<StageSprites> playStageWindows(double x, double y) {
    // The windows are added in picture order, so a slot index is also the picture number. curLight
    // relies on this when beatHitPhilly and updateStage pass it to memberAt.
    auto group = std::make_shared<StageSprites>();
    for (int i = 0; i < 5; ++i) {
        auto light = playStagePropAt("philly/win" + std::to_string(i), x, y, 0.3);
        light->set_visible(false);
        playStageSize(*light, 0.85);
        group->add(light);
    }
    return group;
}

void PlayState::buildStagePhilly() {
    if (!ClientPrefs::lowQuality) add(playStagePropAt("philly/sky", -100, 0, 0.1));
    auto city = playStagePropAt("philly/city", -10, 0, 0.3);
    playStageSize(*city, 0.85);
    add(city);
    phillyCityLights = playStageWindows(city->x, city->y);
    add(phillyCityLights);
    // The train goes in after the city windows and this layer but before the street, so it passes
    // between them.
    if (!ClientPrefs::lowQuality) add(playStageProp("philly/behindTrain", -40, 50));
    phillyTrain = playStageProp("philly/train", 2000, 360);
    add(phillyTrain);
    // The sound is kept as an object rather than fired through PxG::sound->play, because
    // updateTrainPos reads its playback position to decide when the train appears.
    trainSound = std::make_shared<PxSound>();
    trainSound->loadEmbedded(Paths::sound("train_passes"));
    CoolUtil::precacheSound("train_passes");
    if (PxG::sound && PxG::sound->list) PxG::sound->list->add(trainSound);
    add(playStageProp("philly/street", -40, 50));
}

void PlayState::buildPhillyLightsEvent() {
    // The city sprite is local to buildStagePhilly, so its position of -10, 0 is repeated here.
    // Both places must change together or the two sets of windows stop lining up.
    if (curStage == "philly") phillyCityLightsEvent = playStageWindows(-10, 0);
}

void PlayState::buildStageLimo() {
    add(playStagePropAt("limo/limoSunset", -120, -50, 0.1));
    // All the props of the henchmen sequence are made in this block. In low quality they are not
    // built, and updateStageLimo and killHenchmen return early.
    if (!ClientPrefs::lowQuality) {
        limoMetalPole = playStagePropAt("gore/metalPole", -500, 220, 0.4);
        add(limoMetalPole);
        bgLimo = playStageProp("limo/bgLimo", -150, 480, 0.4, 0.4, playStageAnims({"background limo pink"}), true);
        add(bgLimo);
        limoCorpse = playStageProp("gore/noooooo", -500, limoMetalPole->y - 130, 0.4, 0.4,
                                   playStageAnims({"Henchmen on rail"}), true);
        add(limoCorpse);
        limoCorpseTwo = playStageProp("gore/noooooo", -500, limoMetalPole->y, 0.4, 0.4,
                                      playStageAnims({"henchmen death"}), true);
        add(limoCorpseTwo);
        grpLimoDancers = std::make_shared<PxTypedGroup<BackgroundDancer>>();
        add(grpLimoDancers);
        // The dancers stand at x 130, 500, 870, 1240 and 1610. hitLimoDancers uses the same 370 *
        // i + 130 as its trigger points, and updateStageLimo gives the same places when bgLimo is
        // at -150, so the three formulas must agree.
        for (int i = 0; i < 5; ++i) {
            auto dancer = std::make_shared<BackgroundDancer>(370 * i + 130, bgLimo->y - 400);
            dancer->scrollFactor->set(0.4, 0.4);
            grpLimoDancers->add(dancer);
        }
        limoLight = playStagePropAt("gore/coldHeartKiller", limoMetalPole->x - 180, limoMetalPole->y - 80, 0.4);
        add(limoLight);
        grpLimoParticles = std::make_shared<StageSprites>();
        add(grpLimoParticles);
        // This nearly transparent particle gets the blood picture loaded while the stage is built
        // rather than at the first hit. updateStageLimo removes it like any other particle once
        // its animation ends.
        auto particle = playStageProp("gore/stupidBlood", -400, -400, 0.4, 0.4, playStageAnims({"blood"}));
        particle->set_alpha(0.01);
        grpLimoParticles->add(particle);
        // Must come after the pole, light and both corpses exist, since null props are skipped and
        // would stay visible.
        resetLimoKill();
        CoolUtil::precacheSound("dancerdeath");
    }
    limo = playStageProp("limo/limoDrive", -120, 550, 1, 1, playStageAnims({"Limo stage"}), true);
    fastCar = playStageProp("limo/fastCarLol", -300, 160);
    // The car has no animation but is moved by its velocity, so it has to stay active for the
    // engine to update it.
    fastCar->active = true;
    limoKillingState = 0;
}

void PlayState::buildStageMall() {
    auto walls = playStagePropAt("christmas/bgWalls", -1000, -500, 0.2);
    playStageSize(*walls, 0.8);
    add(walls);
    if (!ClientPrefs::lowQuality) {
        upperBoppers = playStageProp("christmas/upperBop", -240, -90, 0.33, 0.33, playStageAnims({"Upper Crowd Bob"}));
        playStageSize(*upperBoppers, 0.85);
        add(upperBoppers);
        auto escalator = playStagePropAt("christmas/bgEscalator", -1100, -600, 0.3);
        playStageSize(*escalator, 0.9);
        add(escalator);
    }
    add(playStagePropAt("christmas/christmasTree", 370, -250, 0.4));
    bottomBoppers =
        playStageProp("christmas/bottomBop", -300, 140, 0.9, 0.9, playStageAnims({"Bottom Level Boppers Idle"}));
    // This second animation does not loop. While heyTimer is above zero, beatHitStage leaves the
    // bottom crowd alone so that the next beat does not cut it short.
    bottomBoppers->animation->addByPrefix("hey", "Bottom Level Boppers HEY", 24, false);
    playStageSize(*bottomBoppers, 1);
    add(bottomBoppers);
    add(playStageProp("christmas/fgSnow", -600, 700));
    santa = playStageProp("christmas/santa", -840, 150, 1, 1, playStageAnims({"santa idle in fear"}));
    add(santa);
    CoolUtil::precacheSound("Lights_Shut_off");
}

void PlayState::buildStageMallEvil() {
    auto bg = playStagePropAt("christmas/evilBG", -400, -500, 0.2);
    playStageSize(*bg, 0.8);
    add(bg);
    add(playStagePropAt("christmas/evilTree", 300, -300, 0.2));
    add(playStageProp("christmas/evilSnow", -200, 700));
}

void PlayState::buildStageSchool() {
    setPixelGameOverNames();
    auto sky = playStagePropAt("weeb/weebSky", 0, 0, 0.1);
    add(sky);
    sky->antialiasing = false;
    // The width is taken from the sky before the sky itself is enlarged below, and the other
    // layers are sized from it. A 300-wide sky gives 1800, back trees of 1440 and front trees of
    // 2520.
    const int32_t widShit = saturatingInt(sky->width * 6);
    auto school = playStageProp("weeb/weebSchool", -200, 0, 0.6, 0.9);
    add(school);
    school->antialiasing = false;
    auto street = playStagePropAt("weeb/weebStreet", -200, 0, 0.95);
    add(street);
    street->antialiasing = false;
    if (!ClientPrefs::lowQuality) {
        auto treesBack = playStagePropAt("weeb/weebTreesBack", -30, 130, 0.9);
        playStageSizeTo(*treesBack, saturatingInt(widShit * 0.8));
        add(treesBack);
        treesBack->antialiasing = false;
    }
    // The trees come from a packer atlas and play frames by number, so they are built by hand
    // instead of through playStageProp, and the missing-picture trace is repeated here.
    auto trees = std::make_shared<PxSprite>(-580, -800);
    if (!Paths::fileExists("images/weeb/weebTrees.png", "IMAGE")) RT_TRACE("Stage image missing: weeb/weebTrees");
    trees->setFrames(Paths::getPackerAtlas("weeb/weebTrees"));
    // Frames 0 to 18 at 12 per second make one pass last about 1.6 seconds.
    std::vector<int32_t> loop(19);
    for (int32_t i = 0; i < 19; ++i) loop[static_cast<size_t>(i)] = i;
    trees->animation->add("treeLoop", loop, 12);
    trees->animation->play(std::string("treeLoop"));
    trees->scrollFactor->set(0.85, 0.85);
    add(trees);
    trees->antialiasing = false;
    if (!ClientPrefs::lowQuality) {
        auto petals = playStageProp("weeb/petals", -200, -40, 0.85, 0.85, playStageAnims({"PETALS ALL"}), true);
        playStageSizeTo(*petals, widShit);
        add(petals);
        petals->antialiasing = false;
    }
    sky->setGraphicSize(widShit);
    school->setGraphicSize(widShit);
    street->setGraphicSize(widShit);
    trees->setGraphicSize(saturatingInt(widShit * 1.4));
    // Each hitbox update has to follow its own size call, because it takes the hitbox from the new
    // scale.
    sky->updateHitbox();
    school->updateHitbox();
    street->updateHitbox();
    trees->updateHitbox();
    if (!ClientPrefs::lowQuality) {
        bgGirls = std::make_shared<BackgroundGirls>(-100, 190);
        bgGirls->scrollFactor->set(0.9, 0.9);
        playStageSize(*bgGirls, daPixelZoom);
        add(bgGirls);
    }
}

void PlayState::buildStageSchoolEvil() {
    setPixelGameOverNames();
    BGSpritePtr bg;
    if (ClientPrefs::lowQuality)
        bg = playStageProp("weeb/animatedEvilSchool_low", 400, 200, 0.8, 0.9);
    else
        bg = playStageProp("weeb/animatedEvilSchool", 400, 200, 0.8, 0.9, playStageAnims({"background 2"}), true);
    // The scale is set without a hitbox update, unlike the resized props elsewhere, so the
    // position 400, 200 belongs to the unscaled picture.
    bg->scale->set(6, 6);
    bg->antialiasing = false;
    add(bg);
    if (!ClientPrefs::lowQuality) {
        bgGhouls = playStageProp("weeb/bgGhouls", -100, 190, 0.9, 0.9, playStageAnims({"BG freaks glitch instance"}));
        playStageSize(*bgGhouls, daPixelZoom);
        // The ghouls start hidden, and updateStage hides them again whenever their animation has
        // run to its end.
        bgGhouls->set_visible(false);
        bgGhouls->antialiasing = false;
        add(bgGhouls);
    }
}

// ---- frame effects ----

void PlayState::updateStage(double elapsed) {
    if (curStage == "limo") updateStageLimo(elapsed);
    else if (curStage == "mall") {
        if (heyTimer > 0) {
            // heyTimer counts down in seconds. On the frame it runs out, the crowd returns to its
            // dance at once, and the exact 0 lets beatHitStage take over again.
            heyTimer -= elapsed;
            if (heyTimer <= 0) {
                if (bottomBoppers) bottomBoppers->dance(true);
                heyTimer = 0;
            }
        }
    } else if (curStage == "philly") {
        if (trainMoving) {
            trainFrameTiming += elapsed;
            // The train moves in steps of at least 1/24 second, at most one per frame. At a steady
            // 60 frames per second the sum passes 0.0417 on the third frame, so it steps every
            // 0.05 seconds.
            if (trainFrameTiming >= 1.0 / 24.0) {
                updateTrainPos();
                trainFrameTiming = 0;
            }
        }
        // The lit window fades between changes. With crochet at 500 it loses 0.75 alpha per
        // second, so a window lit at 1 is gone after about 1.3 seconds.
        if (phillyCityLights)
            if (auto lit = phillyCityLights->memberAt(curLight))
                lit->set_alpha(lit->alpha - Conductor::crochet / 1000 * PxG::elapsed * 1.5);
    } else if (curStage == "schoolEvil") {
        if (!ClientPrefs::lowQuality && bgGhouls && playStageAnimFinished(*bgGhouls)) bgGhouls->set_visible(false);
    }
}

void PlayState::updateStageLimo(double elapsed) {
    // buildStageLimo makes these three together with the light, the corpses and the dancers, so
    // they stand in for the props used unchecked below.
    if (ClientPrefs::lowQuality || !grpLimoParticles || !limoMetalPole || !bgLimo) return;
    // Backwards, so taking a slot out never skips the next particle.
    for (int32_t i = grpLimoParticles->slotCount() - 1; i >= 0; --i) {
        const auto particle = grpLimoParticles->memberAt(i);
        if (!particle || !playStageAnimFinished(*particle)) continue;
        particle->kill();
        // The local pointer keeps the particle alive after the group lets go of it, so destroy can
        // still run on it.
        grpLimoParticles->remove(particle, true);
        particle->destroy();
    }
    // State 0 is idle. In 1 the pole sweeps across and hits the dancers, in 2 the limousine leaves
    // to the right, in 3 it drives back in from the right, and in 4 it settles at its resting
    // place.
    switch (limoKillingState) {
        case 1: {
            limoMetalPole->x += 5000 * elapsed;
            // The light and corpses ride along with the pole: with the pole at 1000 they are at
            // 820, 770 and 855. Hidden corpses move too, so they are in place when shown, and the
            // light must be moved before hitLimoDancers reads it.
            limoLight->x = limoMetalPole->x - 180;
            limoCorpse->x = limoLight->x - 50;
            limoCorpseTwo->x = limoLight->x + 35;
            hitLimoDancers();
            if (limoMetalPole->x > PxG::width * 2) {
                resetLimoKill();
                limoSpeed = 800;
                limoKillingState = 2;
            }
            break;
        }
        case 2:
            // Speed counts leftwards here. From 800 it reaches zero after 0.2 seconds and then
            // turns negative, so the limousine first drops back to the left and then accelerates
            // off to the right.
            limoSpeed -= 4000 * elapsed;
            bgLimo->x -= limoSpeed * elapsed;
            if (bgLimo->x > PxG::width * 1.5) {
                limoSpeed = 3000;
                limoKillingState = 3;
            }
            break;
        case 3:
            // The return starts at 3000 and slows to no less than 1000, which guarantees that the
            // limousine gets past -275. State 4 then brings it back from that overshoot.
            limoSpeed -= 2000 * elapsed;
            if (limoSpeed < 1000) limoSpeed = 1000;
            bgLimo->x -= limoSpeed * elapsed;
            if (bgLimo->x < -275) {
                limoKillingState = 4;
                limoSpeed = 800;
            }
            break;
        case 4:
            // Each frame closes a share of the remaining gap. At 60 frames per second the share is
            // 0.15, so from -275 the first step goes to -256.25. The clamp to 1 stops a long frame
            // from overshooting.
            bgLimo->x += (-150 - bgLimo->x) * std::min(std::max(elapsed * 9, 0.0), 1.0);
            // The easing only creeps towards -150, so the sequence ends as soon as the position
            // rounds to it, and the limousine is then set there exactly.
            if (std::floor(bgLimo->x + 0.5) == -150) {
                bgLimo->x = -150;
                limoKillingState = 0;
            }
            break;
        default: break;
    }
    // In states 1 and 2 the dancers must not be placed here, as that would pull those already hit
    // back into view. From state 3 on they ride in with the limousine.
    if (limoKillingState > 2 && grpLimoDancers)
        for (int32_t i = 0; i < grpLimoDancers->slotCount(); ++i)
            if (auto dancer = grpLimoDancers->memberAt(i)) dancer->x = 370 * i + bgLimo->x + 280;
}

void PlayState::hitLimoDancers() {
    if (!grpLimoDancers) return;
    for (int32_t i = 0; i < grpLimoDancers->slotCount(); ++i) {
        auto dancer = grpLimoDancers->memberAt(i);
        // A dancer is hit when the light passes its home position, and once only: the throw of two
        // screen widths below puts it beyond the 1.5 limit. With a width of 1280, dancer 2 goes
        // from 870 to 3430, past 1920.
        if (!dancer || dancer->x >= PxG::width * 1.5 || limoLight->x <= 370 * i + 130) continue;
        // The slot decides the effect: 0 and 3 break into particles, 1 and 2 reveal the corpses on
        // the pole, and 4 is just moved away. The sound belongs to slot 0, so it plays once per
        // sweep.
        switch (i) {
            case 0:
                if (PxG::sound) PxG::sound->play(Paths::sound("dancerdeath"), 0.5);
                spawnLimoParticles(dancer->x, dancer->y, " ");
                break;
            case 1: limoCorpse->set_visible(true); break;
            case 2: limoCorpseTwo->set_visible(true); break;
            case 3: spawnLimoParticles(dancer->x, dancer->y, " 2 "); break;
            default: break;
        }
        dancer->x += PxG::width * 2;
    }
}

// The middle text carries its own spaces and completes the animation name: " " gives "hench leg
// spin PINK" and " 2 " gives "hench leg spin 2 PINK". Particles do not loop, so updateStageLimo
// can remove them when they finish.
void PlayState::spawnLimoParticles(double x, double y, const std::string& middle) {
    const auto part = [this](const std::string& image, const std::string& anim, double px, double py) {
        auto particle = playStageProp(image, px, py, 0.4, 0.4, std::vector<std::string>{anim}, false);
        grpLimoParticles->add(particle);
        return particle;
    };
    part("gore/noooooo", "hench leg spin" + middle + "PINK", x + 200, y);
    part("gore/noooooo", "hench arm spin" + middle + "PINK", x + 160, y + 200);
    part("gore/noooooo", "hench head spin" + middle + "PINK", x, y + 50);
    auto blood = part("gore/stupidBlood", "blood", x - 110, y + 20);
    blood->set_flipX(true);
    blood->set_angle(-57.5);
}

// ---- beat effects ----

void PlayState::beatHitStage() {
    if (curStage == "school") {
        if (!ClientPrefs::lowQuality && bgGirls) bgGirls->dance();
    } else if (curStage == "mall") {
        if (!ClientPrefs::lowQuality && upperBoppers) upperBoppers->dance(true);
        if (heyTimer <= 0 && bottomBoppers) bottomBoppers->dance(true);
        if (santa) santa->dance(true);
    } else if (curStage == "limo") {
        if (!ClientPrefs::lowQuality && grpLimoDancers)
            grpLimoDancers->forEach([](const std::shared_ptr<BackgroundDancer>& dancer) { dancer->dance(); });
        // On a beat there is a 10 percent chance of a car. fastCarCanDrive is false while one is
        // under way, so a second cannot start before resetFastCar.
        if (PxG::random->bool_(10) && fastCarCanDrive) fastCarDrive();
    } else if (curStage == "philly") {
        beatHitPhilly();
    } else if (curStage == "spooky") {
        // After a strike on beat 40 with an offset of 12, the next can come on beat 53 at the
        // earliest, and then with a 10 percent chance per beat.
        if (PxG::random->bool_(10) && curBeat > lightningStrikeBeat + lightningOffset) lightningStrikeShit();
    }
}

void PlayState::beatHitPhilly() {
    if (!trainMoving) trainCooldown += 1;
    if (curBeat % 4 == 0 && phillyCityLights && phillyCityLights->length > 0) {
        phillyCityLights->forEach([](const BGSpritePtr& light) { light->set_visible(false); });
        // The current window is excluded so that the light visibly changes: with five windows and
        // curLight 2, the choice is among 0, 1, 3 and 4.
        const int32_t exclude[] = {curLight};
        curLight = PxG::random->int_(0, phillyCityLights->length - 1, exclude);
        if (auto lit = phillyCityLights->memberAt(curLight)) {
            lit->set_visible(true);
            // updateStage has been fading this sprite's alpha, so it must be restored or a window
            // picked again would stay dark.
            lit->set_alpha(1);
        }
    }
    // A train can start on beats 4, 12, 20 and so on. The cooldown restarts between -4 and 0 and
    // grows only while no train runs, so at least 9 to 13 idle beats pass between trains.
    if (curBeat % 8 == 4 && PxG::random->bool_(30) && !trainMoving && trainCooldown > 8) {
        trainCooldown = PxG::random->int_(-4, 0);
        trainStart();
    }
}

// ---- stage operations ----

void PlayState::fastCarDrive() {
    if (!fastCar) return;
    if (PxG::sound) PxG::sound->play(Paths::sound("carPass" + std::to_string(PxG::random->int_(0, 1))), 0.7);
    // A frame of no length (the first after a stall) would give an infinite speed.
    const double frame = PxG::elapsed > 0 ? PxG::elapsed : 1.0 / 60.0;
    // The speed is scaled by the frame rate, so the car covers about three times the drawn number
    // per frame. At 60 frames per second, 200 gives 36000 per second, which crosses the 12600 from
    // its parking place in 0.35 seconds.
    fastCar->velocity->x = PxG::random->int_(170, 220) / frame * 3;
    fastCarCanDrive = false;
    // The state owns the timer and the timer owns this callback, so a strong pointer here would
    // form a cycle. If the state is already gone when the timer fires, nothing happens.
    std::weak_ptr<PlayState> weak = std::static_pointer_cast<PlayState>(shared_from_this());
    carTimer = std::make_shared<PxTimer>();
    carTimer->start(2, rt::func([weak](const rt::Dynamic&) {
        if (auto self = weak.lock()) {
            self->resetFastCar();
            self->carTimer = nullptr;
        }
    }));
}

void PlayState::resetFastCar() {
    if (!fastCar) return;
    // The car waits far off to the left at a new random height, and only now may the next one
    // start.
    fastCar->x = -12600;
    fastCar->y = PxG::random->int_(140, 250);
    fastCar->velocity->x = 0;
    fastCarCanDrive = true;
}

void PlayState::trainStart() {
    trainMoving = true;
    // This starts the sound alone. The train stays where it is until updateTrainPos sees the
    // playback position reach 4700.
    if (trainSound && !trainSound->get_playing()) trainSound->play(true);
}

void PlayState::updateTrainPos() {
    if (trainSound && trainSound->get_time() >= 4700) {
        // The flag stays set until trainReset, so the train keeps moving even if the sound ends
        // first.
        startedMoving = true;
        if (gf) {
            gf->playAnim("hairBlow");
            gf->specialAnim = true;
        }
    }
    if (!startedMoving || !phillyTrain) return;
    phillyTrain->x -= 400;
    // One picture stands for a long train: past -2000 it jumps back to -1150, using up one of
    // trainCars each time. From -1150 that takes three steps, to -2350. After the last jump it
    // runs on without wrapping, past -4000.
    if (phillyTrain->x < -2000 && !trainFinishing) {
        phillyTrain->x = -1150;
        trainCars -= 1;
        if (trainCars <= 0) trainFinishing = true;
    }
    if (phillyTrain->x < -4000 && trainFinishing) trainReset();
}

void PlayState::trainReset() {
    if (gf) {
        gf->danced = false;
        gf->playAnim("hairFall");
        gf->specialAnim = true;
    }
    if (phillyTrain) phillyTrain->x = PxG::width + 200;
    trainMoving = false;
    trainCars = 8;
    trainFinishing = false;
    // If this stayed set, the next train would move at once instead of waiting for its sound.
    startedMoving = false;
}

void PlayState::lightningStrikeShit() {
    if (PxG::sound) PxG::sound->play(Paths::soundRandom("thunder_", 1, 2));
    if (!ClientPrefs::lowQuality && halloweenBG) halloweenBG->animation->play(std::string("halloweem bg lightning strike"));
    lightningStrikeBeat = curBeat;
    lightningOffset = PxG::random->int_(8, 24);
    // gf may be null, and a character without a "scared" entry keeps its current animation.
    for (const CharacterPtr& who : {CharacterPtr(boyfriend), gf})
        if (who && who->animOffsets->exists("scared")) who->playAnim("scared", true);
    if (ClientPrefs::camZooms && PxG::camera) {
        PxG::camera->set_zoom(PxG::camera->get_zoom() + 0.015);
        if (camHUD) camHUD->set_zoom(camHUD->get_zoom() + 0.03);
        // The bump is eased back here only with camZooming off; with it on, no tween is started
        // that could compete for the zoom.
        if (!camZooming) {
            PxTween::tween(rt::Dynamic(PxG::camera), rt::Dynamic(rt::makeRecord({{"zoom", defaultCamZoom}})), 0.5);
            if (camHUD) PxTween::tween(rt::Dynamic(camHUD), rt::Dynamic(rt::makeRecord({{"zoom", 1.0}})), 0.5);
        }
    }
    if (ClientPrefs::flashing && halloweenWhite) {
        halloweenWhite->set_alpha(0.4);
        const rt::Dynamic white(std::static_pointer_cast<rt::Object>(halloweenWhite));
        PxTween::tween(white, rt::Dynamic(rt::makeRecord({{"alpha", 0.5}})), 0.075);
        // The fade waits 0.15 seconds, longer than the 0.075 rise to 0.5, so the two tweens never
        // drive alpha at once. The whole flash lasts 0.4 seconds.
        auto later = rt::makeRecord({{"startDelay", 0.15}});
        PxTween::tween(white, rt::Dynamic(rt::makeRecord({{"alpha", 0.0}})), 0.25, later);
    }
}

void PlayState::killHenchmen() {
    // A call during a running sequence is ignored, so the pole is not sent back midway and the
    // death counter rises once per sweep.
    if (ClientPrefs::lowQuality || !ClientPrefs::violence || curStage != "limo" || limoKillingState >= 1) return;
    if (!limoMetalPole || !limoLight || !limoCorpse || !limoCorpseTwo) return;
    limoMetalPole->x = -400;
    limoMetalPole->set_visible(true);
    limoLight->set_visible(true);
    limoCorpse->set_visible(false);
    limoCorpseTwo->set_visible(false);
    limoKillingState = 1;
    Achievements::henchmenDeath += 1;
    if (PxG::save) PxG::save->data.setField("henchmenDeath", rt::Dynamic(Achievements::henchmenDeath));
    // The save is flushed here only when no achievement starts.
    if (const auto achieve = checkForAchievement({"roadkill_enthusiast"}))
        startAchievement(*achieve);
    else if (PxG::save)
        PxG::save->flush();
}

// Used both to set up the stage and to end state 1 of the sweep. Heights are left alone, so only x
// has to be set again for the next run.
void PlayState::resetLimoKill() {
    if (curStage != "limo") return;
    for (const BGSpritePtr& prop : {limoMetalPole, limoLight, limoCorpse, limoCorpseTwo}) {
        if (!prop) continue;
        prop->x = -500;
        prop->set_visible(false);
    }
}

// These are static names, so they stay in force after this stage until something assigns them
// again.
void PlayState::setPixelGameOverNames() {
    GameOverSubstate::characterName = "bf-pixel-dead";
    GameOverSubstate::deathSoundName = "kvr_loss_sfx-pixel";
    GameOverSubstate::loopSoundName = "gameOver-pixel";
    GameOverSubstate::endSoundName = "gameOverEnd-pixel";
}

// Casting a double outside the int32_t range is undefined in C++, so NaN and both ends are handled
// before the cast. Inside the range the fraction is cut towards zero: 2.9 gives 2 and -2.9 gives
// -2.
int32_t PlayState::saturatingInt(double v) noexcept {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}
