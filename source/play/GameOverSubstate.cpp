/*
 * Carries the player's death from its first animation to a restart or the way back to the menus.
 * The constructor places the character and plays the death sound, create publishes the instance
 * and calls the scripts, and update then eases the camera, reads the controls and starts the loop
 * music when firstDeath ends. On accept, endBullshit plays the confirm animation and chains a
 * timer, a fade and a state reset. The flags isFollowingAlready, startedDeath and isEnding keep
 * the follow, the music and the ending from starting twice.
 */
#include "source/play/GameOverSubstate.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxObject.h"
#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/math/PxPoint.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/util/PxFactoryArgs.h"
#include "engine/util/PxTimer.h"
#include "source/play/Conductor.h"
#include "source/input/Controls.h"
#include "source/screens/MusicBeatState.h"
#include "source/content/Paths.h"
#include "source/play/SongExit.h"

#include <algorithm>

RT_REGISTER_CLASS(GameOverSubstate)

std::string GameOverSubstate::characterName = "bf";
std::string GameOverSubstate::deathSoundName = "kvr_loss_sfx";
std::string GameOverSubstate::loopSoundName = "gameOver";
std::string GameOverSubstate::endSoundName = "gameOverEnd";
std::shared_ptr<GameOverSubstate> GameOverSubstate::instance;

namespace {
// An offset that is absent, or offsets that are not an array, count as 0. The index must not be
// negative; the callers pass 0 and 1.
double gameOverOffsetAt(const rt::Dynamic& offsets, int32_t i) {
    if (!offsets.isArray()) return 0;
    const auto& a = offsets.asArray();
    return a && i < static_cast<int32_t>(a->size()) ? (*a)[i].toNumber() : 0;
}
// Keeps a NaN or an infinity in the character's data from reaching its position.
double gameOverFinite(double v) { return std::isfinite(v) ? v : 0; }
}  // namespace

GameOverSubstate::GameOverSubstate(double x, double y, double, double, const std::string& character) {
    SongExit::setOnLuas("inGameOver", true);
    // The song's time is dropped here; update fills the clock from the game-over music once that
    // plays.
    Conductor::songPosition = 0;
    boyfriend = std::make_shared<Boyfriend>(x, y, character);
    boyfriend->set_x(boyfriend->x + gameOverFinite(gameOverOffsetAt(boyfriend->positionArray, 0)));
    boyfriend->set_y(boyfriend->y + gameOverFinite(gameOverOffsetAt(boyfriend->positionArray, 1)));
    add(boyfriend);
    // The camera's goal, taken once. It comes after the position offsets, which move the midpoint,
    // and before firstDeath is played.
    camFollow = std::make_shared<PxPoint>(boyfriend->getGraphicMidpoint()->x, boyfriend->getGraphicMidpoint()->y);
    // The name is read now, so a script that wants another death sound has to set it before this
    // screen is built.
    if (PxG::sound) PxG::sound->play(Paths::sound(deathSoundName));
    Conductor::changeBPM(100);
    if (PxG::camera) {
        // With the scroll at zero and no target, the camera has nothing to follow until update
        // attaches it to camFollowPos.
        PxG::camera->scroll->set(0, 0);
        PxG::camera->target = nullptr;
    }
    boyfriend->playAnim("firstDeath");
    camFollowPos = std::make_shared<PxObject>(0, 0, 1, 1);
    // Starts at the centre of the current view, so the camera does not jump when the follow
    // begins: with scroll 0 and a 1280 by 720 camera this is 640, 360.
    if (PxG::camera)
        camFollowPos->setPosition(PxG::camera->scroll->x + PxG::camera->width / 2.0,
                                  PxG::camera->scroll->y + PxG::camera->height / 2.0);
    add(camFollowPos);
}

void GameOverSubstate::create() {
    // shared_from_this works only once a shared_ptr owns the object, so this cannot be done in the
    // constructor.
    instance = std::static_pointer_cast<GameOverSubstate>(shared_from_this());
    // The play state halts the script tweens and timers when a halting screen opens; on this one
    // they go on, so that scripts can animate the death.
    SongExit::resumeScriptTimers();
    SongExit::callOnLuas("onGameOverStart", rt::makeArray());
    MusicBeatSubstate::create();
}

void GameOverSubstate::update(double elapsed) {
    MusicBeatSubstate::update(elapsed);
    SongExit::callOnLuas("onUpdate", rt::makeArray({elapsed}));
    if (updateCamera) {
        // The share of the remaining distance covered in this frame: 0.01 at 1/60 s. The clamp
        // stops a long frame from overshooting; 2 s would give 1.2 and is held at 1.
        const double k = std::clamp(elapsed * 0.6, 0.0, 1.0);
        camFollowPos->setPosition(camFollowPos->x + (camFollow->x - camFollowPos->x) * k,
                                  camFollowPos->y + (camFollow->y - camFollowPos->y) * k);
    }
    const auto controls = get_controls();
    if (controls && controls->get_ACCEPT()) endBullshit();
    if (controls && controls->get_BACK()) {
        if (PxG::sound && PxG::sound->music) PxG::sound->music->stop();
        SongExit::toMenus();
        // The false tells scripts that the player left; endBullshit passes true for a restart.
        SongExit::callOnLuas("onGameOverConfirm", rt::makeArray({false}));
    }
    const auto& anim = boyfriend->animation ? boyfriend->animation->get_curAnim() : nullptr;
    // The camera follow and the loop music can start only while firstDeath is the current
    // animation. An accept that has already switched to deathConfirm therefore does not get the
    // loop music started over its end sound.
    if (anim && anim->name == std::optional<std::string>("firstDeath")) {
        // Tested as 12 or later, not exactly 12, because a long frame can skip past one animation
        // frame; the flag makes it happen once.
        if (anim->curFrame >= 12 && !isFollowingAlready) {
            if (PxG::camera) PxG::camera->follow(camFollowPos, PxCameraFollowStyle::LOCKON, 1);
            updateCamera = isFollowingAlready = true;
        }
        // The animation stays finished on the following frames, so without startedDeath the music
        // would be started again on each of them.
        if (anim->finished && !boyfriend->startedDeath) {
            coolStartDeath();
            boyfriend->startedDeath = true;
        }
    }
    // While no music plays, the clock keeps its last position.
    if (PxG::sound && PxG::sound->music && PxG::sound->music->get_playing())
        Conductor::songPosition = PxG::sound->music->get_time();
    SongExit::callOnLuas("onUpdatePost", rt::makeArray({elapsed}));
}

// loopSoundName is read when the loop starts, so scripts can still change it while firstDeath is
// playing.
void GameOverSubstate::coolStartDeath(double volume) {
    if (PxG::sound) PxG::sound->playMusic(Paths::music(loopSoundName), volume);
}

void GameOverSubstate::endBullshit() {
    // Accept can be pressed again during the wait and the fade; a second restart must not be
    // queued.
    if (isEnding) return;
    isEnding = true;
    boyfriend->playAnim("deathConfirm", true);
    if (PxG::sound) {
        if (PxG::sound->music) PxG::sound->music->stop();
        PxG::sound->play(Paths::music(endSoundName));
    }
    // The engine drops its timers at a screen switch, so a back press after this one leaves
    // nothing of the restart behind.
    std::make_shared<PxTimer>()->start(0.7, rt::func([](rt::Dynamic) {
        // The reset waits for the fade's callback, so it comes about 0.7 + 2 = 2.7 s after the
        // accept.
        if (PxG::camera)
            PxG::camera->fade(0xFF000000, 2, false, rt::func([] { MusicBeatState::resetState(); }));
    }));
    SongExit::callOnLuas("onGameOverConfirm", rt::makeArray({true}));
}

// The names are static and outlive the screen. This puts the defaults back, so that one song's
// choices do not carry over to the next.
void GameOverSubstate::resetVariables() {
    characterName = "bf";
    deathSoundName = "kvr_loss_sfx";
    loopSoundName = "gameOver";
    endSoundName = "gameOverEnd";
}

void GameOverSubstate::describe(rt::ClassBuilder<GameOverSubstate>& c) {
    c.name("GameOverSubstate").parent<MusicBeatSubstate>();
    // Gives a script that leaves arguments out the same defaults as the C++ constructor.
    c.factory({"x", "y", "camX", "camY", "characterName"}, [](std::span<const rt::Dynamic> args) {
        using PxFactoryArgs::argOr;
        return std::make_shared<GameOverSubstate>(argOr(args, 0, 0.0), argOr(args, 1, 0.0), argOr(args, 2, 0.0),
                                                  argOr(args, 3, 0.0), argOr<std::string>(args, 4, "bf"));
    });
    c.field("boyfriend", &GameOverSubstate::boyfriend);
    c.field("camFollow", &GameOverSubstate::camFollow);
    c.field("camFollowPos", &GameOverSubstate::camFollowPos);
    c.field("updateCamera", &GameOverSubstate::updateCamera);
    c.field("isFollowingAlready", &GameOverSubstate::isFollowingAlready);
    c.field("isEnding", &GameOverSubstate::isEnding);
    c.method("update", &GameOverSubstate::update);
    c.method("create", &GameOverSubstate::create);
    c.method("beatHit", &GameOverSubstate::beatHit);
    c.method("coolStartDeath", &GameOverSubstate::coolStartDeath, {1.0});
    c.method("endBullshit", &GameOverSubstate::endBullshit);
    c.staticFunction("resetVariables", &GameOverSubstate::resetVariables);
    c.staticField("characterName", &characterName);
    c.staticField("deathSoundName", &deathSoundName);
    c.staticField("loopSoundName", &loopSoundName);
    c.staticField("endSoundName", &endSoundName);
    c.staticField("instance", &instance);
}
