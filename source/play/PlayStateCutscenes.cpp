// Cutscenes that hold the song: speech-bubble dialogues, the pixel school intro and videos, each
// handing over to the countdown or, when the song is ending, to its end.
#include "source/play/PlayState.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/math/PxPoint.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/util/PxTimer.h"
#include "platform/system/FileSystem.h"
#include "runtime/Trace.h"
#include "source/input/Controls.h"
#include "source/content/CoolUtil.h"
#include "source/content/Paths.h"
#include "source/cutscenes/DialogueBox.h"
#include "source/cutscenes/DialogueBoxOrvel.h"
#include "source/cutscenes/vlc/PxVideo.h"

namespace {

// Makes a plain coloured rectangle whose zero scroll factor keeps it in place while the camera
// travels. It is not added to the state here: the caller does that, and may first choose its
// cameras.
PxSpritePtr playCutsceneBlock(double x, double y, int32_t width, int32_t height, uint32_t color) {
    auto sprite = std::make_shared<PxSprite>(x, y);
    sprite->makeGraphic(width, height, static_cast<int32_t>(color));
    sprite->scrollFactor->set(0, 0);
    return sprite;
}

}  // namespace

// Reads endingSong at the moment of the call, so the same cutscene code serves before and after a
// song. startDialogue's callback does not come through here, because it decides from a flag taken
// at its start.
void PlayState::continueAfterCutscene() {
    if (endingSong)
        endSong();
    else
        startCountdown();
}

// Opens the speech-bubble box and leaves the song waiting until the box calls finishThing. A
// non-null orvelDialogue doubles as the guard against a second box. A file whose "dialogue" is
// absent, no array or empty goes straight on, so a song is not left waiting for a box that has no
// lines.
void PlayState::startDialogue(const rt::Dynamic& dialogueFile, const std::optional<std::string>& song) {
    if (orvelDialogue) return;
    const rt::Array lines = dialogueFile.field("dialogue").isArray() ? dialogueFile.field("dialogue").asArray() : nullptr;
    if (!lines || lines->empty()) {
        continueAfterCutscene();
        return;
    }
    inCutscene = true;
    CoolUtil::precacheSound("dialogue");
    CoolUtil::precacheSound("dialogueClose");
    orvelDialogue = std::make_shared<DialogueBoxOrvel>(dialogueFile, song);
    orvelDialogue->scrollFactor->set(0, 0);
    // The state holds the box and the box holds the callback, so a strong pointer in the callback
    // would close a cycle and keep the state alive.
    std::weak_ptr<PlayState> weak = std::static_pointer_cast<PlayState>(shared_from_this());
    // The continuation is fixed now: a dialogue started for the ending ends the song.
    const bool ending = endingSong;
    orvelDialogue->finishThing = rt::func([weak, ending] {
        auto self = weak.lock();
        if (!self) return;
        // Clearing the field before going on lifts the guard at the top of startDialogue, so a
        // dialogue at the song's end can still open.
        self->orvelDialogue = nullptr;
        if (ending)
            self->endSong();
        else
            self->startCountdown();
    });
    orvelDialogue->nextDialogueThing = rt::method(weak.lock(), &PlayState::startNextDialogue);
    orvelDialogue->skipDialogueThing = rt::method(weak.lock(), &PlayState::skipDialogue);
    orvelDialogue->set_cameras(std::make_shared<std::vector<PxCameraPtr>>(1, camHUD));
    add(orvelDialogue);
}

// The count goes up before the scripts are told, so from 0 the first advance reports 1.
// skipDialogue reports the count unchanged.
void PlayState::startNextDialogue() {
    dialogueCount += 1;
    callOnLuas("onNextDialogue", {rt::Dynamic(dialogueCount)});
}

void PlayState::skipDialogue() { callOnLuas("onSkipDialogue", {rt::Dynamic(dialogueCount)}); }

// Waits out a stepwise fade, then hands over in one of three ways: thornsIntro for "thorns" with a
// box, the box itself for other songs, or the countdown when there is no box.
void PlayState::schoolIntro(const std::shared_ptr<DialogueBox>& dialogueBox) {
    inCutscene = true;
    // Starts 100 pixels outside the corner and is two screens wide: at a width of 1280 it spans
    // -100 to 2460.
    auto black = playCutsceneBlock(-100, -100, PxG::width * 2, PxG::height * 2, 0xFF000000);
    add(black);
    auto red = playCutsceneBlock(-100, -100, PxG::width * 2, PxG::height * 2, 0xFFFF1B31);
    auto senpaiEvil = std::make_shared<PxSprite>();
    senpaiEvil->setFrames(Paths::getSparrowAtlas("weeb/senpaiCrazy"));
    senpaiEvil->animation->addByPrefix("idle", "Senpai Pre Explosion", 24, false);
    senpaiEvil->setGraphicSize(saturatingInt(senpaiEvil->width * 6));
    senpaiEvil->scrollFactor->set(0, 0);
    senpaiEvil->updateHitbox();
    senpaiEvil->screenCenter();
    senpaiEvil->x += 300;

    const std::string songName = Paths::formatToSongPath(SONG.isNull() ? "" : SONG.field("song").toString());
    // These two songs show no black cover, yet the timer below goes on lowering its alpha off
    // screen, so their handover comes after the same delay.
    if (songName == "roses" || songName == "thorns") {
        remove(black);
        if (songName == "thorns") {
            add(red);
            // The HUD stays hidden through the scene until the last callback in thornsIntro shows
            // it again.
            if (camHUD) camHUD->visible = false;
        }
    }
    std::weak_ptr<PlayState> weak = std::static_pointer_cast<PlayState>(shared_from_this());
    auto fadeTimer = std::make_shared<PxTimer>();
    fadeTimer->start(0.3, rt::func([weak, black, red, senpaiEvil, dialogueBox, songName](const rt::Dynamic& t) {
        auto self = weak.lock();
        if (!self) return;
        // From an alpha of 1, six steps of 0.15 leave 0.1 and the seventh passes 0, so the
        // handover comes after about 7 x 0.3 = 2.1 seconds.
        black->set_alpha(black->alpha - 0.15);
        if (black->alpha > 0) {
            // Rearming the running timer makes the loop; the return keeps the handover below for
            // the last step.
            t.asObject<PxTimer>()->reset(0.3);
            return;
        }
        if (dialogueBox && songName == "thorns")
            self->thornsIntro(dialogueBox, red, senpaiEvil);
        else if (dialogueBox)
            self->add(dialogueBox);
        else
            self->startCountdown();
        self->remove(black);
    }));
}

// Fades the figure in, plays its animation together with the death sound, and adds the dialogue
// box from the sound's completion callback. The length of the sound therefore decides when the
// talk begins.
void PlayState::thornsIntro(const std::shared_ptr<DialogueBox>& dialogueBox, const PxSpritePtr& red,
                            const PxSpritePtr& senpaiEvil) {
    add(senpaiEvil);
    senpaiEvil->set_alpha(0);
    std::weak_ptr<PlayState> weak = std::static_pointer_cast<PlayState>(shared_from_this());
    auto appear = std::make_shared<PxTimer>();
    appear->start(0.3, rt::func([weak, dialogueBox, red, senpaiEvil](const rt::Dynamic& t) {
        auto self = weak.lock();
        if (!self) return;
        // From 0, six steps reach 0.9 and the seventh reaches full alpha, again about 2.1 seconds.
        senpaiEvil->set_alpha(senpaiEvil->alpha + 0.15);
        if (senpaiEvil->alpha < 1) {
            t.asObject<PxTimer>()->reset(0.3);
            return;
        }
        senpaiEvil->animation->play(std::string("idle"));
        // Runs when the sound ends, long after the timer callback has returned, so it locks the
        // weak pointer afresh instead of reusing self.
        const auto dies = rt::func([weak, dialogueBox, red, senpaiEvil] {
            auto s = weak.lock();
            if (!s) return;
            s->remove(senpaiEvil);
            s->remove(red);
            if (!PxG::camera) return;
            // Fades in from white over 0.01 seconds, which lifts the white cover laid by the
            // whiteOut timer almost at once.
            PxG::camera->fade(0xFFFFFFFF, 0.01, true, rt::func([weak, dialogueBox] {
                                  auto s2 = weak.lock();
                                  if (!s2) return;
                                  s2->add(dialogueBox);
                                  if (s2->camHUD) s2->camHUD->visible = true;
                              }),
                              true);
        });
        if (PxG::sound) PxG::sound->play(Paths::sound("Senpai_Dies"), 1, false, nullptr, true, dies);
        auto whiteOut = std::make_shared<PxTimer>();
        // White starts 3.2 seconds after the animation and takes 1.6 seconds, so the view is fully
        // covered at about 4.8 seconds.
        whiteOut->start(3.2, rt::func([](const rt::Dynamic&) {
            if (PxG::camera) PxG::camera->fade(0xFFFFFFFF, 1.6, false);
        }));
    }));
}


// Looks in the mod folders first and then at the game's own video path, so a mod can replace a
// video. A refused name and a missing file both leave fileName empty, and the song goes on without
// a video.
void PlayState::startVideo(const std::string& name) {
    // A video name from chart or script data stays inside the videos folders.
    std::string fileName;
    if (Paths::isSafeKey(name)) {
        const std::string modPath = Paths::modFolders("videos/" + name + "." + Paths::VIDEO_EXT);
        if (platform::FileSystem::exists(modPath))
            fileName = modPath;
        else if (platform::FileSystem::exists(Paths::video(name)))
            fileName = Paths::video(name);
    } else {
        RT_TRACE("Video name refused: " + name);
    }
    const auto accept = [this] { return get_controls() && get_controls()->get_ACCEPT(); };
    if (accept()) inCutscene = false;
    if (fileName.empty()) {
        continueAfterCutscene();
        return;
    }
    inCutscene = true;
    // Begins one screen up and left and spans three, so at a width of 1280 it covers -1280 to
    // 2560, with a full screen to spare on either side.
    auto bg = playCutsceneBlock(-PxG::width, -PxG::height, PxG::width * 3, PxG::height * 3, 0xFF000000);
    bg->set_cameras(std::make_shared<std::vector<PxCameraPtr>>(1, camHUD));
    add(bg);
    if (accept()) inCutscene = false;
    std::weak_ptr<PlayState> weak = std::static_pointer_cast<PlayState>(shared_from_this());
    auto video = PxVideo::make(fileName);
    // The continuation reads endingSong when the video ends, not when it starts.
    video->finishCallback = rt::func([weak, bg] {
        auto self = weak.lock();
        if (!self) return;
        // The callback holds bg itself, so the backdrop can be taken away without a field for it
        // in the state.
        self->remove(bg);
        self->continueAfterCutscene();
    });
}
