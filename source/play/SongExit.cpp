/*
 * Gives code outside the play state a way to call script hooks, set script variables, wake script
 * tweens and timers, and leave for the menus. The script functions go through PlayState::instance
 * and do nothing when there is none, while the way to the menus needs only static fields.
 */
#include "source/play/SongExit.h"

#include "engine/PxG.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/tweens/PxTween.h"
#include "engine/util/PxTimer.h"
#include "source/screens/FreeplayState.h"
#include "source/screens/MusicBeatState.h"
#include "source/content/Paths.h"
#include "source/play/PlayState.h"
#include "source/screens/StoryMenuState.h"

namespace {
// The script bridge is the play state's own: its calls are reached by name.
void songExitCall(const char* method, const rt::Dynamic& name, const rt::Dynamic& value) {
    // Takes shared ownership for the length of the call, so the state cannot be destroyed while a
    // script runs.
    const auto play = PlayState::instance ? PlayState::instance->weak_from_this().lock() : nullptr;
    if (!play) return;
    const rt::Dynamic call = rt::Dynamic(play).field(method);
    const rt::Dynamic args[] = {name, value};
    // A name that does not lead to a function is passed over silently.
    if (call.isFunction()) call.callWith(args);
}
}  // namespace

namespace SongExit {

void callOnLuas(const std::string& event, const rt::Array& args) { songExitCall("callOnLuas", rt::Dynamic(event), rt::Dynamic(args)); }

void setOnLuas(const std::string& variable, const rt::Dynamic& value) { songExitCall("setOnLuas", rt::Dynamic(variable), value); }

void resumeScriptTimers() {
    PlayState* play = PlayState::instance;
    if (!play) return;
    if (play->modchartTweens)
        play->modchartTweens->forEach([](const std::string&, const rt::Dynamic& v) {
            if (auto tween = v.asObject<PxTween>()) tween->active = true;
        });
    if (play->modchartTimers)
        play->modchartTimers->forEach([](const std::string&, const rt::Dynamic& v) {
            if (auto timer = v.asObject<PxTimer>()) timer->active = true;
        });
}

// The death count and the seen cutscene are static and outlive the state, so they are reset here;
// otherwise they would carry over into the next song.
void toMenus() {
    PlayState::deathCounter = 0;
    PlayState::seenCutscene = false;
    if (PlayState::isStoryMode) MusicBeatState::switchState(std::make_shared<StoryMenuState>());
    else MusicBeatState::switchState(std::make_shared<FreeplayState>());
    if (PxG::sound) PxG::sound->playMusic(Paths::music("freakyMenu"));
}

}  // namespace SongExit
