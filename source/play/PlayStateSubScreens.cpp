// What a halting sub-screen (pause, game over) freezes and what its closing resumes, presence on
// focus changes, and leaving for the chart editor.
#include "source/play/PlayState.h"

#include "source/editors/chart/ChartingState.h"

#include "engine/PxG.h"
#include "engine/PxSubState.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/tweens/PxTween.h"
#include "engine/util/PxTimer.h"
#include "source/play/Boyfriend.h"
#include "source/play/Character.h"
#include "source/input/ClientPrefs.h"
#include "source/play/Conductor.h"
#include "source/screens/CustomFadeTransition.h"
#include "source/presence/DiscordClient.h"
#include "source/play/GameOverSubstate.h"
#include "source/play/HealthIcon.h"

namespace {

// A finished timer is passed over, so neither halting nor resuming touches its active flag.
void playSubScreensActivate(const PxTimerPtr& timer, bool on) {
    if (timer && !timer->finished) timer->active = on;
}

void playSubScreensActivate(const PxTweenPtr& tween, bool on) {
    if (tween) tween->set_active(on);
}

}  // namespace

bool PlayState::isGameOverScreen(const PxSubStatePtr& subState) {
    return std::dynamic_pointer_cast<GameOverSubstate>(subState) != nullptr;
}

// Halts or resumes everything that moves with the song. With scriptObjects false the tweens and
// timers that scripts made are left as they are, in whichever state that is.
void PlayState::setSongObjectsActive(bool on, bool scriptObjects) {
    playSubScreensActivate(startTimer, on);
    playSubScreensActivate(finishTimer, on);
    playSubScreensActivate(songSpeedTween, on);
    playSubScreensActivate(blammedLightsBlackTween, on);
    playSubScreensActivate(phillyCityLightsEventTween, on);
    if (carTimer) carTimer->active = on;
    // The boyfriend is converted to CharacterPtr so that the list has one element type; a missing
    // character is skipped.
    for (const CharacterPtr& who : {CharacterPtr(boyfriend), gf, dad})
        if (who) playSubScreensActivate(who->colorTween, on);
    if (!scriptObjects) return;
    modchartTweens->forEach([on](const std::string&, const rt::Dynamic& v) {
        if (auto tween = v.asObject<PxTween>()) tween->set_active(on);
    });
    modchartTimers->forEach([on](const std::string&, const rt::Dynamic& v) {
        if (auto timer = v.asObject<PxTimer>()) timer->active = on;
    });
}

// Only halts the song if paused is already true, so a caller that wants a halting screen must set
// it first, as updatePauseAndEditorKeys does. With paused false the sub-screen opens over a
// running song.
void PlayState::openSubState(const PxSubStatePtr& subState) {
    if (paused) {
        if (PxG::sound && PxG::sound->music) {
            PxG::sound->music->pause();
            if (vocals) vocals->pause();
        }
        // Script tweens and timers keep running under the game-over screen, whose scripts still
        // get their hooks; every other halting screen freezes them.
        setSongObjectsActive(false, !isGameOverScreen(subState));
    }
    MusicBeatState::openSubState(subState);
}

// Undoes openSubState. Script objects are resumed whatever screen was open, which changes nothing
// for those the game-over screen left running. The flag is cleared before onResume, so scripts are
// told once the song is no longer paused.
void PlayState::closeSubState() {
    if (paused) {
        // While startingSong is set the song itself has not begun, so the vocals are not resynced.
        if (PxG::sound && PxG::sound->music && !startingSong) resyncVocals();
        setSongObjectsActive(true, true);
        paused = false;
        callOnLuas("onResume");
        songPresence(detailsText, startTimer && startTimer->finished);
    }
    MusicBeatState::closeSubState();
}

// The time left is in milliseconds: a songLength of 120000 at position 30000 with a noteOffset of
// 0 gives 90000. Without a song the title is empty, and without the opponent's icon none is
// passed.
void PlayState::songPresence(const std::string& details, bool withTimeLeft) const {
    const std::string song = SONG.isNull() ? std::string() : SONG.field("song").toString();
    const std::optional<std::string> icon = iconP2 ? std::optional<std::string>(iconP2->getCharacter()) : std::nullopt;
    if (withTimeLeft)
        DiscordClient::changePresence(details, song, icon, true,
                                      songLength - Conductor::songPosition - ClientPrefs::noteOffset);
    else
        DiscordClient::changePresence(details, song, icon);
}

// A dead or paused player keeps the presence already shown. The position is not above 0 during the
// count-in, so no time left is given then.
void PlayState::onFocus() {
    if (health > 0 && !paused) songPresence(detailsText, Conductor::songPosition > 0);
    MusicBeatState::onFocus();
}

void PlayState::onFocusLost() {
    if (health > 0 && !paused) songPresence(detailsPausedText, false);
    MusicBeatState::onFocusLost();
}

// Setting paused matters for the rest of this frame too: updateSongClock runs after the editor
// keys and, once the song has started, returns before it could finish a silent song.
void PlayState::openChartEditor() {
    persistentUpdate = false;
    paused = true;
    cancelMusicFadeTween();
    CustomFadeTransition::nextCamera = camOther;
    MusicBeatState::switchState(std::make_shared<ChartingState>());
    chartingMode = true;
    DiscordClient::changePresence("Chart Editor", std::nullopt, std::nullopt, true);
}
