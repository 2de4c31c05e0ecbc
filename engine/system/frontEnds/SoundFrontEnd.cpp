/*
 * Makes and plays sounds from a recycled group, keeps one separate music sound, and holds the
 * master volume and mute state. Because music lives outside list, pausing, resuming, destroying,
 * updating and focus changes each handle it on its own before walking the group. The per-step
 * update lets the audio device report first, then advances music, sounds and fades, and finally
 * reads the keys. Volume and mute changes reach the output through volumeHandler, and user changes
 * also call the sound tray.
 */
#include "engine/system/frontEnds/SoundFrontEnd.h"

#include "engine/input/PxKeyManager.h"
#include "engine/input/keyboard/PxKey.h"
#include "engine/sound/PxSoundFade.h"
#include "engine/util/PxSave.h"
#include "platform/media/AudioDevice.h"
#include "platform/media/Sound.h"
#include "platform/utils/Assets.h"

#include <algorithm>

// The holder starts empty and is returned by reference, so the program installs or clears its
// front end by assigning to the result.
SoundFrontEndPtr& SoundFrontEnd::current() {
    static SoundFrontEndPtr front;
    return front;
}

SoundFrontEnd::SoundFrontEnd(std::shared_ptr<PxSave> save_) : save(std::move(save_)) {
    volume = 1.0;
    list = std::make_shared<PxTypedGroup<PxSound>>();
    defaultSoundGroup = std::make_shared<PxSoundGroup>();
    defaultMusicGroup = std::make_shared<PxSoundGroup>();
    soundTrayEnabled = true;
    volumeUpKeys = std::vector<int32_t>{PxKey::PLUS, PxKey::NUMPADPLUS};
    volumeDownKeys = std::vector<int32_t>{PxKey::MINUS, PxKey::NUMPADMINUS};
    muteKeys = std::vector<int32_t>{PxKey::ZERO, PxKey::NUMPADZERO};
    muted = false;
    // Runs last so that saved values override the defaults above. A null save leaves volume at 1.0
    // and mute off.
    loadSavedPrefs();
}

PxSoundPtr SoundFrontEnd::recycleSound() {
    return list->recycle([] { return std::make_shared<PxSound>(); });
}

// ---- making sounds ----

PxSoundPtr SoundFrontEnd::load(const PxSoundSource& source, double volume_, bool looped, PxSoundGroupPtr group,
                               bool autoDestroy, bool autoPlay, std::optional<std::string> url,
                               rt::Function onComplete, rt::Function onLoad) {
    // With neither a source nor a url there is nothing to load, and the caller gets null. When
    // both are given, the source wins and the url is ignored.
    if (source.isNull() && !url) return nullptr;
    PxSoundPtr sound = recycleSound();
    if (!sound) return nullptr;
    if (!source.isNull()) {
        sound->loadEmbedded(source, looped, autoDestroy, std::move(onComplete));
        sound->set_volume(volume_);
        if (autoPlay) sound->play();
        sound->set_group(soundGroupOr(group));
        // For embedded data onLoad runs before load returns, and only if the sound actually holds
        // data.
        if (onLoad && sound->get_sound()) onLoad();
    } else {
        rt::Function loaded = onLoad;
        // A stream can start only once it has loaded, so autoPlay is moved into the load callback,
        // ahead of the caller's onLoad.
        if (autoPlay) {
            // A weak pointer keeps the callback from owning the sound. If the sound is gone by
            // then, playback is skipped but onLoad still runs.
            std::weak_ptr<PxSound> weak = sound;
            loaded = rt::func([weak, onLoad]() {
                if (auto s = weak.lock()) s->play();
                if (onLoad) onLoad();
            });
        }
        // The url is certain to have a value here, because the first check returned for a null
        // source without one.
        sound->loadStream(*url, looped, autoDestroy, std::move(onComplete), loaded);
        sound->set_volume(volume_);
        sound->set_group(soundGroupOr(group));
    }
    return sound;
}

PxSoundPtr SoundFrontEnd::stream(std::optional<std::string> url, double volume_, bool looped, PxSoundGroupPtr group,
                                 bool autoDestroy, rt::Function onComplete, rt::Function onLoad) {
    if (!url) return nullptr;
    // Passes an empty source and autoPlay as true, so load works from the url and starts playback
    // when the data arrives.
    return load({}, volume_, looped, std::move(group), autoDestroy, true, std::move(url), std::move(onComplete),
                std::move(onLoad));
}

PxSoundPtr SoundFrontEnd::play(const PxSoundSource& source, double volume_, bool looped, PxSoundGroupPtr group,
                               bool autoDestroy, rt::Function onComplete) {
    PxSoundSource resolved = source;
    // A key is looked up through cache, which also finds music assets; a source without a key is
    // used as it is.
    if (source.key) resolved = PxSoundSource(cache(*source.key));
    PxSoundPtr sound = recycleSound();
    if (!sound) return nullptr;
    sound->loadEmbedded(resolved, looped, autoDestroy, std::move(onComplete));
    sound->set_volume(volume_);
    sound->play();
    sound->set_group(soundGroupOr(group));
    return sound;
}

void SoundFrontEnd::playMusic(const PxSoundSource& source, double volume_, bool looped, PxSoundGroupPtr group) {
    // One PxSound serves all tracks. It is created on first use, and a track still active is
    // stopped before its data is replaced.
    if (!music) music = std::make_shared<PxSound>();
    else if (music->active) music->stop();
    music->loadEmbedded(source, looped);
    music->set_volume(volume_);
    // Lets the music survive destroy(false), which spares persistent sounds; only a forced destroy
    // drops it.
    music->persist = true;
    music->set_group(group ? group : defaultMusicGroup);
    music->play();
}

// Sound assets are tried before music, so a key present as both yields the sound. An unknown key
// gives null.
std::shared_ptr<platform::Sound> SoundFrontEnd::cache(const std::string& key) {
    if (platform::Assets::exists(key, platform::AssetType::SOUND)) return platform::Assets::getSound(key, true);
    if (platform::Assets::exists(key, platform::AssetType::MUSIC)) return platform::Assets::getMusic(key, true);
    return nullptr;
}

void SoundFrontEnd::cacheAll() {
    // Walks only the keys of type SOUND, so assets listed only as music are not loaded here.
    for (const std::string& key : platform::Assets::list(platform::AssetType::SOUND)) cache(key);
}

// ---- the whole set ----

void SoundFrontEnd::pause() {
    if (music && music->exists && music->active) music->pause();
    list->forEach([](const PxSoundPtr& s) {
        if (s->exists && s->active) s->pause();
    });
}

void SoundFrontEnd::resume() {
    if (music && music->exists) music->resume();
    // Unlike pause, this does not ask for active, so inactive sounds that still exist are reached
    // as well.
    list->forEach([](const PxSoundPtr& s) {
        if (s->exists) s->resume();
    });
}

void SoundFrontEnd::destroySound(const PxSoundPtr& sound) {
    if (!sound) return;
    // The sound may sit in either default group, so both drop it before it is destroyed.
    defaultMusicGroup->remove(sound);
    defaultSoundGroup->remove(sound);
    sound->destroy();
}

void SoundFrontEnd::destroy(bool forceDestroy) {
    // After playMusic the music is persistent, so destroy(false) keeps it and destroy(true)
    // removes it. Clearing the pointer makes the next playMusic create a new sound.
    if (music && (forceDestroy || !music->persist)) {
        destroySound(music);
        music = nullptr;
    }
    list->forEach([this, forceDestroy](const PxSoundPtr& s) {
        if (forceDestroy || !s->persist) destroySound(s);
    });
}

// No exists or active test is made here; each sound gets the call and handles its own state.
// onFocus mirrors this.
void SoundFrontEnd::onFocusLost() {
    if (music) music->onFocusLost();
    list->forEach([](const PxSoundPtr& s) { s->onFocusLost(); });
}

void SoundFrontEnd::onFocus() {
    if (music) music->onFocus();
    list->forEach([](const PxSoundPtr& s) { s->onFocus(); });
}

// ---- volume and mute ----

double SoundFrontEnd::set_volume(double value) {
    // Keeps the stored volume within 0 to 1: raising 0.95 by 0.1 gives 1.05, which is stored as
    // 1.0.
    const double clamped = std::clamp(value, 0.0, 1.0);
    // While muted the handler receives 0, yet the real level is still stored, so unmuting can
    // bring it back.
    if (volumeHandler) volumeHandler(muted ? 0.0 : clamped);
    return volume = clamped;
}

void SoundFrontEnd::toggleMuted() {
    muted = !muted;
    // The stored volume is untouched: at 0.6, muting sends 0.0 to the handler and unmuting sends
    // 0.6 again.
    if (volumeHandler) volumeHandler(muted ? 0.0 : volume);
    showSoundTray();
}

void SoundFrontEnd::changeVolume(double amount) {
    // Mute must be cleared before set_volume, or the handler would receive 0. Muted at 0.5, a
    // change of 0.1 unmutes and sends 0.6.
    muted = false;
    set_volume(volume + amount);
    showSoundTray();
}

void SoundFrontEnd::showSoundTray() {
    // soundTray is a callback that may be empty, in which case nothing is shown.
    if (soundTray && soundTrayEnabled) soundTray();
}

void SoundFrontEnd::loadSavedPrefs() {
    if (!save || save->data.isNull()) return;
    rt::Dynamic savedVolume = rt::getFieldRaw(save->data, "volume");
    // A missing or non-numeric value keeps the current volume, and a number outside 0 to 1 is
    // clamped by set_volume.
    if (!savedVolume.isNull() && savedVolume.isNumber()) set_volume(savedVolume.asFloat());
    rt::Dynamic savedMute = rt::getFieldRaw(save->data, "mute");
    // Any stored value that is not null decides mute by its truthiness; a missing one leaves it as
    // it was.
    if (!savedMute.isNull()) muted = savedMute.isTruthy();
}

// ---- per step ----

void SoundFrontEnd::update(double elapsed) {
    // Completions of ended playbacks reach their sounds here, before the positions are read.
    platform::AudioDevice::update();
    if (music && music->active) music->update(elapsed);
    if (list->active) list->update(elapsed);
    PxSoundFade::updateAll(elapsed);

    // Without a key manager only the shortcuts are skipped, since the sounds have already been
    // updated.
    if (!keys) return;
    // Turns an optional key list into a pointer, null when the list is unset.
    auto codes = [](const KeyList& k) { return k ? &*k : nullptr; };
    // The chain allows one action per step: if a mute key and a volume key are released together,
    // only mute is toggled.
    if (keys->anyJustReleased(codes(muteKeys))) toggleMuted();
    else if (keys->anyJustReleased(codes(volumeUpKeys))) changeVolume(0.1);
    else if (keys->anyJustReleased(codes(volumeDownKeys))) changeVolume(-0.1);
}

RT_REGISTER_CLASS(SoundFrontEnd)

void SoundFrontEnd::describe(rt::ClassBuilder<SoundFrontEnd>& c) {
    c.name("engine.system.frontEnds.SoundFrontEnd").parent<rt::Object>();
    c.field("music", &SoundFrontEnd::music);
    c.field("muted", &SoundFrontEnd::muted);
    c.field("volumeHandler", &SoundFrontEnd::volumeHandler);
    c.field("volumeUpKeys", &SoundFrontEnd::volumeUpKeys);
    c.field("volumeDownKeys", &SoundFrontEnd::volumeDownKeys);
    c.field("muteKeys", &SoundFrontEnd::muteKeys);
    c.field("soundTrayEnabled", &SoundFrontEnd::soundTrayEnabled);
    c.field("defaultMusicGroup", &SoundFrontEnd::defaultMusicGroup);
    c.field("defaultSoundGroup", &SoundFrontEnd::defaultSoundGroup);
    // Scripts can reach the sounds through the group but cannot put another group in its place.
    c.readOnlyField("list", &SoundFrontEnd::list);
    c.property("volume", &SoundFrontEnd::get_volume, &SoundFrontEnd::set_volume);
    // Script calls: sources are asset keys; missing trailing arguments take the defaults.
    c.method("play", [](SoundFrontEnd& f, rt::Dynamic source, std::optional<double> volume, bool looped,
                        PxSoundGroupPtr group, std::optional<bool> autoDestroy, rt::Function done) {
        // An omitted volume means 1.0 and an omitted autoDestroy means true, so one-shot script
        // sounds clean up after themselves.
        return f.play(PxSoundSource::fromValue(source), volume.value_or(1.0), looped, group,
                      autoDestroy.value_or(true), std::move(done));
    });
    c.method("load", [](SoundFrontEnd& f, rt::Dynamic source, std::optional<double> volume, bool looped,
                        PxSoundGroupPtr group, bool autoDestroy, bool autoPlay, std::optional<std::string> url,
                        rt::Function done, rt::Function onLoad) {
        // Only the volume has a fallback here; autoDestroy and autoPlay are plain flags, unlike
        // the optional autoDestroy of play and stream.
        return f.load(PxSoundSource::fromValue(source), volume.value_or(1.0), looped, group, autoDestroy, autoPlay,
                      std::move(url), std::move(done), std::move(onLoad));
    });
    c.method("stream", [](SoundFrontEnd& f, std::optional<std::string> url, std::optional<double> volume,
                          bool looped, PxSoundGroupPtr group, std::optional<bool> autoDestroy, rt::Function done,
                          rt::Function onLoad) {
        return f.stream(std::move(url), volume.value_or(1.0), looped, group, autoDestroy.value_or(true),
                        std::move(done), std::move(onLoad));
    });
    c.method("playMusic", [](SoundFrontEnd& f, rt::Dynamic source, std::optional<double> volume,
                             std::optional<bool> looped, PxSoundGroupPtr group) {
        // Music loops unless the script says otherwise, whereas looped has no such fallback in
        // play.
        f.playMusic(PxSoundSource::fromValue(source), volume.value_or(1.0), looped.value_or(true), group);
    });
    c.method("pause", [](SoundFrontEnd& f) { f.pause(); });
    c.method("resume", [](SoundFrontEnd& f) { f.resume(); });
    c.method("destroy", [](SoundFrontEnd& f, bool force) { f.destroy(force); });
    c.method("destroySound", [](SoundFrontEnd& f, PxSoundPtr s) { f.destroySound(s); });
    c.method("toggleMuted", [](SoundFrontEnd& f) { f.toggleMuted(); });
    c.method("changeVolume", [](SoundFrontEnd& f, double amount) { f.changeVolume(amount); });
    c.method("showSoundTray", [](SoundFrontEnd& f) { f.showSoundTray(); });
    c.method("update", [](SoundFrontEnd& f, double elapsed) { f.update(elapsed); });
    c.method("onFocusLost", [](SoundFrontEnd& f) { f.onFocusLost(); });
    c.method("onFocus", [](SoundFrontEnd& f) { f.onFocus(); });
    c.method("cacheAll", [](SoundFrontEnd& f) { f.cacheAll(); });
    c.method("loadSavedPrefs", [](SoundFrontEnd& f) { f.loadSavedPrefs(); });
}
