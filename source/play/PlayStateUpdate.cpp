// The play state's frame: camera and HUD easing, the pause and editor keys, the song clock, note
// spawning and the pass that places every live note and settles the notes that pass the
// receptors.
#include "source/play/PlayState.h"
#include "source/editors/character/CharacterEditorState.h"
#include "source/screens/CustomFadeTransition.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxGame.h"
#include "engine/input/PxInputStatus.h"
#include "engine/input/PxKeyManager.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "engine/math/PxMath.h"
#include "engine/math/PxPoint.h"
#include "engine/math/PxRect.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/text/PxText.h"
#include "engine/tweens/PxEase.h"
#include "engine/tweens/PxTween.h"
#include "engine/tweens/misc/VarTween.h"
#include "engine/ui/PxBar.h"
#include "engine/util/PxStringUtil.h"
#include "engine/util/PxTimer.h"
#include "platform/app/Timer.h"
#include "platform/events/KeyboardEvent.h"
#include "runtime/Num.h"
#include "runtime/Trace.h"
#include "source/play/Boyfriend.h"
#include "source/input/ClientPrefs.h"
#include "source/play/Conductor.h"
#include "source/input/Controls.h"
#include "source/content/CoolUtil.h"
#include "source/play/HealthIcon.h"
#include "source/content/Highscore.h"
#include "source/content/Song.h"
#include "source/play/Note.h"
#include "source/play/NoteLanes.h"
#include "source/play/PlaySongLoop.h"
#include "source/input/PlayerSettings.h"
#include "source/play/StrumNote.h"

#include "source/play/PauseSubState.h"
#include "source/presence/DiscordClient.h"

#include <algorithm>
#include <cmath>

using playloop::animName;
using playloop::endsWith;
using playloop::startsWith;

// The order carries the frame. The song clock moves before notes are spawned and placed, so they
// stand where this frame's position puts them. Keys are read after the notes are settled. Scripts
// get onUpdate before the stage, camera and notes move, and onUpdatePost after all of it.
void PlayState::update(double elapsed) {
    // The song's own time: neither the count-in nor a pause (a restart pauses the song) is play.
    if (!paused && !startingSong) playedSinceRestartAsk_ += std::max(0.0, elapsed) * 1000;
    startWaitingLuas();
    callHook("onUpdate", {elapsed});
    updateStage(elapsed);
    if (!inCutscene) updateCameraAndIdle(elapsed);
    MusicBeatState::update(elapsed);
    updatePopUps(elapsed);
    updateScoreLine();
    if (botplayTxt && botplayTxt->visible) {
        // The angle grows by 180 degrees a second, so the text pulses in a two-second cycle: alpha
        // is 1 at the start, 0 after half a second and 1 again after one second.
        botplaySine += 180 * elapsed;
        botplayTxt->set_alpha(1 - std::sin(M_PI * botplaySine / 180));
    }
    updatePauseAndEditorKeys();
    updateIcons(elapsed);
    updateSongClock();
    updateZooms(elapsed);
    // Reset only empties the health; doDeathCheck just below acts on it in the same frame.
    if (!ClientPrefs::noReset && controlHeld(&Controls::get_RESET) && !inCutscene && !endingSong) {
        health = 0;
        RT_TRACE("RESET = True");
    }
    doDeathCheck();
    spawnNotes();
    if (generatedMusic) {
        updateSpecialCamera();
        updateNotes();
    }
    checkEventNote();
    if (!inCutscene) {
        // Under bot play keyShit does not run, so the boyfriend's return from a finished singing
        // pose is made here.
        if (!cpuControlled)
            keyShit();
        else if (boyfriend)
            danceWhenSingingIsOver(*boyfriend);
    }
    // Published before onUpdatePost, so scripts read this frame's camera position there.
    if (camFollowPos) {
        setGlobal("cameraX", camFollowPos->x);
        setGlobal("cameraY", camFollowPos->y);
    }
    setGlobal("botPlay", cpuControlled);
    callHook("onUpdatePost", {elapsed});
}

// Moves the camera point a share of the remaining way each frame. At 1/60 s and a cameraSpeed of 1
// the share is 0.04. The clamp to 1 makes a long frame land on the target instead of overshooting
// it.
void PlayState::updateCameraAndIdle(double elapsed) {
    const double k = std::clamp(elapsed * 2.4 * cameraSpeed, 0.0, 1.0);
    if (camFollowPos && camFollow)
        camFollowPos->setPosition(camFollowPos->x + (camFollow->x - camFollowPos->x) * k,
                                  camFollowPos->y + (camFollow->y - camFollowPos->y) * k);
    if (startingSong || endingSong) {
        boyfriendIdleTime = 0;
    } else if (boyfriend && startsWith(animName(*boyfriend), "idle")) {
        // The idle time must be unbroken: any other animation, the count-in or the song's end sets
        // it back to 0. Once 0.15 s is reached boyfriendIdled is set, and nothing here clears it.
        boyfriendIdleTime += elapsed;
        if (boyfriendIdleTime >= 0.15) boyfriendIdled = true;
    } else {
        boyfriendIdleTime = 0;
    }
}

// The shown* fields remember what the text was last built from. NaN never equals itself, so two
// NaN percentages are matched explicitly; otherwise the line would be rebuilt in every frame while
// the rating has no value.
void PlayState::updateScoreLine() {
    if (!scoreTxt) return;
    // The line is rebuilt only when what it shows changed: a frame of play formats nothing.
    const bool samePercent =
        ratingPercent == shownPercent_ || (std::isnan(ratingPercent) && std::isnan(shownPercent_));
    // The empty check forces the first build even if the remembered values happen to equal the
    // current ones.
    if (songScore == shownScore_ && songMisses == shownMisses_ && samePercent && ratingName == shownRating_ &&
        ratingFC == shownFC_ && !scoreLine_.empty())
        return;
    shownScore_ = songScore;
    shownMisses_ = songMisses;
    shownPercent_ = ratingPercent;
    shownRating_ = ratingName;
    shownFC_ = ratingFC;
    scoreLine_.assign("Score: ");
    rt::appendInt(scoreLine_, songScore);
    scoreLine_.append(" | Misses: ");
    rt::appendInt(scoreLine_, songMisses);
    scoreLine_.append(" | Rating: ").append(ratingName);
    // A rating of "?" ends the line early, as in "Score: 0 | Misses: 0 | Rating: ?". Otherwise the
    // fraction is shown as a percentage, 0.9 as 90, and a missing ratingFC is written as "null".
    if (ratingName != "?") {
        scoreLine_.append(" (");
        rt::appendFloat(scoreLine_, Highscore::floorDecimal(ratingPercent * 100, 2));
        scoreLine_.append("%) - ").append(ratingFC.value_or("null"));
    }
    scoreTxt->set_text(scoreLine_);
    // The info line goes with it: the song and difficulty do not change within a frame of play.
    if (infoTxt) {
        std::string info = SONG.field("song").toString();
        info.append(" - ").append(CoolUtil::difficultyString());
        // The text is set only when it differs, since a changed score brings the code here far
        // more often than a changed song.
        if (info != infoTxt->get_text()) infoTxt->set_text(std::move(info));
    }
}

// Handles the pause key first, then the two editor keys. Scripts can refuse the pause by returning
// the stop value from onPause, in which case nothing has been changed yet.
void PlayState::updatePauseAndEditorKeys() {
    if (controlHeld(&Controls::get_PAUSE) && startedCountdown && canPause) {
        if (!isLuaStop(callHook("onPause"))) {
            persistentUpdate = false;
            persistentDraw = true;
            // Must come before openSubState, which freezes the song's timers and tweens only when
            // paused is set.
            paused = true;
            if (PxG::sound && PxG::sound->music) {
                PxG::sound->music->pause();
                if (vocals) vocals->pause();
            }
            if (boyfriend) {
                PxPointPtr at = boyfriend->getScreenPosition();
                openSubState(std::make_shared<PauseSubState>(at->x, at->y));
                // The point is given back only after both coordinates have been read from it.
                at->put();
            }
            DiscordClient::changePresence(detailsPausedText, SONG.field("song").toString(),
                                          iconP2 ? iconP2->getCharacter() : std::string());
        }
    }
    const auto justPressedAny = [](const std::vector<int32_t>& keys) {
        return PxG::keys && PxG::keys->anyJustPressed(&keys);
    };
    if (justPressedAny(debugKeysChart) && !endingSong && !inCutscene) openChartEditor();
    if (justPressedAny(debugKeysCharacter) && !endingSong && !inCutscene) {
        persistentUpdate = false;
        paused = true;
        cancelMusicFadeTween();
        CustomFadeTransition::nextCamera = camOther;
        // A player2 that is not a string is passed on as no name at all.
        const rt::Dynamic opponent = SONG.field("player2");
        MusicBeatState::switchState(std::make_shared<CharacterEditorState>(
            opponent.isString() ? std::optional<std::string>(opponent.asString()) : std::nullopt, true));
    }
}

// Shrinks the icons back to normal size and sets them at the point where the two sides of the
// health bar meet. The icons are scaled first because their positions depend on the scale.
void PlayState::updateIcons(double elapsed) {
    // Only the part of the scale above 1 decays. At 1/60 s k is 0.85, so 1.2 becomes 1.17; a frame
    // of 1/9 s or longer goes straight to 1.
    const double k = std::clamp(1 - elapsed * 9, 0.0, 1.0);
    for (const auto& icon : {iconP1, iconP2}) {
        if (!icon) continue;
        const double s = 1 + (icon->scale->x - 1) * k;
        icon->scale->set(s, s);
        icon->updateHitbox();
    }
    // The upper limit on health is applied before the bar's percentage is read, and also when
    // there is no bar.
    if (health > 2) health = 2;
    if (!healthBar) return;
    const double percent = healthBar->get_percent();
    // The meeting point is measured from the left, so it moves left as the percentage rises. With
    // barX 300, a width of 600 and 50 percent it is at 600; at scale 1 iconP1 then goes to 574 and
    // iconP2 to 473.
    const double r = 100 - percent;
    const double barX = healthBar->x, barWidth = healthBar->width;
    if (iconP1) {
        iconP1->set_x(barX + barWidth * r * 0.01 + (150 * iconP1->scale->x - 150) / 2 - 26);
        // The faces change at opposite ends: below 20 percent iconP1 shows frame 1, above 80
        // percent iconP2 does. Exactly 20 or 80 keeps frame 0.
        if (const auto& face = iconP1->animation->get_curAnim()) face->set_curFrame(percent < 20 ? 1 : 0);
    }
    if (iconP2) {
        iconP2->set_x(barX + barWidth * r * 0.01 - 150 * iconP2->scale->x / 2 - 52);
        if (const auto& face = iconP2->animation->get_curAnim()) face->set_curFrame(percent > 80 ? 1 : 0);
    }
}

// Advances the song position, starts the song when the count-in reaches 0, ends a silent one and
// refreshes the time display.
void PlayState::updateSongClock() {
    // The engine's step length comes from whole milliseconds; the clock's own fractions keep the
    // scroll free of that rounding. Anything more than rounding apart (a halted frame, a pause
    // screen in between) takes the engine's step.
    double advance = 1000 * PxG::elapsed;
    const double now = platform::Clock::now();
    // A negative stamp means no earlier frame was timed. At normal time scale, an engine step of
    // 16 ms and a measured 16.67 differ by less than 1, so 16.67 is used; a measured 5000 after a
    // halt is dropped for the 16.
    if (!PxG::fixedTimestep && songClockStamp_ >= 0 && PxG::timeScale > 0) {
        const double precise = (now - songClockStamp_) * PxG::timeScale;
        if (std::abs(precise - advance) < 1.0 * PxG::timeScale) advance = precise;
    }
    // Stamped ahead of every early return, so the next measurement spans one frame even during the
    // count-in.
    songClockStamp_ = now;

    // During the count-in the position climbs from below zero, and only once startedCountdown is
    // set. The frame that reaches 0 starts the song and leaves the rest of the clock to the next
    // frame.
    if (startingSong) {
        if (startedCountdown) {
            Conductor::songPosition += advance;
            if (Conductor::songPosition >= 0) startSong();
        }
        return;
    }
    Conductor::songPosition += advance;
    if (paused) return;
    // With silentInst_ set, the position reaching songLength is what ends the song.
    if (silentInst_ && updateTime && Conductor::songPosition >= songLength) {
        finishSong();
        return;
    }
    const int32_t ticks = PxG::game ? PxG::game->ticks : 0;
    // songTime runs on engine ticks and is averaged with the song position whenever that has
    // moved, which halves the gap between them: 1010 against 1000 becomes 1005.
    songTime += ticks - previousFrameTime;
    previousFrameTime = ticks;
    if (Conductor::songPosition != Conductor::lastSongPos) {
        songTime = (songTime + Conductor::songPosition) / 2;
        Conductor::lastSongPos = Conductor::songPosition;
    }
    if (!updateTime) return;
    // The offset can put the time before the start, so it is held at 0 or above. A song of no
    // length gives 0 percent instead of a division by zero.
    const double t = std::max(0.0, Conductor::songPosition - ClientPrefs::noteOffset);
    songPercent = songLength > 0 ? t / songLength : 0;
    // Any type other than "Time Elapsed" counts down. At 30000 of 120000 ms the countdown shows 90
    // seconds; past the end it stays at 0.
    const double shown = ClientPrefs::timeBarType == "Time Elapsed" ? t : songLength - t;
    const double seconds = std::max(0.0, std::floor(shown / 1000));
    // Formatted only when the whole second changes.
    if (ClientPrefs::timeBarType != "Song Name" && timeTxt && seconds != shownSeconds_) {
        shownSeconds_ = seconds;
        timeTxt->set_text(PxStringUtil::formatTime(seconds, false));
    }
}

// Eases both cameras back after a zoom, the game camera to defaultCamZoom and the HUD to 1. About
// 95 percent of the excess is left after a 1/60 s frame, and none after one of 0.32 s or longer.
void PlayState::updateZooms(double elapsed) {
    if (!camZooming) return;
    const double k = std::clamp(1 - elapsed * 3.125, 0.0, 1.0);
    if (PxG::camera) PxG::camera->set_zoom(defaultCamZoom + (PxG::camera->zoom - defaultCamZoom) * k);
    if (camHUD) camHUD->set_zoom(1 + (camHUD->zoom - 1) * k);
}

void PlayState::spawnNotes() {
    // The order of this condition matters: spawnDue must run in every frame, while
    // liveNotesCapped_ only keeps the message from being traced again. Testing the flag first
    // would stop all spawning once the cap had been met.
    if (!notes || !NoteLanes::spawnDue(*notes, unspawnNotes, songSpeed) || liveNotesCapped_) return;
    liveNotesCapped_ = true;
    RT_TRACE(Song::chartName(SONG) + ": it has more than " + std::to_string(NoteLanes::kMaxLiveNotes) +
             " notes in play at once; the notes past that wait until some have gone");
}

void PlayState::updateSpecialCamera() {
    // The key works only while exploding is set, and throwBomb clears it, so each arming gives one
    // throw.
    if (exploding && PxG::keys && PxG::keys->checkStatus(platform::Keyboard::SPACE, PxInputStatus::JUST_PRESSED))
        throwBomb();
    // A fixed aim that holds while the flag is up. throwBomb also clears followchars, so the
    // singer aims below cannot override it.
    if (fuckYouCamera && camFollow) camFollow->set(1080, 590);
    if (!followchars || startingSong || !camFollow) return;
    // A section is 16 steps, so step 37 reads section 2. Steps before the song count as section 0,
    // and an index that yields no section leaves the camera alone.
    const rt::Dynamic section = SONG.field("notes").at(static_cast<std::size_t>(std::max(0, curStep / 16)));
    if (!section.isRecord() && !section.isObject()) return;
    const bool player = section.field("mustHitSection").isTruthy();
    const Character* watched = player ? static_cast<const Character*>(boyfriend.get()) : dad.get();
    if (!watched) return;
    // Holds one aim per sung direction: px and py when the boyfriend is watched, ox and oy when
    // dad is.
    struct Aim {
        std::string_view prefix;
        double px, py, ox, oy;
    };
    static constexpr Aim aims[] = {{"singLEFT", 955, 555, 510, 435},
                                   {"singRIGHT", 1005, 555, 590, 435},
                                   {"singUP", 980, 530, 550, 395},
                                   {"singDOWN", 980, 580, 550, 475}};
    const std::string_view name = animName(*watched);
    // Names are matched by their start, so a variant such as "singUP-alt" aims like "singUP":
    // (980, 530) for the player, (550, 395) for the opponent. Any other animation keeps the last
    // aim.
    for (const Aim& a : aims) {
        if (!startsWith(name, a.prefix)) continue;
        camFollow->set(player ? a.px : a.ox, player ? a.py : a.oy);
        return;
    }
}

// Walks the live notes once, with a fresh per-frame allowance of hits and misses. coverStacked
// comes last because it needs every note in its place for this frame.
void PlayState::updateNotes() {
    if (!notes) return;
    const double bpm = SONG.field("bpm").toNumber();
    // Milliseconds per beat: a bpm of 150 gives 400.
    const double fakeCrochet = 60 / bpm * 1000;
    const double speed = PxMath::roundDecimal(songSpeed, 2);
    noteBounds_.beginFrame();
    // By slot, staying on a slot whose note left it: the next note moved into it and must still
    // be placed this frame, or it would stand still for one frame.
    for (int32_t i = 0; i < notes->slotCount();) {
        NotePtr note = std::dynamic_pointer_cast<Note>(notes->memberAt(i));
        if (note && note->exists && note->alive) updateNote(note, fakeCrochet, speed);
        // A slot without a Note must move on, since staying on it would loop forever. Holding the
        // shared pointer keeps a removed note alive, so the comparison cannot mistake a new note
        // for it.
        if (note && notes->memberAt(i) != note) continue;
        ++i;
    }
    NoteLanes::coverStacked(*notes);
}

// Takes one note through its frame: placed at its strum, then hit if due, then missed or removed
// once it is gone. A note with no valid lane or strum is not placed but still goes through the
// rest.
void PlayState::updateNote(const NotePtr& note, double fakeCrochet, double speed) {
    Note& n = *note;
    const auto& strums = n.mustPress ? playerStrums : opponentStrums;
    const int32_t lane = playloop::laneOf(n.noteData);
    if (StrumNotePtr strum = strums && lane >= 0 ? strums->memberAt(lane) : nullptr)
        NoteLanes::place(n, *strum, speed, fakeCrochet, SONG.field("bpm").toNumber());
    // Past the frame's bound a note due a hit or a miss waits, as it is, for the next frame.
    const bool opponentDue = !n.mustPress && n.wasGoodHit && !n.hitByOpponent && !n.ignoreNote;
    // The bot takes a sustain piece as soon as it can be hit, but a plain note only when the song
    // reaches its strumTime.
    const bool botDue = n.mustPress && cpuControlled && !n.wasGoodHit &&
                        (n.isSustainNote ? n.canBeHit : Conductor::songPosition >= n.strumTime);
    // Returning here also skips the off-screen check below, so a waiting note is not removed
    // before it has been hit.
    if ((opponentDue || botDue) && !noteBounds_.frameHasRoom()) return;
    if (opponentDue) {
        opponentNoteHit(note);
        noteBounds_.ended(1);
    }
    if (botDue) {
        goodNoteHit(note);
        if (n.wasGoodHit) noteBounds_.ended(1);  // bot play leaves ignored and hurt notes alone
    }
    // Notes leave at the bottom with downScroll and at the top without it. There a note 100 high
    // counts as gone only when y is below -100, with its whole height past the edge.
    const bool offScreen = ClientPrefs::downScroll ? n.y > PxG::height : n.y < -n.height;
    const bool hitSustainGone = ClientPrefs::keSustains && n.isSustainNote && n.wasGoodHit;
    // A hit may already have taken the note out, and then there is nothing left to miss or remove.
    if (!n.exists || !(offScreen || hitSustainGone)) return;
    // Bot play, ignored notes and a song that is ending cost no miss; such notes are still removed
    // below.
    const bool missDue = n.mustPress && !cpuControlled && !n.ignoreNote && !endingSong && (n.tooLate || !n.wasGoodHit);
    // Leaves before removeNote, so the miss is counted in a later frame instead of being lost.
    if (missDue && !noteBounds_.frameHasRoom()) return;
    if (missDue) {
        noteMiss(note);  // its twins go with it
        noteBounds_.ended(1);
    }
    removeNote(note);
}

void PlayState::removeNote(const NotePtr& note) { NoteLanes::remove(notes.get(), note); }

// holdTimer is in seconds and stepCrochet in milliseconds, hence the 0.001. With a stepCrochet of
// 100 and a singDuration of 4 the pose ends after 0.4 s. Miss animations are not cut short here.
void PlayState::danceWhenSingingIsOver(Character& singer) {
    const std::string_view name = animName(singer);
    if (singer.holdTimer > Conductor::stepCrochet * 0.001 * singer.singDuration && startsWith(name, "sing") &&
        !endsWith(name, "miss"))
        singer.dance();
}

// Takes the getter itself, so callers name a control without fetching the controls first. With no
// controls the answer is false.
bool PlayState::controlHeld(bool (Controls::*control)()) const {
    const std::shared_ptr<Controls> c = get_controls();
    return c && ((*c).*control)();
}

// Plays the throw and holds the camera on it for eight steps. stepCrochet is in milliseconds and
// durations are in seconds, so step * 0.008 means eight steps: 0.8 s at a stepCrochet of 100.
void PlayState::throwBomb() {
    const double step = Conductor::stepCrochet;
    if (redVignette) {
        // Running tweens on the vignette are cancelled first, since they would otherwise go on
        // changing it against this fade.
        PxTween::cancelTweensOf(rt::Dynamic(std::static_pointer_cast<rt::Object>(redVignette)));
        PxTween::tween(rt::Dynamic(std::static_pointer_cast<rt::Object>(redVignette)),
                       rt::Dynamic(rt::makeRecord({{"alpha", 0.0}})), step * 0.004);
    }
    if (boyfriend) {
        boyfriend->playAnim("throw", true);
        boyfriend->specialAnim = true;
    }
    // These three flags work together: following stops, and updateSpecialCamera pins the aim until
    // the second timer below puts them back.
    isCameraOnForcedPos = true;
    followchars = false;
    fuckYouCamera = true;
    if (camGame)
        PxTween::tween(rt::Dynamic(std::static_pointer_cast<rt::Object>(camGame)),
                       rt::Dynamic(rt::makeRecord({{"zoom", camGame->zoom + 0.2}})), step * 0.0015,
                       rt::makeRecord({{"ease", rt::Dynamic(rt::staticFunction(&PxEase::quadOut))}}));
    // The timers may fire after the play state is gone. A weak pointer lets them do nothing then,
    // and does not keep the state alive until they fire.
    const std::weak_ptr<PlayState> self = std::static_pointer_cast<PlayState>(shared_from_this());
    std::make_shared<PxTimer>()->start(step * 0.008, rt::func([self](const rt::Dynamic&) {
        if (auto s = self.lock()) s->triggerEventNote("Change Character", rt::Dynamic("BF"), rt::Dynamic("bf"));
    }));
    std::make_shared<PxTimer>()->start(step * 0.008, rt::func([self](const rt::Dynamic&) {
        if (auto s = self.lock()) {
            s->followchars = true;
            s->isCameraOnForcedPos = false;
            s->fuckYouCamera = false;
        }
    }));
    exploding = false;
}

namespace {

// Wraps a bare key code in a keyboard event, so calls by name go through the same handlers as real
// key presses.
void playUpdateKeyByName(PlayState& ps, int32_t keyCode, bool down) {
    platform::KeyboardEvent e(down ? platform::KeyboardEvent::KEY_DOWN : platform::KeyboardEvent::KEY_UP, true, false,
                              0, keyCode);
    if (down)
        ps.onKeyPress(e);
    else
        ps.onKeyRelease(e);
}

}  // namespace

// Makes the song loop's methods reachable by name. The strings are what callers look up, so
// changing one breaks every caller that uses it, even if the C++ method keeps its name.
void PlayState::describeSongLoop(rt::ClassBuilder<PlayState>& c) {
    c.method("update", &PlayState::update);
    c.method("stepHit", &PlayState::stepHit);
    c.method("beatHit", &PlayState::beatHit);
    c.method("finishSong", &PlayState::finishSong);
    c.method("endSong", &PlayState::endSong);
    c.method("KillNotes", &PlayState::KillNotes);
    c.method("doDeathCheck", &PlayState::doDeathCheck, {false});
    c.method("die", &PlayState::die, {""});
    c.method("checkForAchievement", &PlayState::checkForAchievement);
    c.method("startAchievement", &PlayState::startAchievement);
    c.method("achievementEnd", &PlayState::achievementEnd);
    // By name a key event is its key code: that is all the two listeners read of it.
    c.method("onKeyPress", [](PlayState& ps, int32_t keyCode) { playUpdateKeyByName(ps, keyCode, true); });
    c.method("onKeyRelease", [](PlayState& ps, int32_t keyCode) { playUpdateKeyByName(ps, keyCode, false); });
    c.method("getKeyFromEvent", &PlayState::getKeyFromEvent);
    c.method("keyShit", &PlayState::keyShit);
    c.method("goodNoteHit", &PlayState::goodNoteHit);
    c.method("opponentNoteHit", &PlayState::opponentNoteHit);
    c.method("noteMiss", &PlayState::noteMiss);
    c.method("noteMissPress", &PlayState::noteMissPress, {1});
    c.method("StrumPlayAnim", &PlayState::StrumPlayAnim);
    c.method("spawnNoteSplashOnNote", &PlayState::spawnNoteSplashOnNote);
    c.method("spawnNoteSplash", &PlayState::spawnNoteSplash, {rt::Dynamic()});
    c.method("getControl", &PlayState::getControl);
    c.method("popUpScore", &PlayState::popUpScore);
    c.method("RecalculateRating", &PlayState::RecalculateRating);
    c.method("moveCameraSection", &PlayState::moveCameraSection, {0});
    c.method("moveCamera", &PlayState::moveCamera);
    c.method("tweenCamIn", &PlayState::tweenCamIn);
    c.method("snapCamFollowToPos", &PlayState::snapCamFollowToPos);
}

// Built during static initialization, which hands describeSongLoop over without a call from the
// play state's own code.
static const PlayStateMembers playStateSongLoopMembers(&PlayState::describeSongLoop);
