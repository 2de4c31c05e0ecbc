// Every way a song ends: the music finishing, the score saved, the next song of a week or the
// way back to the menus; the death check and the death itself; the achievements a song can
// earn and the toast that holds the end of the song until it has been shown.
#include "source/play/PlayState.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/addons/transition/PxTransitionableState.h"
#include "engine/math/PxPoint.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/tweens/PxTween.h"
#include "engine/tweens/misc/VarTween.h"
#include "engine/util/PxColor.h"
#include "engine/util/PxSave.h"
#include "engine/util/PxTimer.h"
#include "runtime/Error.h"
#include "runtime/Num.h"
#include "runtime/Trace.h"
#include "engine/text/PxText.h"
#include "engine/ui/PxBar.h"
#include "source/screens/AchievementObject.h"
#include "source/content/Achievements.h"
#include "source/screens/AttachedSprite.h"
#include "source/play/Boyfriend.h"
#include "source/input/ClientPrefs.h"
#include "source/play/Conductor.h"
#include "source/content/CoolUtil.h"
#include "source/screens/CustomFadeTransition.h"
#include "source/play/GameOverSubstate.h"
#include "source/play/HealthIcon.h"
#include "source/content/Highscore.h"
#include "source/screens/LoadingState.h"
#include "source/play/Note.h"
#include "source/content/Paths.h"
#include "source/play/PlaySongLoop.h"
#include "source/content/Song.h"
#include "source/screens/StoryMenuState.h"
#include "source/content/WeekData.h"

#if __has_include("source/screens/FreeplayState.h")
#include "source/screens/FreeplayState.h"
// Set when the freeplay screen's header can be found. endSong falls back to the story menu without
// it, so the build does not depend on that screen.
#define PLAY_END_HAS_FREEPLAY 1
#endif
#include "source/presence/DiscordClient.h"

#include <cmath>

namespace {

// The order matters: checkForAchievement gives one tag a call, so an earlier tag is shown first.
// "oversinging" and "roadkill_enthusiast" have rules in achievementHolds but are not asked for at
// the end of a song.
const std::vector<std::string>& playEndSongAchievements() {
    static const std::vector<std::string> tags{"week1_nomiss", "week2_nomiss", "week3_nomiss", "week4_nomiss",
                                               "week5_nomiss", "week6_nomiss", "week7_nomiss", "ur_bad",
                                               "ur_good",      "hype",         "two_keys",     "toastie",
                                               "debugger"};
    return tags;
}

// A setting that is not stored counts as off.
bool playEndGameplayFlag(const char* name) {
    return ClientPrefs::getGameplaySetting(name, rt::Dynamic(false)).isTruthy();
}

// The screen change of the way back to a menu: the fade draws on the top camera unless the next
// screen skips its fade-in.
void playEndFadeCamera(const PxCameraPtr& top) {
    CustomFadeTransition::nextCamera = PxTransitionableState::skipNextTransIn ? nullptr : top;
}

}  // namespace

// Mutes the music and pauses the vocals, then ends the song at once or after the player's note
// offset, which is in milliseconds: 150 waits 0.15 seconds, and 0 or less does not wait.
void PlayState::finishSong() {
    if (refusedWhileLeaving("the end of the song")) return;
    updateTime = false;
    if (PxG::sound && PxG::sound->music) PxG::sound->music->set_volume(0);
    if (vocals) {
        vocals->set_volume(0);
        vocals->pause();
    }
    if (ClientPrefs::noteOffset <= 0) {
        endSong();
        return;
    }
    // finishTimer belongs to the state, so its callback holds the state weakly; if the state is
    // gone when the timer fires, nothing happens.
    const std::weak_ptr<PlayState> self = std::static_pointer_cast<PlayState>(shared_from_this());
    finishTimer = std::make_shared<PxTimer>();
    finishTimer->start(ClientPrefs::noteOffset / 1000.0, rt::func([self](const rt::Dynamic&) {
        if (auto s = self.lock()) s->endSong();
    }));
}

// Can run several times for one song. A pass that earns an achievement returns early, and
// achievementEnd calls it again when the toast is done. With two tags earned, the first two passes
// each show a toast and the third saves the score and leaves.
void PlayState::endSong() {
    // A song that is being left earns nothing and saves no score.
    if (refusedWhileLeaving("endSong")) return;
    // While the song has not started yet, no notes are owed and the death check is skipped.
    if (!startingSong) {
        // Only the player's notes still owed cost health: hit sustain pieces, the opponent's
        // notes and notes meant to be left alone are not the player's debt.
        const double cutoff = songLength - Conductor::safeZoneOffset;
        const auto owed = [cutoff](const Note& n) {
            return n.mustPress && !n.wasGoodHit && !n.ignoreNote && n.strumTime < cutoff;
        };
        if (notes)
            notes->forEach([&](const NotePtr& n) {
                if (owed(*n)) health -= 0.05 * healthLoss;
            });
        // Notes not yet spawned live in this separate list, so the debt has to be counted in both
        // places.
        for (const NotePtr& n : unspawnNotes)
            if (n && owed(*n)) health -= 0.05 * healthLoss;
        // Leaves before endingSong is set, so a player killed by the debt gets neither score nor
        // achievement.
        if (doDeathCheck()) return;
    }
    // The three have different types, and the casts to their common base let one list hold them.
    for (const auto& hidden : {std::static_pointer_cast<PxBasic>(timeBarBG), std::static_pointer_cast<PxBasic>(timeBar),
                               std::static_pointer_cast<PxBasic>(timeTxt)})
        if (hidden) hidden->visible = false;
    canPause = false;
    // Must be set before a toast or cutscene can start: achievementEnd and continueAfterCutscene
    // read it to know that they should come back here.
    endingSong = true;
    camZooming = false;
    inCutscene = false;
    updateTime = false;
    deathCounter = 0;
    seenCutscene = false;

    // A toast is already on screen, perhaps from before the song ended. Its onFinish leads back
    // here through achievementEnd.
    if (achievementObj) return;
    if (const auto achieve = checkForAchievement(playEndSongAchievements())) {
        startAchievement(*achieve);
        return;
    }
    // The script hook runs first, even when a screen change is under way. A script that stops the
    // end to play a closing video comes back through continueAfterCutscene, and the hook is then
    // called again.
    if (isLuaStop(callHook("onEndSong")) || transitioning) return;

    if (SONG.field("validScore").isTruthy()) {
        // A rating that is not a number is stored as 0.
        const double rating = std::isnan(ratingPercent) ? 0 : ratingPercent;
        Highscore::saveScore(SONG.field("song").toString(), songScore, storyDifficulty, rating);
    }
    if (chartingMode) {
        openChartEditor();
        return;
    }
    if (isStoryMode) {
        // Added after the achievement check, which sums songMisses and campaignMisses itself;
        // adding earlier would count this song's misses twice there.
        campaignScore = rt::addInt(campaignScore, songScore);
        campaignMisses = rt::addInt(campaignMisses, songMisses);
        // The song just played sits at the front until now. From [a, b, c] this leaves [b, c], and
        // leaveToNextSong takes b.
        if (!storyPlaylist.empty()) storyPlaylist.erase(storyPlaylist.begin());
        if (storyPlaylist.empty())
            savePlayedWeek();
        else
            leaveToNextSong();
    } else {
        RT_TRACE("WENT BACK TO FREEPLAY??");
        cancelMusicFadeTween();
        playEndFadeCamera(camOther);
#ifdef PLAY_END_HAS_FREEPLAY
        MusicBeatState::switchState(std::make_shared<FreeplayState>());
#else
        MusicBeatState::switchState(std::make_shared<StoryMenuState>());
#endif
        if (PxG::sound) PxG::sound->playMusic(Paths::music("freakyMenu"));
        changedDifficulty = false;
    }
    // Makes a later call stop at the hook line above, so the score is not saved twice and the
    // screen is not changed twice.
    transitioning = true;
}

// Goes back to the story menu after the last song of a week. With practice or botplay on, the week
// is neither marked as completed nor given a score, though the menu still opens.
void PlayState::savePlayedWeek() {
    if (PxG::sound) PxG::sound->playMusic(Paths::music("freakyMenu"));
    cancelMusicFadeTween();
    playEndFadeCamera(camOther);
    MusicBeatState::switchState(std::make_shared<StoryMenuState>());
    if (!playEndGameplayFlag("practice") && !playEndGameplayFlag("botplay")) {
        // storyWeek is used as an index, so a negative or too large one skips the mark while the
        // rest of the saving goes on.
        if (storyWeek >= 0 && static_cast<std::size_t>(storyWeek) < WeekData::weeksList.size()) {
            if (!StoryMenuState::weekCompleted) StoryMenuState::weekCompleted = std::make_shared<rt::StringMap>();
            StoryMenuState::weekCompleted->set(WeekData::weeksList[static_cast<std::size_t>(storyWeek)], true);
        }
        if (SONG.field("validScore").isTruthy()) {
            if (const auto week = WeekData::getWeekFileName())
                Highscore::saveWeekScore(*week, campaignScore, storyDifficulty);
        }
        if (PxG::save) {
            // setField needs a record, so save data of another kind is replaced by an empty one.
            if (!PxG::save->data.isRecord()) PxG::save->data = rt::Dynamic(rt::makeRecord());
            const auto completed = std::static_pointer_cast<rt::Object>(StoryMenuState::weekCompleted);
            PxG::save->data.setField("weekCompleted", rt::Dynamic(completed));
            PxG::save->flush();
        }
    }
    changedDifficulty = false;
}

// Needs a non-empty storyPlaylist, which endSong has checked. The chart is loaded before the
// camera targets or SONG change, so a failed load can still leave for the menu from an untouched
// state.
void PlayState::leaveToNextSong() {
    const std::string next = storyPlaylist.front();
    // The "-hard" chart is asked for whatever storyDifficulty holds: a next song "abc" loads
    // "abc-hard" from the song "abc".
    const std::string file = next + "-hard";
    RT_TRACE("LOADING NEXT SONG");
    RT_TRACE(Paths::formatToSongPath(next) + "-hard");
    rt::Dynamic chart;
    try {
        chart = Song::loadFromJson(file, next);
    } catch (const rt::Error& e) {
        // A broken chart of a mod's week ends the week here instead of the game.
        RT_TRACE(std::string("Could not load the next song: ") + e.what());
        storyPlaylist.clear();
        cancelMusicFadeTween();
        playEndFadeCamera(camOther);
        MusicBeatState::switchState(std::make_shared<StoryMenuState>());
        if (PxG::sound) PxG::sound->playMusic(Paths::music("freakyMenu"));
        // Returns into endSong, which then sets transitioning as for a normal change.
        return;
    }
    // Has to be asked before SONG is replaced below, since the blackout belongs to the song that
    // just ended.
    const bool eggnog = songPathName() == "eggnog";
    if (eggnog) {
        const double zoom = PxG::camera ? PxG::camera->zoom : 1;
        auto blackShit = std::make_shared<PxSprite>(-PxG::width * zoom, -PxG::height * zoom);
        blackShit->makeGraphic(3 * PxG::width, 3 * PxG::height, PxColor::BLACK);
        blackShit->scrollFactor->set();
        add(blackShit);
        if (camHUD) camHUD->visible = false;
        if (PxG::sound) PxG::sound->play(Paths::sound("Lights_Shut_off"));
    }
    PxTransitionableState::skipNextTransIn = true;
    PxTransitionableState::skipNextTransOut = true;
    prevCamFollow = camFollow;
    prevCamFollowPos = camFollowPos;
    // The next PlayState is built without arguments in go, so its chart has to be in place before
    // go runs.
    SONG = chart;
    if (PxG::sound && PxG::sound->music) PxG::sound->music->stop();
    // Captures nothing, so the delayed call below does not depend on this state still being there.
    const auto go = [] {
        cancelMusicFadeTween();
        MusicBeatState::switchState(LoadingState::getNextState(std::make_shared<PlayState>(), false));
    };
    // The blackout is held for 1.5 seconds so that it can be seen and its sound heard before the
    // screen changes.
    if (eggnog)
        std::make_shared<PxTimer>()->start(1.5, rt::func([go](const rt::Dynamic&) { go(); }));
    else
        go();
}

// Empties the notes on screen, the notes still to spawn and the pending events, so nothing of the
// chart is left to play.
void PlayState::KillNotes() {
    if (notes) {
        // Works on the front slot until no slots remain. This relies on removeNote taking the note
        // out of the list; if it left the slot filled, the loop would not end.
        while (notes->slotCount() > 0) {
            if (const NotePtr daNote = notes->memberAt(0)) {
                removeNote(daNote);
                continue;
            }
            // An empty slot at the front: take it out.
            notes->members->erase(notes->members->begin());
            // The erase goes past the group's own removal, so its length has to be corrected by
            // hand.
            notes->length -= 1;
        }
    }
    unspawnNotes = {};
    eventNotes = {};
}

bool PlayState::doDeathCheck(bool skipHealthCheck) {
    if (((skipHealthCheck && instakillOnMiss) || health <= 0) && !practiceMode && !isDead) {
        die(boyfriend ? boyfriend->curCharacter : std::string());
        return true;
    }
    return false;
}

void PlayState::die(const std::string& character) {
    if (refusedWhileLeaving("a death")) return;
    // A script's stop comes before any change: the music plays on, the counter stays and isDead
    // remains false.
    if (isLuaStop(callHook("onGameOver"))) return;
    if (boyfriend) boyfriend->stunned = true;
    deathCounter = rt::addInt(deathCounter, 1);
    paused = true;
    if (vocals) vocals->stop();
    if (PxG::sound && PxG::sound->music) PxG::sound->music->stop();

    std::string deathName = character;
    const std::string& who = boyfriend ? boyfriend->curCharacter : character;
    // The suffix is chosen by the player's current character but added to the name passed in. "bf"
    // stays "bf", while a player called "abc" gives "abcFuckingDies".
    if (who != "bf" && who != "bfexplode") deathName += "FuckingDies";
    double x = 0, y = 0;
    if (boyfriend) {
        PxPointPtr at = boyfriend->getScreenPosition();
        // Takes the character's own offset out of its screen position: at 800 with an offset of
        // 10, the game-over screen gets 790.
        x = at->x - playloop::numberAt(boyfriend->positionArray, 0);
        y = at->y - playloop::numberAt(boyfriend->positionArray, 1);
        // Hands the point back to its pool, so its coordinates must be read before this.
        at->put();
    }
    // The dead song stops updating, or its pause key would open the pause menu over the game-over
    // screen; and stops drawing, or its player would stand beside his own dead figure and its
    // last rating stay frozen on screen.
    persistentUpdate = false;
    persistentDraw = false;
    openSubState(std::make_shared<GameOverSubstate>(x, y, camFollowPos ? camFollowPos->x : 0,
                                                    camFollowPos ? camFollowPos->y : 0, deathName));
    // After the sub-screen opened: opening halts script tweens and timers for a pause, and the
    // game-over screen is where they must go on running.
    const auto resume = [](const MapPtr& map) {
        if (!map) return;
        map->forEach([](const std::string&, const rt::Dynamic& v) {
            if (const auto tween = v.asObject<PxTween>()) tween->set_active(true);
            if (const auto timer = v.asObject<PxTimer>()) timer->active = true;
        });
    };
    resume(modchartTweens);
    resume(modchartTimers);
    DiscordClient::changePresence("Game Over - " + detailsText, SONG.field("song").toString(),
                                  iconP2 ? std::optional<std::string>(iconP2->getCharacter()) : std::nullopt);
    // From here on doDeathCheck refuses a second death.
    isDead = true;
}

// Reads the settings, not the practiceMode field, which doDeathCheck and the "ur_bad" rule use
// instead.
bool PlayState::usedPractice() const { return playEndGameplayFlag("practice") || playEndGameplayFlag("botplay"); }

// Unlocks and returns the first tag whose rule holds, leaving later ones for another call. Already
// unlocked tags are passed over, which is what lets endSong's repeated passes come to an end.
// Charting mode and a computer-played song earn nothing.
std::optional<std::string> PlayState::checkForAchievement(const std::vector<std::string>& achievesToCheck) {
    if (chartingMode) return std::nullopt;
    const bool practice = usedPractice();
    for (const std::string& tag : achievesToCheck) {
        if (Achievements::isAchievementUnlocked(tag) || cpuControlled) continue;
        if (!achievementHolds(tag, practice)) continue;
        Achievements::unlockAchievement(tag);
        return tag;
    }
    return std::nullopt;
}

bool PlayState::achievementHolds(const std::string& tag, bool practice) const {
    // "week" is 4 characters, the digit 1 and "_nomiss" 7, which makes 12. "week10_nomiss" has 13
    // and ends at the final false.
    if (playloop::startsWith(tag, "week") && playloop::endsWith(tag, "_nomiss") && tag.size() == 12) {
        const char n = tag[4];
        if (n < '1' || n > '7') return false;
        const auto week = WeekData::getWeekFileName();
        // Summed in 64 bits, so two large 32-bit counts cannot overflow.
        const bool noMiss = static_cast<int64_t>(songMisses) + campaignMisses < 1;
        // The song being ended is still in the playlist at this point, so a size of 1 means the
        // last song of the week.
        return isStoryMode && noMiss && CoolUtil::difficultyString() == "HARD" && storyPlaylist.size() <= 1 &&
               !changedDifficulty && !practice && week && *week == std::string("week") + n;
    }
    // A rating that is not a number fails this comparison and the next, so it earns neither tag.
    if (tag == "ur_bad") return ratingPercent < 0.2 && !practiceMode;
    if (tag == "ur_good") return ratingPercent >= 1 && !practice;
    if (tag == "hype") return !boyfriendIdled && !practice;
    if (tag == "two_keys") {
        int32_t pressed = 0;
        // Counts the keys marked as pressed; none at all also satisfies the limit of two.
        for (bool k : keysPressed) pressed += k ? 1 : 0;
        return !practice && pressed <= 2;
    }
    if (tag == "toastie")
        return ClientPrefs::lowQuality && !ClientPrefs::globalAntialiasing && !ClientPrefs::imagesPersist;
    if (tag == "debugger") return songPathName() == "test" && !practice;
    if (tag == "oversinging") return boyfriend && boyfriend->holdTimer >= 10 && !practice;
    if (tag == "roadkill_enthusiast") return Achievements::henchmenDeath >= 100;
    return false;
}

// While achievementObj is set, endSong returns early, so the toast holds back the score and the
// screen change until onFinish clears it.
void PlayState::startAchievement(const std::string& achieve) {
    achievementObj = AchievementObject::make(achieve, camOther);
    const std::weak_ptr<PlayState> self = std::static_pointer_cast<PlayState>(shared_from_this());
    achievementObj->onFinish = rt::func([self](const rt::Dynamic&) {
        if (auto s = self.lock()) s->achievementEnd();
    });
    add(achievementObj);
    RT_TRACE("Giving achievement " + achieve);
}

void PlayState::achievementEnd() {
    achievementObj = nullptr;
    // A toast shown in mid-song must not end it, hence endingSong. During a cutscene the end is
    // left to that cutscene's own continuation.
    if (endingSong && !inCutscene) endSong();
}
