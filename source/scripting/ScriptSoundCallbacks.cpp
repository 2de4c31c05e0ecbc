/*
 * Gives scripts callbacks to play, stop, fade and seek sounds and the music and to set their
 * volume. Tagged sounds live in the play state's modchartSounds map: playSound puts them in, and
 * they leave it when stopped, when finished or when their fade is cancelled. Small lookups turn a
 * tag into a sound and differ in what a missing or short tag means. A lookup that finds nothing
 * gives null, on which the callbacks leave the sounds alone and the getters return 0.
 */
#include "source/scripting/ScriptSoundCallbacks.h"

#include <optional>
#include <string>

#include "engine/PxG.h"
#include "engine/sound/PxSound.h"
#include "engine/sound/PxSoundFade.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "llua/Lua_helper.h"
#include "runtime/Str.h"
#include "runtime/Trace.h"
#include "source/scripting/LuaCallbacks.h"
#include "source/scripting/KelvorLua.h"
#include "source/content/Paths.h"
#include "source/play/PlayState.h"

namespace {

using ScriptSoundArg = std::optional<std::string>;

PxSoundPtr scriptSoundMusic() { return PxG::sound ? PxG::sound->music : nullptr; }

// Null when there is no map, when the tag is unknown and when its entry holds no object.
PxSoundPtr scriptSoundTagged(const std::string& tag) {
    const auto sounds = KelvorLua::playStateMap("modchartSounds");
    if (!sounds || !sounds->exists(tag)) return nullptr;
    const rt::Dynamic entry = sounds->get(tag);
    return entry.isObject() ? entry.asObject<PxSound>() : nullptr;
}

// Stop, pause and resume reach only tags longer than one character.
PxSoundPtr scriptSoundLongTag(const ScriptSoundArg& tag) {
    // A sound under a one-character tag can still be faded, timed or have its volume set, since
    // those lookups have no such bound.
    return tag && tag->size() > 1 ? scriptSoundTagged(*tag) : nullptr;
}

// Fades and volume: no tag (nil or empty) means the music.
PxSoundPtr scriptSoundOrMusic(const ScriptSoundArg& tag) {
    return !tag || tag->empty() ? scriptSoundMusic() : scriptSoundTagged(*tag);
}

// Times: no tag means nothing.
PxSoundPtr scriptSoundTimed(const ScriptSoundArg& tag) {
    return !tag || tag->empty() ? nullptr : scriptSoundTagged(*tag);
}

// The pointer is tested first, as a sound may have no fade; a tween that has ended but is still
// held does not count.
bool scriptSoundFading(const PxSound& sound) {
    return sound.fadeTween && sound.fadeTween->active && !sound.fadeTween->finished;
}

// Sound and music keys from scripts stay inside the sounds and music folders; a refused one is
// a line of the script's log.
bool scriptSoundKeyAllowed(KelvorLua& host, const std::string& key) {
    if (Paths::isSafeKey(key)) return true;
    host.log().write("Sound name refused: " + key);
    return false;
}

// The entry goes before the hook runs, so a sound the script starts under the same tag inside
// onSoundFinished keeps its new entry.
void scriptSoundFinished(const std::string& tag) {
    if (auto sounds = KelvorLua::playStateMap("modchartSounds")) sounds->remove(tag);
    if (PlayState::instance) PlayState::instance->callOnLuas("onSoundFinished", {rt::Dynamic(tag)});
}

void scriptSoundFadeIn(const PxSoundPtr& sound, double duration, double from, double to) {
    if (sound) sound->fadeIn(duration, from, to);
}

}  // namespace

void registerScriptSoundCallbacks(KelvorLua& host) {
    using llua::number;
    using llua::text;
    // The callbacks hold the host by address, so it must outlive them.
    KelvorLua* h = &host;
    host.addCallback("playMusic", {text(), number(1.0), llua::flag(false)},
                     [h](ScriptSoundArg key, double volume, bool loop) {
                         // A nil key becomes the name "null" and goes through the same check and
                         // path as a given one.
                         const std::string name = key.value_or("null");
                         if (!PxG::sound || !scriptSoundKeyAllowed(*h, name)) return;
                         PxG::sound->playMusic(Paths::music(name), volume, loop);
                     });
    host.addCallback("playSound", {text(), number(1.0), text()}, [h](ScriptSoundArg key, double volume, ScriptSoundArg tag) {
        const std::string name = key.value_or("null");
        if (!PxG::sound || !scriptSoundKeyAllowed(*h, name)) return;
        // An untagged sound is not put in the map, so no tag reaches it later and no
        // onSoundFinished is sent for it.
        if (!tag || tag->empty()) {
            PxG::sound->play(Paths::sound(name), volume);
            return;
        }
        const auto sounds = KelvorLua::playStateMap("modchartSounds");
        if (!sounds) return;
        // The entry is kept without dots: "my.sound" is stored as "mysound", and onSoundFinished
        // is given that name too.
        const std::string stored = rt::str::replace(*tag, ".", "");
        // The earlier sound must be stopped before its entry is replaced, or it would play on with
        // no tag to reach it by.
        if (auto old = scriptSoundTagged(stored)) old->stop();
        // The finish function holds its own copy of the tag, since it runs after this call has
        // returned.
        auto sound = PxG::sound->play(Paths::sound(name), volume, false, nullptr, true,
                                      rt::func([stored] { scriptSoundFinished(stored); }));
        sounds->set(stored, rt::Dynamic(sound));
    });
    host.addCallback("stopSound", {text()}, [](ScriptSoundArg tag) {
        if (auto sound = scriptSoundLongTag(tag)) {
            sound->stop();
            if (auto sounds = KelvorLua::playStateMap("modchartSounds")) sounds->remove(*tag);
        }
    });
    // The entry stays in the map, unlike with stopSound, so that resumeSound can find it.
    host.addCallback("pauseSound", {text()}, [](ScriptSoundArg tag) {
        if (auto sound = scriptSoundLongTag(tag)) sound->pause();
    });
    host.addCallback("resumeSound", {text()}, [](ScriptSoundArg tag) {
        if (auto sound = scriptSoundLongTag(tag)) sound->play();
    });
    host.addCallback("soundFadeIn", {text(), number(), number(0.0), number(1.0)},
                     [](ScriptSoundArg tag, double duration, double from, double to) {
                         scriptSoundFadeIn(scriptSoundOrMusic(tag), duration, from, to);
                     });
    host.addCallback("soundFadeOut", {text(), number(), number(0.0)}, [](ScriptSoundArg tag, double duration, double to) {
        if (auto sound = scriptSoundOrMusic(tag)) sound->fadeOut(duration, to);
    });
    host.addCallback("soundFadeCancel", {text()}, [](ScriptSoundArg tag) {
        auto sound = scriptSoundOrMusic(tag);
        if (!sound || !scriptSoundFading(*sound)) return;
        // Cancelled while the sound still holds the tween, then let go, so a second cancel finds
        // no fade and returns early.
        sound->fadeTween->cancel();
        sound->fadeTween = nullptr;
        if (tag && !tag->empty())
            if (auto sounds = KelvorLua::playStateMap("modchartSounds")) sounds->remove(*tag);
    });
    host.addCallback("getSoundVolume", {text()}, [](ScriptSoundArg tag) {
        auto sound = scriptSoundOrMusic(tag);
        return sound ? sound->get_volume() : 0.0;
    });
    host.addCallback("setSoundVolume", {text(), number()}, [](ScriptSoundArg tag, double volume) {
        if (auto sound = scriptSoundOrMusic(tag)) sound->set_volume(volume);
    });
    // With no tag this gives 0 rather than the music's time, unlike getSoundVolume, which falls
    // back to the music.
    host.addCallback("getSoundTime", {text()}, [](ScriptSoundArg tag) {
        auto sound = scriptSoundTimed(tag);
        return sound ? sound->get_time() : 0.0;
    });
    host.addCallback("setSoundTime", {text(), number()}, [&host](ScriptSoundArg tag, double time) {
        // A time of NaN or an infinity would be read back as it is, and no sound plays there.
        if (!lualib::numberArgument(&host, "setSoundTime", time)) return;
        auto sound = scriptSoundTimed(tag);
        if (!sound) return;
        // Read before pause() changes it: a playing sound is paused, moved and started again,
        // while one that was not playing is moved and stays silent.
        const bool wasPlaying = sound->get_playing();
        sound->pause();
        sound->set_time(time);
        if (wasPlaying) sound->play();
    });
    // The fade is done first, and the notice follows even when there is no music to fade.
    host.addCallback("musicFadeIn", {number(), number(0.0), number(1.0)}, [&host](double duration, double from, double to) {
        scriptSoundFadeIn(scriptSoundMusic(), duration, from, to);
        host.luaTrace("musicFadeIn is deprecated! Use soundFadeIn instead.", false, true);
    });
    host.addCallback("musicFadeOut", {number(), number(0.0)}, [&host](double duration, double to) {
        if (auto music = scriptSoundMusic()) music->fadeOut(duration, to);
        host.luaTrace("musicFadeOut is deprecated! Use soundFadeOut instead.", false, true);
    });
}
