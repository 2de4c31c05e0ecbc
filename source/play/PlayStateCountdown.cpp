// The two rows of receptors, the five-beat count-in and the start of the two tracks at song time 0.

#include "source/play/PlayState.h"

#include "engine/PxG.h"
#include "engine/PxGame.h"
#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/math/PxPoint.h"
#include "engine/sound/PxSound.h"
#include "engine/sound/PxSoundFade.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/text/PxText.h"
#include "engine/tweens/PxEase.h"
#include "engine/tweens/PxTween.h"
#include "engine/ui/PxBar.h"
#include "engine/util/PxTimer.h"
#include "platform/system/FileSystem.h"
#include "runtime/Str.h"
#include "runtime/Trace.h"
#include "source/play/BGSprite.h"
#include "source/play/Boyfriend.h"
#include "source/play/Character.h"
#include "source/input/ClientPrefs.h"
#include "source/presence/DiscordClient.h"
#include "source/play/Conductor.h"
#include "source/play/HealthIcon.h"
#include "source/play/Note.h"
#include "source/content/Paths.h"
#include "source/play/PlaySongLoop.h"
#include "source/play/StrumNote.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {
bool playStateCountdownMayDance(const Character& who) {
    const std::string_view anim = playloop::animName(who);
    return !anim.empty() && !playloop::startsWith(anim, "sing");
}
}  // namespace

void PlayState::generateStaticArrows(int32_t player) {
    const double y = strumLine ? strumLine->y : 0;
    for (int32_t i = 0; i < 4; ++i) {
        // With middle scroll the opponent's row is faded to 0.35; the player's row stays at full
        // strength.
        const double targetAlpha = player < 1 && ClientPrefs::middleScroll ? 0.35 : 1;
        auto arrow = std::make_shared<StrumNote>(ClientPrefs::middleScroll ? STRUM_X_MIDDLESCROLL : STRUM_X, y, i, player);
        if (!isStoryMode) {
            // The receptor starts 10 higher and slides back: at y 50 it moves to 40, and the
            // tween's target, worked out after the move, is 50 again. The delays of 0.5, 0.7, 0.9
            // and 1.1 s bring the four in one after another.
            arrow->set_y(arrow->y - 10);
            arrow->set_alpha(0);
            PxTween::tween(rt::Dynamic(std::static_pointer_cast<rt::Object>(arrow)),
                           rt::Dynamic(rt::makeRecord({{"y", arrow->y + 10}, {"alpha", targetAlpha}})), 1,
                           rt::makeRecord({{"ease", rt::staticFunction(&PxEase::circOut)}, {"startDelay", 0.5 + 0.2 * i}}));
        } else {
            arrow->set_alpha(targetAlpha);
        }
        if (player == 1) {
            if (playerStrums) playerStrums->add(arrow);
        } else {
            if (ClientPrefs::middleScroll) {
                // Splits the opponent's row around the player's. Receptors 0 and 1 move 310 right,
                // and 2 and 3 move on by half the screen plus 25: 975 in all on a screen 1280
                // wide.
                arrow->set_x(arrow->x + 310);
                if (i > 1) arrow->set_x(arrow->x + PxG::width * 0.5 + 25);
            }
            if (opponentStrums) opponentStrums->add(arrow);
        }
        if (strumLineNotes) strumLineNotes->add(arrow);
        arrow->postAddedToGroup();
    }
}

void PlayState::startCountdown() {
    // A second call tells the scripts but builds no second pair of rows and does not set the clock
    // back.
    if (startedCountdown) {
        callOnLuas("onStartCountdown");
        return;
    }
    inCutscene = false;
    // A script can hold the countdown here. startedCountdown is still false at this point, so a
    // later call can start it in full.
    if (isLuaStop(callOnLuas("onStartCountdown"))) return;

    generateStaticArrows(0);
    generateStaticArrows(1);
    const auto publish = [this](const Group<StrumNote>& strums, const std::string& side) {
        if (!strums) return;
        for (int32_t i = 0; i < strums->length; ++i) {
            const auto strum = strums->memberAt(i);
            if (!strum) continue;
            setOnLuas("default" + side + "StrumX" + std::to_string(i), rt::Dynamic(strum->x));
            setOnLuas("default" + side + "StrumY" + std::to_string(i), rt::Dynamic(strum->y));
        }
    };
    // Has to follow both generateStaticArrows calls, as it reads positions from the finished rows.
    publish(playerStrums, "Player");
    publish(opponentStrums, "Opponent");

    startedCountdown = true;
    // The song clock starts five beats before 0, at -2500 for a beat of 500 ms, to match the
    // timer's five loops of one beat.
    Conductor::songPosition = -Conductor::crochet * 5;
    setOnLuas("startedCountdown", rt::Dynamic(true));
    callOnLuas("onCountdownStarted");

    // The state holds the timer and the timer holds the callback, so the callback must not hold
    // the state strongly or neither would be freed.
    std::weak_ptr<PlayState> self = std::static_pointer_cast<PlayState>(weak_from_this().lock());
    auto counter = std::make_shared<int32_t>(0);
    startTimer = std::make_shared<PxTimer>();
    startTimer->start(Conductor::crochet / 1000, rt::func([self, counter](const rt::Dynamic& timer) {
                          auto s = self.lock();
                          const auto t = timer.asObject<PxTimer>();
                          if (!s || !t) return;
                          // The counter is raised after its value is passed, so ticks run from 0
                          // to 4.
                          s->countdownTick((*counter)++, t->get_loopsLeft());
                      }),
                      5);
}

void PlayState::countdownTick(int32_t tick, int32_t loopsLeft) {
    // A girlfriend speed of 0 or less would divide by zero; it counts as every beat.
    const int32_t speed = gfSpeed > 0 ? gfSpeed : 1;
    if (gf && loopsLeft % speed == 0 && !gf->stunned && playStateCountdownMayDance(*gf)) gf->dance();
    // The singers follow the same pattern as in beatHit, keyed on the loops left instead of the
    // beat, so the dancing has its rhythm before the song starts.
    if (loopsLeft % 2 == 0) {
        if (boyfriend && playStateCountdownMayDance(*boyfriend)) boyfriend->dance();
        if (dad && playStateCountdownMayDance(*dad) && !dad->stunned) dad->dance();
    } else if (dad && dad->danceIdle && !dad->stunned && !rt::str::startsWith(dad->curCharacter, "gf") &&
               playStateCountdownMayDance(*dad)) {
        dad->dance();
    }

    const bool antialias = isPixelStage ? false : ClientPrefs::globalAntialiasing;
    if (curStage == "mall") {
        if (upperBoppers && !ClientPrefs::lowQuality) upperBoppers->dance(true);
        if (bottomBoppers) bottomBoppers->dance(true);
        if (santa) santa->dance(true);
    }

    static const char* const kDefault[] = {"ready", "set", "go"};
    static const char* const kPixel[] = {"pixelUI/ready-pixel", "pixelUI/set-pixel", "pixelUI/date-pixel"};
    static const char* const kSounds[] = {"intro3", "intro2", "intro1", "introGo"};
    // Pictures lag the sounds by one: tick 0 has a sound alone, tick 1 shows the first picture
    // with the second sound, and tick 3 shows the last with "introGo". Tick 4 has neither, but the
    // dances and the script hook still run.
    if (tick >= 1 && tick <= 3) {
        const int32_t i = tick - 1;
        auto image = std::make_shared<PxSprite>();
        image->loadGraphic(Paths::image((isPixelStage ? kPixel : kDefault)[i]));
        image->scrollFactor->set(0, 0);
        if (i == 0) image->updateHitbox();
        if (isPixelStage) image->setGraphicSize(saturatingInt(image->get_width() * daPixelZoom));
        if (i == 2) image->updateHitbox();
        image->screenCenter();
        image->set_antialiasing(antialias);
        add(image);
        (i == 0 ? countdownReady : i == 1 ? countdownSet : countdownGo) = image;
        std::weak_ptr<PlayState> self = std::static_pointer_cast<PlayState>(weak_from_this().lock());
        std::weak_ptr<PxSprite> weakImage = image;
        const auto done = rt::func([self, weakImage](const rt::Dynamic&) {
            auto s = self.lock();
            auto img = weakImage.lock();
            if (!s || !img) return;
            // The picture is taken out of the state before it is destroyed, so the state is not
            // left drawing a destroyed sprite.
            s->remove(img);
            img->destroy();
        });
        PxTween::tween(rt::Dynamic(std::static_pointer_cast<rt::Object>(image)), rt::Dynamic(rt::makeRecord({{"alpha", 0.0}})),
                       Conductor::crochet / 1000,
                       rt::makeRecord({{"ease", rt::staticFunction(&PxEase::cubeInOut)}, {"onComplete", rt::Dynamic(done)}}));
    }
    if (tick >= 0 && tick <= 3 && PxG::sound) PxG::sound->play(Paths::sound(std::string(kSounds[tick]) + introSoundsSuffix), 0.6);

    if (notes) {
        notes->forEachAlive([](const Ptr<Note>& note) {
            note->copyAlpha = false;
            // Alpha is set from multAlpha afresh on each tick, so the halving below does not build
            // up over five ticks: 0.6 gives 0.3 each time.
            note->set_alpha(note->multAlpha);
            if (ClientPrefs::middleScroll && !note->mustPress) note->set_alpha(note->alpha * 0.5);
        });
    }
    callOnLuas("onCountdownTick", {rt::Dynamic(tick)});
}

void PlayState::startSong() {
    startingSong = false;
    previousFrameTime = PxG::game ? PxG::game->ticks : 0;
    lastReportedPlayheadPosition = 0;
    if (PxG::sound) {
        PxG::sound->playMusic(Paths::inst(SONG.field("song").toString()), 1, false);
        if (const auto& music = PxG::sound->music) {
            // finishSong is looked up by name on the state. If that gives no function, an empty
            // one is installed and the track's end triggers nothing. This has to follow playMusic,
            // so that it lands on the track now playing.
            const rt::Dynamic finish = rt::Dynamic(weak_from_this().lock()).field("finishSong");
            music->onComplete = finish.isFunction() ? finish.asFunction() : rt::Function();
        }
    }
    if (vocals) vocals->play();
    const PxSoundPtr music = PxG::sound ? PxG::sound->music : nullptr;
    // If the game is paused as the count-in ends, both tracks are started and then paused at once,
    // so they can be resumed together.
    if (paused) {
        if (music) music->pause();
        if (vocals) vocals->pause();
    }
    songLength = music ? music->get_length() : 0;
    // Written as a negation so that a NaN length is caught as well as 0. playSilently then sets
    // songLength, which must happen before the presence and the scripts are given it below.
    if (!(songLength > 0)) playSilently();
    for (const Ptr<PxSprite>& shown : {Ptr<PxSprite>(timeBar), Ptr<PxSprite>(timeTxt)})
        if (shown)
            PxTween::tween(rt::Dynamic(std::static_pointer_cast<rt::Object>(shown)), rt::Dynamic(rt::makeRecord({{"alpha", 1.0}})),
                           0.5, rt::makeRecord({{"ease", rt::staticFunction(&PxEase::circOut)}}));
    DiscordClient::changePresence(detailsText, SONG.field("song").toString(),
                                  iconP2 ? std::optional<std::string>(iconP2->getCharacter()) : std::nullopt, true,
                                  songLength);
    setOnLuas("songLength", rt::Dynamic(songLength));
    callOnLuas("onSongStart");
}

// An instrumental that did not decode (no audio at all, or none it could read) would hold the song
// clock at 0 through the resync: the chart's own length stands in for the track's.
void PlayState::playSilently() {
    // resyncVocals returns early while this is set; otherwise it would pull the song clock back to
    // the time of a track that does not advance.
    silentInst_ = true;
    // A track of no samples is over as soon as it plays: its end must not end the song, which
    // ends on the song clock instead.
    if (PxG::sound && PxG::sound->music) PxG::sound->music->onComplete = rt::Function();
    double end = 0;
    // The length is the latest end of any note: a note at 60000 held for 1500 makes it at least
    // 61500. Notes with an infinite or NaN end are passed over so they cannot become the length.
    // Spawned notes are counted below in the same way, and a chart without notes gives 0.
    for (const Ptr<Note>& n : unspawnNotes)
        if (n && std::isfinite(n->strumTime + n->sustainLength)) end = std::max(end, n->strumTime + n->sustainLength);
    if (notes)
        notes->forEach([&](const Ptr<Note>& n) {
            if (std::isfinite(n->strumTime + n->sustainLength)) end = std::max(end, n->strumTime + n->sustainLength);
        });
    songLength = end;
    const std::string song = SONG.field("song").toString();
    const std::string modFile = Paths::modsSongs(Paths::formatToSongPath(song) + "/Inst");
    const PxSoundSource source = Paths::inst(song);
    // Only names the file for the log: the mod's file if there is one, else the key of the source,
    // else the mod path where a track could have been.
    const std::string file = platform::FileSystem::exists(modFile) ? modFile : source.key.value_or(modFile);
    RT_TRACE("The instrumental " + rt::traceQuote(file) + " of " + rt::traceQuote(song) +
             " cannot be played; the song goes on in silence");
}

void PlayState::resyncVocals() {
    // Nothing is resynced once finishTimer exists or when there is no track to follow.
    if (silentInst_ || finishTimer || !PxG::sound || !PxG::sound->music) return;
    const PxSoundPtr& music = PxG::sound->music;
    // The music leads. The voices are held while its time is read, then both the song clock and
    // the voices are set to it: with the music at 30040 and the clock at 30000, both continue from
    // 30040.
    if (vocals) vocals->pause();
    music->play();
    Conductor::songPosition = music->get_time();
    if (vocals) {
        vocals->set_time(Conductor::songPosition);
        vocals->play();
    }
}

void PlayState::cancelMusicFadeTween() {
    if (!PxG::sound || !PxG::sound->music) return;
    const PxSoundPtr& music = PxG::sound->music;
    // Clearing the pointer would not stop a running fade, since tweens here go on without being
    // held, so it is cancelled first.
    if (music->fadeTween && music->fadeTween->active) music->fadeTween->cancel();
    music->fadeTween = nullptr;
}
