// The player's keys turned into note hits and misses, judged at the moment the key went down,
// and what each outcome does: health, score, animations, the vocals, receptors and splashes.
#include "source/play/PlayState.h"

#include "engine/PxG.h"
#include "engine/input/PxInputStatus.h"
#include "engine/input/PxKeyManager.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "engine/math/PxRandom.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "platform/app/Timer.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/media/SoundChannel.h"
#include "source/play/Boyfriend.h"
#include "runtime/Num.h"
#include "source/play/Character.h"
#include "source/input/ClientPrefs.h"
#include "source/play/Conductor.h"
#include "source/input/Controls.h"
#include "source/play/Note.h"
#include "source/play/NoteLanes.h"
#include "source/play/NoteSplash.h"
#include "source/content/Paths.h"
#include "source/play/PlaySongLoop.h"
#include "source/play/StrumNote.h"

#include <algorithm>
#include <cmath>

using playloop::animName;
using playloop::endsWith;
using playloop::laneOf;

namespace {

// Uses the offset table as the list of animations a character has, so optional ones such as "hurt"
// or "hey" are asked for only where they exist.
bool playInputHasAnim(const Character& c, const std::string& name) {
    return c.animOffsets && c.animOffsets->exists(name);
}

}  // namespace

// Callers treat a negative lane as a key that belongs to no lane.
int32_t PlayState::getKeyFromEvent(int32_t key) const { return NoteLanes::laneOfKey(keysArray, key); }

double PlayState::songPositionAt(const platform::KeyboardEvent& event) const {
    // A song going on in silence runs on the song clock: the music it has holds no play head.
    return silentInst_ ? Conductor::songPosition : NoteLanes::songPositionAt(event);
}

// Hits are judged first and the receptor is animated after, so a successful hit's "confirm" is
// already showing when the "pressed" check runs. The script hook comes last, and also fires when
// the player is stunned or no notes are up yet.
void PlayState::onKeyPress(platform::KeyboardEvent& event) {
    const int32_t lane = getKeyFromEvent(event.keyCode);
    if (cpuControlled || paused || lane < 0) return;
    // Key-down events repeat while a key is held, so only a key that has just gone down counts.
    // Controller mode skips the test because keyShit sends its own events, which the keyboard
    // state knows nothing of.
    if (!ClientPrefs::controllerMode &&
        !(PxG::keys && PxG::keys->checkStatus(event.keyCode, PxInputStatus::JUST_PRESSED)))
        return;

    if (boyfriend && !boyfriend->stunned && generatedMusic && !endingSong && notes) {
        // Judged at the key's own time; the song position stays the frame's.
        const double pressTime = songPositionAt(event);
        // With ghost tapping off, a press that finds no note is a miss. The candidate search below
        // can also turn this on, in which case noteMissPress takes health but stops before score
        // and combo.
        bool canMiss = !ClientPrefs::ghostTapping;

        // Hittable at the key's own time: the notes' flags are from the last frame.
        pressCandidates_.clear();
        if (NoteLanes::pressCandidates(*notes, lane, pressTime, pressCandidates_)) canMiss = true;
        noteBounds_.press(pressCandidates_, [this, pressTime](const NotePtr& n) { goodNoteHitAt(n, pressTime); });
        // Read before the buffer is emptied. The buffer is a member reused between presses, and
        // clearing it keeps it from holding on to notes after the event.
        const bool hitNothing = pressCandidates_.empty();
        pressCandidates_.clear();

        if (hitNothing && canMiss) {
            noteMissPress(lane);
            callHook("noteMissPress", {lane});
        }
        const auto pressed = static_cast<std::size_t>(lane);
        if (keysPressed.size() <= pressed) keysPressed.resize(pressed + 1);
        keysPressed[pressed] = true;
    }

    if (playerStrums) {
        // A receptor already showing "confirm" is left alone, otherwise the press would wipe out
        // the hit it just caused.
        if (StrumNotePtr spr = playerStrums->memberAt(lane); spr && animName(*spr) != "confirm") {
            spr->playAnim("pressed");
            spr->resetAnim = 0;
        }
    }
    callHook("onKeyPress", {lane});
}

// Ignored while paused or in bot play, just like a press, so a receptor keeps its current
// animation if the key comes up during a pause.
void PlayState::onKeyRelease(platform::KeyboardEvent& event) {
    const int32_t lane = getKeyFromEvent(event.keyCode);
    if (cpuControlled || paused || lane < 0) return;
    if (playerStrums) {
        if (StrumNotePtr spr = playerStrums->memberAt(lane)) {
            spr->playAnim("static");
            spr->resetAnim = 0;
        }
    }
    callHook("onKeyRelease", {lane});
}

// Handles held keys. Controller presses are sent before the hold check and releases after it, so a
// lane pressed in this pass has its tap judged before its sustain pieces.
void PlayState::keyShit() {
    const std::shared_ptr<Controls> c = get_controls();
    if (!c) return;
    bool held[4];
    NoteLanes::heldLanes(*c, held);
    if (ClientPrefs::controllerMode)
        NoteLanes::sendControllerKeys(*c, keysArray, true, [this](platform::KeyboardEvent& e) { onKeyPress(e); });
    if (boyfriend && !boyfriend->stunned && generatedMusic && notes) {
        // Sustain pieces need no fresh press: holding the lane is enough once a piece is hittable.
        // A hit piece stays in the group, and wasGoodHit keeps it from being hit again on the next
        // pass.
        notes->forEachAlive([&](const NotePtr& n) {
            const int32_t lane = laneOf(n->noteData);
            if (n->isSustainNote && lane >= 0 && held[lane] && n->canBeHit && n->mustPress && !n->tooLate &&
                !n->wasGoodHit)
                goodNoteHit(n);
        });
        const bool anyHeld = held[0] || held[1] || held[2] || held[3];
        // While the song is ending, held keys no longer count and the character may go back to
        // dancing.
        if (anyHeld && !endingSong) {
            static const std::vector<std::string> oversinging{"oversinging"};
            if (const auto achieve = checkForAchievement(oversinging)) startAchievement(*achieve);
        } else {
            danceWhenSingingIsOver(*boyfriend);
        }
    }
    if (ClientPrefs::controllerMode)
        NoteLanes::sendControllerKeys(*c, keysArray, false, [this](platform::KeyboardEvent& e) { onKeyRelease(e); });
}

// Joins the lane's sing animation and a suffix in a shared member buffer, which avoids building a
// new string for each note. The returned reference is overwritten by the next call, so use it at
// once or copy it. A lane out of range yields the suffix alone.
const std::string& PlayState::singName(int32_t lane, std::string_view suffix) {
    animNameBuf_.clear();
    if (lane >= 0 && static_cast<std::size_t>(lane) < singAnimations.size())
        animNameBuf_.append(singAnimations[static_cast<std::size_t>(lane)]);
    animNameBuf_.append(suffix);
    return animNameBuf_;
}

// For hits without a key event of their own, such as held sustain pieces: judged at the frame's
// song position.
void PlayState::goodNoteHit(const NotePtr& note) { goodNoteHitAt(note, Conductor::songPosition); }

// The time affects only the score judgement in popUpScoreAt. The wasGoodHit test at the top makes
// a second call for the same note do nothing.
void PlayState::goodNoteHitAt(const NotePtr& note, double time) {
    if (!note || note->wasGoodHit) return;
    Note& n = *note;
    // Bot play lets these notes pass without marking or removing them.
    if (cpuControlled && (n.ignoreNote || n.hitCausesMiss)) return;
    const int32_t lane = laneOf(n.noteData);
    const bool isTail = endsWith(animName(n), "end");

    // A harmful note takes the whole miss path and leaves before combo, health gain or singing. It
    // is still marked as hit, so a sustain piece, which stays in the group, costs its penalty
    // once.
    if (n.hitCausesMiss) {
        noteMiss(note);
        if (!n.noteSplashDisabled && !n.isSustainNote) spawnNoteSplashOnNote(note);
        if (n.noteType == "Hurt Note" && boyfriend && playInputHasAnim(*boyfriend, "hurt")) {
            boyfriend->playAnim("hurt", true);
            boyfriend->specialAnim = true;
        }
        n.wasGoodHit = true;
        if (!n.isSustainNote) removeNote(note);
        return;
    }

    if (!n.isSustainNote) {
        // Raised before the score popup so the popup counts this note, then capped: at 9999 the
        // popup runs with 10000 and the value drops back to 9999. Sustain pieces skip this and
        // bring health only.
        combo = rt::addInt(combo, 1);
        popUpScoreAt(note, time);
        combo = std::min(combo, 9999);
    }
    health += n.hitHealth * healthGain;

    if (!n.noAnimation && lane >= 0) {
        const std::string& anim = singName(lane, n.noteType == "Alt Animation" ? "-alt" : "");
        if (n.gfNote) {
            if (gf) {
                gf->playAnim(anim, true);
                gf->holdTimer = 0;
            }
        } else if (boyfriend) {
            // A running "throw" is not cut off, but the hold timer restarts either way.
            if (animName(*boyfriend) != "throw") boyfriend->playAnim(anim, true);
            boyfriend->holdTimer = 0;
        }
        // Comes after the sing animation so that it replaces it. Like singing, it is skipped for
        // notes marked noAnimation.
        if (n.noteType == "Hey!") {
            if (boyfriend && playInputHasAnim(*boyfriend, "hey")) {
                boyfriend->playAnim("hey", true);
                boyfriend->specialAnim = true;
                boyfriend->heyTimer = 0.6;
            }
            if (gf && playInputHasAnim(*gf, "cheer")) {
                gf->playAnim("cheer", true);
                gf->specialAnim = true;
                gf->heyTimer = 0.6;
            }
        }
    }

    if (cpuControlled) {
        // In bot play no key release sets the receptor back, so a reset time is passed: 0.3 for
        // the body of a sustain, 0.15 for taps and tail ends.
        if (lane >= 0) StrumPlayAnim(false, lane, n.isSustainNote && !isTail ? 0.3 : 0.15);
    } else if (playerStrums && lane >= 0) {
        playerStrums->forEach([&](const StrumNotePtr& spr) {
            if (spr->ID == lane) spr->playAnim("confirm", true);
        });
    }
    n.wasGoodHit = true;
    if (vocals) vocals->set_volume(1);
    // The hook must go out before removeNote, because it reports the note's index in the group.
    // The smallest int has no positive counterpart, so it is mapped to the largest one instead of
    // overflowing in abs.
    sendNoteHook("goodNoteHit", note, n.noteData == INT32_MIN ? INT32_MAX : std::abs(n.noteData));
    if (!n.isSustainNote) removeNote(note);
}

// The opponent's counterpart of goodNoteHitAt: animations, vocals, receptor and hook, but no
// score, combo or health.
void PlayState::opponentNoteHit(const NotePtr& note) {
    if (!note) return;
    Note& n = *note;
    if (!playloop::songPathIs(SONG.field("song"), "tutorial")) camZooming = true;
    const int32_t lane = laneOf(n.noteData);
    if (n.noteType == "Hey!" && dad && playInputHasAnim(*dad, "hey")) {
        dad->playAnim("hey", true);
        dad->specialAnim = true;
        dad->heyTimer = 0.6;
    } else if (!n.noAnimation && lane >= 0) {
        // Sections are looked up as 16 steps each: step 37 falls in section 2. Negative steps,
        // before the song starts, use section 0.
        const rt::Dynamic section = SONG.field("notes").at(static_cast<std::size_t>(std::max(0, curStep / 16)));
        const bool hasSection = section.isRecord() || section.isObject();
        const bool alt = hasSection && (section.field("altAnim").isTruthy() || n.noteType == "Alt Animation");
        const CharacterPtr singer = n.gfNote ? gf : dad;
        if (singer) {
            singer->playAnim(singName(lane, alt ? "-alt" : ""), true);
            singer->holdTimer = 0;
        }
    }
    // Vocals come back up only if the chart says the song has voices.
    if (SONG.field("needsVoices").isTruthy() && vocals) vocals->set_volume(1);
    const bool isTail = endsWith(animName(n), "end");
    if (lane >= 0) StrumPlayAnim(true, lane, n.isSustainNote && !isTail ? 0.3 : 0.15);
    n.hitByOpponent = true;
    sendNoteHook("opponentNoteHit", note, n.noteData);
    if (!n.isSustainNote) removeNote(note);
}

// With no scripts loaded it returns early, which saves noteIndex's walk through the whole group.
// Call it while the note is still in the group, or scripts receive -1 as its index.
void PlayState::sendNoteHook(const char* hook, const NotePtr& note, int32_t lane) {
    if (luaArray.empty()) return;
    callHook(hook, {noteIndex(note), lane, playloop::textOrNull(note->noteType), note->isSustainNote});
}

int32_t PlayState::noteIndex(const NotePtr& note) const {
    if (!notes || !notes->members) return -1;
    const auto& m = *notes->members;
    const auto it = std::find(m.begin(), m.end(), note);
    return it == m.end() ? -1 : static_cast<int32_t>(it - m.begin());
}

// Applies the penalty but leaves the note itself in place; removing it is the caller's job. With
// instakill on, the death check is forced whatever health is left.
void PlayState::noteMiss(const NotePtr& daNote) {
    if (!daNote) return;
    Note& n = *daNote;
    // A doubled chart note costs one miss: its twins go without a word.
    if (n.mustPress && notes) NoteLanes::removeTwins(*notes, daNote, 1);
    combo = 0;
    health -= n.missHealth * healthLoss;
    if (instakillOnMiss) {
        if (vocals) vocals->set_volume(0);
        doDeathCheck(true);
    }
    songMisses = rt::addInt(songMisses, 1);
    if (vocals) vocals->set_volume(0);
    // Practice mode spares the score only; health, combo and the miss count still change.
    if (!practiceMode) songScore = rt::subInt(songScore, 10);
    totalPlayed = rt::addInt(totalPlayed, 1);
    RecalculateRating();
    // The conversion gives both branches the same pointer type, as boyfriend is held as a more
    // specific one.
    const CharacterPtr singer = n.gfNote ? gf : CharacterPtr(boyfriend);
    const int32_t lane = laneOf(n.noteData);
    if (singer && singer->hasMissAnimations && lane >= 0)
        singer->playAnim(singName(lane, n.noteType == "Alt Animation" ? "miss-alt" : "miss"), true);
    sendNoteHook("noteMiss", daNote, n.noteData);
}

// The penalty for pressing a lane with nothing to hit. There is no note here, so the health loss
// is a fixed 0.05 scaled by healthLoss.
void PlayState::noteMissPress(int32_t direction) {
    if (!boyfriend || boyfriend->stunned) return;
    health -= 0.05 * healthLoss;
    if (instakillOnMiss) {
        if (vocals) vocals->set_volume(0);
        doDeathCheck(true);
    }
    // With ghost tapping on, the cost ends at health: combo, score, miss count and sound are left
    // alone.
    if (ClientPrefs::ghostTapping) return;
    // Tested before the combo is cleared, so gf reacts only when a run of 6 or more is lost.
    if (combo > 5 && gf && playInputHasAnim(*gf, "sad")) gf->playAnim("sad");
    combo = 0;
    if (!practiceMode) songScore = rt::subInt(songScore, 10);
    if (!endingSong) songMisses = rt::addInt(songMisses, 1);
    totalPlayed = rt::addInt(totalPlayed, 1);
    RecalculateRating();
    if (PxG::sound && PxG::random) {
        std::string key = "missnote";
        key.append(std::to_string(PxG::random->int_(1, 3)));
        PxG::sound->play(Paths::sound(key), PxG::random->float_(0.1, 0.2));
    }
    // Widened to 64 bits before negating, since the smallest 32-bit int would overflow when its
    // sign is flipped.
    const int32_t lane = laneOf(direction < 0 ? -static_cast<int64_t>(direction) : direction);
    if (boyfriend->hasMissAnimations && lane >= 0) boyfriend->playAnim(singName(lane, "miss"), true);
    if (vocals) vocals->set_volume(0);
}

// The opponent's receptors are picked by index from strumLineNotes, so this relies on them being
// its first members; the player's come from their own group. The time is stored after playAnim as
// the receptor's reset time.
void PlayState::StrumPlayAnim(bool isDad, int32_t id, double time) {
    const auto& group = isDad ? strumLineNotes : playerStrums;
    if (!group) return;
    if (StrumNotePtr spr = group->memberAt(id)) {
        spr->playAnim("confirm", true);
        spr->resetAnim = time;
    }
}

// The splash appears at the receptor's position rather than the note's, so it lines up even when
// the hit was early or late.
void PlayState::spawnNoteSplashOnNote(const NotePtr& note) {
    if (!ClientPrefs::noteSplashes || !note || !playerStrums) return;
    const int32_t lane = laneOf(note->noteData);
    if (lane < 0) return;
    if (StrumNotePtr strum = playerStrums->memberAt(lane)) spawnNoteSplash(strum->x, strum->y, lane, note);
}

void PlayState::spawnNoteSplash(double x, double y, int32_t data, const NotePtr& note) {
    if (grpNoteSplashes) NoteLanes::spawnSplash(*grpNoteSplashes, x, y, data, note);
}

// Looks a control up by its field name at run time; a value that is not a boolean counts as not
// pressed.
bool PlayState::getControl(const std::string& key) const {
    const std::shared_ptr<Controls> c = get_controls();
    if (!c) return false;
    const rt::Dynamic v = rt::Dynamic(std::static_pointer_cast<rt::Object>(c)).field(key);
    return v.isBool() && v.asBool();
}
