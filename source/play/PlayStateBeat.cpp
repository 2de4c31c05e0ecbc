// The play state's answer to the rhythm: on each step the vocal track's drift check, on each
// beat the section's tempo and camera, the zoom bump, the icon pulse and the dances; and the
// camera moves that aim the game camera at a singer.
#include "source/play/PlayState.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/math/PxPoint.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/tweens/PxEase.h"
#include "engine/tweens/PxTween.h"
#include "engine/tweens/misc/VarTween.h"
#include "engine/util/PxSave.h"
#include "runtime/Num.h"
#include "source/play/Boyfriend.h"
#include "source/play/Character.h"
#include "source/input/ClientPrefs.h"
#include "source/play/Conductor.h"
#include "source/play/HealthIcon.h"
#include "source/play/Note.h"
#include "source/content/Paths.h"
#include "source/play/PlaySongLoop.h"

#include <algorithm>
#include <cctype>
#include <cmath>

using playloop::animName;
using playloop::startsWith;

namespace {

// Works byte by byte, for the song name test in beatHit. The cast to unsigned char has to come
// first, because std::tolower is undefined for a negative value, and bytes from 0x80 up are
// negative where char is signed.
std::string playBeatLower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

rt::Dynamic playBeatObject(const std::shared_ptr<rt::Object>& o) { return rt::Dynamic(o); }

// A chart section by index; null past either end of the list.
rt::Dynamic playBeatSection(int32_t index) {
    // A negative index must be caught before the cast below, which would turn -1 into a huge
    // position.
    if (index < 0) return {};
    const rt::Dynamic section = PlayState::SONG.field("notes").at(static_cast<std::size_t>(index));
    // An entry that is neither a record nor an object also comes back as null, so callers need one
    // isNull test and can then read fields.
    return section.isRecord() || section.isObject() ? section : rt::Dynamic();
}

// Members by y, with empty slots and positions that are not numbers last, so the order is total.
int32_t playBeatByY(int32_t order, const NotePtr& a, const NotePtr& b) {
    // A NaN compares false both ways, so without this test it would tie with every number: 1 ties
    // with NaN and NaN with 2, yet 1 and 2 do not tie, and the sort's result would hang on the
    // starting order.
    const bool aLast = !a || std::isnan(a->y), bLast = !b || std::isnan(b->y);
    if (aLast || bLast) return aLast == bLast ? 0 : (aLast ? 1 : -1);
    // The order is the result given when a has the smaller y, so -1 puts small y first and 1 puts
    // large y first. With y 100 and 300, order 1 returns 1 and the note at 300 goes ahead.
    if (a->y < b->y) return order;
    if (a->y > b->y) return -order;
    return 0;
}

// The group's stable sort by y, done in place: the notes keep their order between beats but for
// the few spawned since, and the group's sort would take a buffer on every beat.
void playBeatSortByY(std::vector<PxBasicPtr>& members, int32_t order) {
    // The cast gives null for a member that is not a Note, so such a member sorts to the end like
    // an empty slot.
    const auto before = [order](const PxBasicPtr& a, const PxBasicPtr& b) {
        return playBeatByY(order, std::dynamic_pointer_cast<Note>(a), std::dynamic_pointer_cast<Note>(b)) < 0;
    };
    // An insertion sort: members before i are in order already, and one that fits where it stands
    // costs a single comparison. With order 1 and y values 300, 200, 250, the 250 moves past 200,
    // stops at 300 and leaves 300, 250, 200.
    for (std::size_t i = 1; i < members.size(); ++i) {
        if (!before(members[i], members[i - 1])) continue;
        PxBasicPtr moving = std::move(members[i]);
        std::size_t j = i;
        // Members shift up one slot until the moving one fits. The test is strict, so a member
        // with an equal y is not passed and ties keep their order.
        for (; j > 0 && before(moving, members[j - 1]); --j) members[j] = std::move(members[j - 1]);
        members[j] = std::move(moving);
    }
}

}  // namespace

void PlayState::stepHit() {
    MusicBeatState::stepHit();
    if (PxG::sound && PxG::sound->music) {
        // Milliseconds between the music track and the song clock. With the track at 10050 and the
        // clock at 10020 the drift is 30, so resyncVocals moves the clock to the track; a drift of
        // exactly 20 is left alone. The check stands before the repeat test below, so it also runs
        // when the same step is reported twice.
        const double drift = PxG::sound->music->get_time() - Conductor::songPosition;
        if (drift > 20 || drift < -20) resyncVocals();
    }
    // Scripts hear of a step once even if it is reported again. Only an equal step is dropped,
    // while beatHit also drops earlier beats.
    if (curStep == lastStepHit) return;
    lastStepHit = curStep;
    setGlobal("curStep", curStep);
    callHook("onStepHit");
}

void PlayState::beatHit() {
    // A beat already handled, or an earlier one, is dropped, so a clock that resyncVocals moves
    // back does not repeat the zoom bump or the explosion's countdown.
    if (curBeat <= lastBeatHit) return;
    // Read before a section can change the tempo further down, so the tweens of this beat run at
    // the tempo it began with. The value is in milliseconds and tweens take seconds: step * 0.002
    // lasts two steps, 0.2 s for a step of 100 ms.
    const double step = Conductor::stepCrochet;

    if (micWarning && playBeatLower(SONG.field("song").toString()) == "red flag" && curBeat == 68 && PxG::save &&
        PxG::save->data.field("seenWarning").isNull()) {
        const rt::Dynamic ease(rt::staticFunction(&PxEase::quadInOut));
        PxTween::tween(playBeatObject(micWarning), rt::Dynamic(rt::makeRecord({{"alpha", 1.0}})), step * 0.002,
                       rt::makeRecord({{"ease", ease}}));
        // The fade out waits 40 steps, 4 s for a step of 100 ms, so it starts well after the
        // two-step fade in has ended and the two do not write alpha at once.
        PxTween::tween(playBeatObject(micWarning), rt::Dynamic(rt::makeRecord({{"alpha", 0.0}})), step * 0.002,
                       rt::makeRecord({{"ease", ease}, {"startDelay", step * 0.04}}));
        // A save whose data is no record is given a fresh one, so that seenWarning has somewhere
        // to go. Once it is set, the isNull test above keeps the warning from showing again.
        if (!PxG::save->data.isRecord()) PxG::save->data = rt::Dynamic(rt::makeRecord());
        PxG::save->data.setField("seenWarning", true);
    }

    if (exploding) {
        // Zero is tested before the countdown, so the beat that brings the timer to 0 still beeps
        // and the death comes one beat later. A timer of 3 beeps on three beats, as it becomes 2,
        // 1 and 0, and die runs on the fourth.
        if (explodeTimer <= 0) {
            exploding = false;
            die("bfexplode");
        } else {
            explodeTimer = rt::subInt(explodeTimer, 1);
            // One level serves as the beep's volume and the vignette's peak alpha. It follows the
            // value after the subtraction: a timer of 4 becomes 3 and gives 0.2, then 2 gives 0.4,
            // and the rest give full strength.
            const double level = explodeTimer == 2 ? 0.4 : explodeTimer == 3 ? 0.2 : 1.0;
            if (PxG::sound) PxG::sound->play(Paths::sound("beep"), level);
            if (redVignette) {
                // The fade out from the beat before may still be running and would pull alpha
                // against the new tween.
                PxTween::cancelTweensOf(playBeatObject(redVignette));
                // The callback holds the sprite weakly, so a tween that outlasts the stage of play
                // does not keep the vignette alive; if it is gone, no fade out is started.
                const std::weak_ptr<PxSprite> vignette = redVignette;
                PxTween::tween(playBeatObject(redVignette), rt::Dynamic(rt::makeRecord({{"alpha", level}})),
                               step * 0.002,
                               rt::makeRecord({{"onComplete", rt::Dynamic(rt::func([vignette, step](rt::Dynamic) {
                                   if (auto v = vignette.lock())
                                       PxTween::tween(playBeatObject(v), rt::Dynamic(rt::makeRecord({{"alpha", 0.0}})),
                                                      step * 0.006);
                               }))}}));
            }
        }
    }

    if (generatedMusic && notes && notes->members) playBeatSortByY(*notes->members, ClientPrefs::downScroll ? -1 : 1);

    // A section is 16 steps long, so step 47 falls in section 2. Rounding down keeps steps before
    // the song out of section 0: step -1 gives -1, for which there is no section, so tempo and
    // globals stay as they are.
    const int32_t sectionIndex = static_cast<int32_t>(std::floor(curStep / 16.0));
    if (const rt::Dynamic section = playBeatSection(sectionIndex); !section.isNull()) {
        if (section.field("changeBPM").isTruthy()) {
            // The tempo is changed before the three globals are set, since they publish what
            // Conductor holds afterwards.
            Conductor::changeBPM(section.field("bpm").toNumber());
            setGlobal("curBpm", Conductor::bpm);
            setGlobal("crochet", Conductor::crochet);
            setGlobal("stepCrochet", Conductor::stepCrochet);
        }
        setGlobal("mustHitSection", section.field("mustHitSection"));
        setGlobal("altAnim", section.field("altAnim"));
        setGlobal("gfSection", section.field("gfSection"));
    }
    // Integer division rounds towards zero, so steps -15 to -1 give section 0 here and the camera
    // can already aim at the first singer before the song starts.
    const int32_t cameraSection = curStep / 16;
    if (generatedMusic && !playBeatSection(cameraSection).isNull() && !endingSong && !isCameraOnForcedPos)
        moveCameraSection(cameraSection);

    // The limit is tested before the bump, so a zoom of 1.349 still rises to 1.364 and then gets
    // no more. The HUD has no limit of its own: it is bumped when the game camera is.
    if (camZooming && PxG::camera && PxG::camera->zoom < 1.35 && ClientPrefs::camZooms && curBeat % 4 == 0) {
        PxG::camera->set_zoom(PxG::camera->zoom + 0.015);
        if (camHUD) camHUD->set_zoom(camHUD->zoom + 0.03);
    }
    for (const auto& icon : {iconP1, iconP2}) {
        if (!icon) continue;
        // The scale is set, not added to, so pulses on close beats do not pile up. The hitbox is
        // updated after it because it depends on the scale.
        icon->scale->set(1.2, 1.2);
        icon->updateHitbox();
    }

    // A speed of 0 would divide by zero; 0 or less dances on every beat, as 1 does.
    const int32_t gfEvery = gfSpeed <= 0 ? 1 : gfSpeed;
    // A singing pose is not cut short by a dance, and a character with no current animation is
    // left as it is.
    const auto notSinging = [](const Character& c) {
        const std::string_view name = animName(c);
        return !name.empty() && !startsWith(name, "sing");
    };
    if (gf && curBeat % gfEvery == 0 && !gf->stunned && notSinging(*gf)) gf->dance();
    // On odd beats the opponent dances only if it has danceIdle and its name does not start with
    // "gf"; on even beats both singers may dance. So an opponent with danceIdle can dance on every
    // beat and another on every second one.
    if (curBeat % 2 != 0) {
        if (dad && dad->danceIdle && notSinging(*dad) && !startsWith(dad->curCharacter, "gf") && !dad->stunned)
            dad->dance();
    } else {
        if (boyfriend && notSinging(*boyfriend)) boyfriend->dance();
        if (dad && notSinging(*dad) && !dad->stunned) dad->dance();
    }
    beatHitStage();

    // Set after beatHitStage, which therefore still sees the previous beat here. The global is set
    // before the hook so that a script in onBeatHit reads the new beat.
    lastBeatHit = curBeat;
    setGlobal("curBeat", curBeat);
    callHook("onBeatHit");
}

void PlayState::moveCameraSection(int32_t id) {
    const rt::Dynamic section = playBeatSection(id);
    if (section.isNull()) return;
    // A girlfriend section is tested first and wins over mustHitSection. Without a gf character it
    // falls through and is aimed like any other section.
    if (section.field("gfSection").isTruthy() && gf && camFollow) {
        PxPointPtr mid = gf->getMidpoint();
        camFollow->set(mid->x + playloop::numberAt(gf->cameraPosition, 0),
                       mid->y + playloop::numberAt(gf->cameraPosition, 1));
        // The midpoint is handed back to its pool here, so it must not be read after this line.
        mid->put();
        tweenCamIn();
        callHook("onMoveCamera", {"gf"});
        return;
    }
    const bool player = section.field("mustHitSection").isTruthy();
    moveCamera(!player);
    // The hook's argument is made only for scripts to read: every section would allocate it.
    if (!luaArray.empty()) callHook("onMoveCamera", {player ? "boyfriend" : "dad"});
}

// Aims camFollow from the singer's midpoint, pushed towards the middle of the stage. The
// opponent's own x offset is added and the player's is subtracted, so the same offset mirrors:
// with midpoint x 400 and offset 20 the opponent gives 570, and with midpoint x 1000 the player
// gives 880.
void PlayState::moveCamera(bool isDad) {
    if (!camFollow) return;
    if (isDad) {
        if (!dad) return;
        PxPointPtr mid = dad->getMidpoint();
        camFollow->set(mid->x + 150 + playloop::numberAt(dad->cameraPosition, 0),
                       mid->y - 100 + playloop::numberAt(dad->cameraPosition, 1));
        mid->put();
        tweenCamIn();
        return;
    }
    if (!boyfriend) return;
    PxPointPtr mid = boyfriend->getMidpoint();
    double x = mid->x - 100, y = mid->y - 100;
    // These stages replace the default offset and do not add to it: on "limo" x is 300 left of the
    // midpoint, not 400.
    if (curStage == "limo") {
        x = mid->x - 300;
    } else if (curStage == "mall") {
        y = mid->y - 200;
    } else if (curStage == "school" || curStage == "schoolEvil") {
        x = mid->x - 200;
        y = mid->y - 200;
    }
    mid->put();
    camFollow->set(x - playloop::numberAt(boyfriend->cameraPosition, 0),
                   y + playloop::numberAt(boyfriend->cameraPosition, 1));
    // Undoes the zoom of 1.3 that tweenCamIn asks for on the opponent's side.
    tutorialZoomTo(1);
}

void PlayState::tweenCamIn() {
    tutorialZoomTo(1.3);
}

// Zooms the game camera on the tutorial song alone. While cameraTwn is set, a further request is
// dropped, not queued; the tween's end clears it and lets the next section's request through.
void PlayState::tutorialZoomTo(double zoom) {
    if (!playloop::songPathIs(SONG.field("song"), "tutorial") || cameraTwn || !PxG::camera || PxG::camera->zoom == zoom)
        return;
    // The state holds the tween and the tween holds this callback, so a strong pointer here would
    // form a cycle that keeps the state alive.
    const std::weak_ptr<PlayState> self = std::static_pointer_cast<PlayState>(shared_from_this());
    // Four steps in seconds, which is one beat: a step of 150 ms gives 0.6 s.
    cameraTwn = PxTween::tween(playBeatObject(PxG::camera), rt::Dynamic(rt::makeRecord({{"zoom", zoom}})),
                               Conductor::stepCrochet * 4 / 1000,
                               rt::makeRecord({{"ease", rt::Dynamic(rt::staticFunction(&PxEase::elasticInOut))},
                                               {"onComplete", rt::Dynamic(rt::func([self](const rt::Dynamic&) {
                                                    if (auto s = self.lock()) s->cameraTwn = nullptr;
                                                }))}}));
}

void PlayState::snapCamFollowToPos(double x, double y) {
    // Both the target and the following position are set, so no distance is left for the camera to
    // travel.
    if (camFollow) camFollow->set(x, y);
    if (camFollowPos) camFollowPos->setPosition(x, y);
}

// With no scripts loaded it returns null at once, but the caller has built the arguments by then,
// which is why moveCameraSection tests luaArray itself.
rt::Dynamic PlayState::callHook(const char* name, std::initializer_list<rt::Dynamic> args) {
    if (luaArray.empty()) return {};
    return callOnLuas(name, std::vector<rt::Dynamic>(args));
}

void PlayState::setGlobal(const char* name, const rt::Dynamic& value) {
    if (!luaArray.empty()) setOnLuas(name, value);
}
