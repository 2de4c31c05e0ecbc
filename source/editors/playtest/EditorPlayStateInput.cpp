// The play-test's keys turned into hits and misses: each press judged at the moment the key went
// down, the rating and combo pop-ups, misses and note splashes.
#include "source/editors/playtest/EditorPlayState.h"

#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/input/PxInputStatus.h"
#include "engine/input/PxKeyManager.h"
#include "engine/math/PxPoint.h"
#include "engine/math/PxRandom.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/text/PxText.h"
#include "engine/tweens/PxTween.h"
#include "engine/tweens/misc/VarTween.h"
#include "platform/app/Timer.h"
#include "platform/events/KeyboardEvent.h"
#include "runtime/Num.h"
#include "runtime/Trace.h"
#include "source/content/Paths.h"
#include "source/input/ClientPrefs.h"
#include "source/input/Controls.h"
#include "source/play/Conductor.h"
#include "source/play/Note.h"
#include "source/play/NoteLanes.h"
#include "source/play/NoteSplash.h"
#include "source/play/PlaySongLoop.h"
#include "source/play/PlayState.h"
#include "source/play/StrumNote.h"

#include <algorithm>
#include <cmath>

namespace {

// Fades a pop-up out after `delay` s and, once faded, takes it out of its group and destroys it.
void editorInputFade(const std::shared_ptr<PxSprite>& sprite, double delay,
                     const std::shared_ptr<PxTypedGroupBase>& owner) {
    // Held weakly so that a running fade doesn't keep a closed play-test alive. The sprite itself
    // is owned by the callback and is destroyed whether or not its group is still there.
    const std::weak_ptr<PxTypedGroupBase> group = owner;
    PxTween::tween(rt::Dynamic(std::static_pointer_cast<rt::Object>(sprite)), rt::Dynamic(rt::makeRecord({{"alpha", 0}})),
                   0.2,
                   rt::makeRecord({{"startDelay", delay}, {"onComplete", rt::func([sprite, group](const rt::Dynamic&) {
                                        if (auto g = group.lock()) g->remove(sprite, true);
                                        sprite->destroy();
                                    })}}));
}

}  // namespace

int32_t EditorPlayState::getKeyFromEvent(int32_t key) const { return NoteLanes::laneOfKey(keysArray, key); }

void EditorPlayState::onKeyPress(platform::KeyboardEvent& event) {
    const int32_t lane = getKeyFromEvent(event.keyCode);
    if (lane < 0) return;
    // A key held down can send repeated key-down events; only the one in the frame the key went
    // down counts. Controller presses are made up by keyShit and have no key state to check, so
    // they skip the test.
    if (!ClientPrefs::controllerMode &&
        !(PxG::keys && PxG::keys->checkStatus(event.keyCode, PxInputStatus::JUST_PRESSED)))
        return;

    if (generatedMusic && notes) {
        // Judged against the music as it sounds; during the lead-in, or for a chart without an
        // instrumental, nothing sounds and the song clock is the time.
        const PxSoundPtr music = PxG::sound ? PxG::sound->music : nullptr;
        // Taking the frame's clock instead would shift a hit by up to a frame, about 16 ms at 60
        // frames a second, which can be enough to change its rating.
        const double pressTime = !startingSong && music && music->get_playing() ? NoteLanes::songPositionAt(event)
                                                                                : Conductor::songPosition;

        RT_TRACE("test!");
        // candidates_ is a member so its storage is reused between presses. It is emptied again
        // after the hits so that it doesn't keep removed notes alive.
        candidates_.clear();
        NoteLanes::pressCandidates(*notes, lane, pressTime, candidates_, [](const Note&) { RT_TRACE("pushed note!"); });
        // Hits go through the same noteBounds_ that limits how many notes updateNotes ends in a
        // frame. pressTime is passed along so the rating uses the key's time.
        noteBounds_.press(candidates_, [this, pressTime](const std::shared_ptr<Note>& n) { goodNoteHitAt(n, pressTime); });
        const bool hitNothing = candidates_.empty();
        candidates_.clear();
        // With ghost tapping on, a press that finds no note is free; with it off, the press costs
        // a miss and the combo.
        if (hitNothing && !ClientPrefs::ghostTapping) noteMiss(lane);
    }

    if (playerStrums) {
        // Runs after the hits on purpose: a receptor that goodNoteHitAt has just set to "confirm"
        // keeps it, and only a press that hit nothing shows "pressed". Zero in resetAnim leaves
        // the animation until the key is released.
        if (StrumNotePtr spr = playerStrums->memberAt(lane); spr && playloop::animName(*spr) != "confirm") {
            spr->playAnim("pressed");
            spr->resetAnim = 0;
        }
    }
}

void EditorPlayState::onKeyRelease(platform::KeyboardEvent& event) {
    const int32_t lane = getKeyFromEvent(event.keyCode);
    if (lane < 0 || !playerStrums) return;
    if (StrumNotePtr spr = playerStrums->memberAt(lane)) {
        spr->playAnim("static");
        spr->resetAnim = 0;
    }
}

// Presses are handled first, then held lanes, then releases, so a controller press can hit its
// note before the hold pieces behind it are looked at.
void EditorPlayState::keyShit() {
    const std::shared_ptr<Controls> c = get_controls();
    if (!c) return;
    bool held[4];
    NoteLanes::heldLanes(*c, held);
    if (ClientPrefs::controllerMode)
        NoteLanes::sendControllerKeys(*c, keysArray, true, [this](platform::KeyboardEvent& e) { onKeyPress(e); });
    if (generatedMusic && notes) {
        // Hold pieces need no press of their own: each is hit once while its lane is held and it
        // is in reach. goodNoteHit leaves hold pieces in the group, so the group isn't changed
        // while it is being walked.
        notes->forEachAlive([&](const std::shared_ptr<Note>& n) {
            const int32_t lane = playloop::laneOf(n->noteData);
            if (n->isSustainNote && lane >= 0 && held[lane] && n->canBeHit && n->mustPress && !n->tooLate &&
                !n->wasGoodHit)
                goodNoteHit(n);
        });
    }
    if (ClientPrefs::controllerMode)
        NoteLanes::sendControllerKeys(*c, keysArray, false, [this](platform::KeyboardEvent& e) { onKeyRelease(e); });
}

void EditorPlayState::goodNoteHit(const std::shared_ptr<Note>& note) { goodNoteHitAt(note, Conductor::songPosition); }

void EditorPlayState::goodNoteHitAt(const std::shared_ptr<Note>& note, double time) {
    // The guard that lets a note score once, whichever of a press or a held lane gets to it first.
    if (!note || note->wasGoodHit) return;
    Note& n = *note;
    const int32_t lane = playloop::laneOf(n.noteData);
    if (n.noteType == "Hurt Note") {
        // Resets the combo with the miss sound, but is no miss.
        noteMiss(n.noteData);
        // Takes back the miss noteMiss has just counted: 4 goes to 5 and returns to 4, while the
        // combo stays at 0.
        songMisses = rt::subInt(songMisses, 1);
        if (!n.isSustainNote && !n.noteSplashDisabled) spawnNoteSplashOnNote(note);
        n.wasGoodHit = true;
        if (vocals) vocals->set_volume(0);
        if (!n.isSustainNote) removeNote(note);
        return;
    }
    if (!n.isSustainNote) {
        // The pop-up comes before the combo is raised, so it shows the count of hits before this
        // one. The cap of 9999 fits the four digits popUpScoreAt has room for. Hold pieces do
        // neither and count no hit.
        popUpScoreAt(note, time);
        combo = std::min(rt::addInt(combo, 1), 9999);
        songHits = rt::addInt(songHits, 1);
    }
    if (playerStrums && lane >= 0) {
        // No reset time is set here, unlike for the opponent's receptors: onKeyRelease puts the
        // receptor back to "static".
        playerStrums->forEach([&](const StrumNotePtr& spr) {
            if (spr->ID == lane) spr->playAnim("confirm", true);
        });
    }
    n.wasGoodHit = true;
    if (vocals) vocals->set_volume(1);
    // A plain note goes at once; a hold piece scrolls on and passNote removes it when it has left
    // the screen.
    if (!n.isSustainNote) removeNote(note);
}

// The direction is not used. The vocals stay silent until the next hit sets their volume back to
// 1.
void EditorPlayState::noteMiss(int32_t) {
    songMisses = rt::addInt(songMisses, 1);
    combo = 0;
    if (PxG::sound && PxG::random) {
        std::string key = "missnote";
        key.append(std::to_string(PxG::random->int_(1, 3)));
        PxG::sound->play(Paths::sound(key), PxG::random->float_(0.1, 0.2));
    }
    if (vocals) vocals->set_volume(0);
}

std::string EditorPlayState::ratingOf(double diff) {
    // With a safe zone of 160 ms, up to 40 off is "sick", up to 80 "good", up to 120 "bad", and
    // beyond that the lowest. A value right on a limit gets the better rating. The difference must
    // be absolute, since a negative one would always be "sick".
    const double zone = Conductor::safeZoneOffset;
    if (diff > zone * 0.75) return "shit";
    if (diff > zone * 0.5) return "bad";
    if (diff > zone * 0.25) return "good";
    return "sick";
}

// The play-test judges by quarters of the safe zone where a song uses the settings' windows:
// it is for trying a chart out, and its rule is its own.
std::string EditorPlayState::ratingAt(const Note& note, double time) {
    // Early and late hits count alike. A note at 1000 hit at 1030 with an offset of 10 is 20 ms
    // off.
    return ratingOf(std::abs(note.strumTime - time + ClientPrefs::ratingOffset));
}

void EditorPlayState::popUpScore(const std::shared_ptr<Note>& note) { popUpScoreAt(note, Conductor::songPosition); }

void EditorPlayState::popUpScoreAt(const std::shared_ptr<Note>& note, double time) {
    if (!note) return;
    if (vocals) vocals->set_volume(1);
    const std::string rating = ratingAt(*note, time);
    const double anchorX = COMBO_X;
    if (rating == "sick" && !note->noteSplashDisabled) spawnNoteSplashOnNote(note);

    const bool pixel = PlayState::isPixelStage;
    const std::string prefix = pixel ? "pixelUI/" : "", suffix = pixel ? "-pixel" : "";
    const rt::Dynamic offsets(ClientPrefs::comboOffset);
    // The first pair moves the rating, the second the digits. The y values are subtracted, so a
    // positive one moves the picture up.
    const double offset0 = playloop::numberAt(offsets, 0), offset1 = playloop::numberAt(offsets, 1);
    const double offset2 = playloop::numberAt(offsets, 2), offset3 = playloop::numberAt(offsets, 3);

    auto shown = std::make_shared<PxSprite>();
    shown->loadGraphic(Paths::image(prefix + rating + suffix));
    shown->screenCenter();
    shown->set_x(anchorX - 40 + offset0);
    shown->set_y(shown->y - 60 - offset1);
    shown->acceleration->y = 550;
    // Thrown upwards against the downward pull of 550, the rating rises about 18 to 28 pixels over
    // roughly a quarter to a third of a second, then falls.
    shown->velocity->y -= PxG::random->int_(140, 175);
    shown->velocity->x -= PxG::random->int_(0, 10);
    shown->visible = !ClientPrefs::hideHud;
    const double factor = pixel ? PlayState::daPixelZoom * 0.85 : 0.7;
    shown->setGraphicSize(PlayState::saturatingInt(shown->width * factor));
    if (!pixel) shown->set_antialiasing(ClientPrefs::globalAntialiasing);
    shown->updateHitbox();
    if (comboGroup) comboGroup->add(shown);

    int32_t digits[4];
    const int32_t count = NoteLanes::comboDigits(combo, digits);
    // Digits from a combo of 10 on, and for the first hit.
    const bool showDigits = combo == 0 || combo >= 10;
    // As the combo is raised only after this call, the tens first appear on the eleventh hit in a
    // row, as 10.
    for (int32_t i = 0; i < count && showDigits; ++i) {
        auto num = std::make_shared<PxSprite>();
        num->loadGraphic(Paths::image(prefix + "num" + std::to_string(digits[i]) + suffix));
        num->screenCenter();
        // Digits stand 43 pixels apart: with COMBO_X at 400 and no offset they start at 310, 353
        // and 396.
        num->set_x(anchorX + 43 * i - 90 + offset2);
        num->set_y(num->y + 80 - offset3);
        if (!pixel) num->set_antialiasing(ClientPrefs::globalAntialiasing);
        num->setGraphicSize(PlayState::saturatingInt(num->width * (pixel ? PlayState::daPixelZoom : 0.5)));
        num->updateHitbox();
        num->acceleration->y = PxG::random->int_(200, 300);
        num->velocity->y -= PxG::random->int_(140, 160);
        num->velocity->x = PxG::random->float_(-5, 5);
        num->visible = !ClientPrefs::hideHud;
        // Just behind the receptors.
        const auto& m = *members;
        const auto at = std::find(m.begin(), m.end(), std::static_pointer_cast<PxBasic>(strumLineNotes));
        // The place is looked up for every digit because each insertion moves the receptors one
        // slot on. If they are not among the members, the digit goes at the end.
        insert(at == m.end() ? length : static_cast<int32_t>(at - m.begin()), num);
        // crochet is in ms, so 0.002 gives two beats in seconds: 1 s at 120 BPM. The rating below
        // waits half as long.
        editorInputFade(num, Conductor::crochet * 0.002, std::static_pointer_cast<PxTypedGroupBase>(shared_from_this()));
    }
    editorInputFade(shown, Conductor::crochet * 0.001, comboGroup);
}

void EditorPlayState::spawnNoteSplashOnNote(const std::shared_ptr<Note>& note) {
    if (!ClientPrefs::noteSplashes || !note || !playerStrums) return;
    const int32_t lane = playloop::laneOf(note->noteData);
    if (lane < 0) return;
    // The splash sits on the receptor and not on the note, which may be a little off it when hit.
    if (StrumNotePtr strum = playerStrums->memberAt(lane)) spawnNoteSplash(strum->x, strum->y, lane, note);
}

void EditorPlayState::spawnNoteSplash(double x, double y, int32_t data, const std::shared_ptr<Note>& note) {
    if (grpNoteSplashes) NoteLanes::spawnSplash(*grpNoteSplashes, x, y, data, note);
}
