/*
 * Plays one loaded sound and keeps its position, volume and pan in step with the channel. A load
 * resets the object, stores _sound and runs init, which sets exists so that play may start. play,
 * resume and fadeIn go through startSound, which opens _channel; a non-null _channel is what
 * counts as playing. While it runs, update copies the play head to _time and recomputes the
 * volume. The channel's completion event or reaching endTime leads to stopped, which loops or
 * cleans up. cleanup either drops just the channel or resets the whole object.
 */
#include "engine/sound/PxSound.h"

#include "engine/PxObject.h"
#include "engine/math/PxPoint.h"
#include "engine/sound/PxSoundGroup.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/util/LabelValuePair.h"
#include "engine/util/PxStringUtil.h"
#include "platform/events/Event.h"
#include "platform/events/EventListener.h"
#include "platform/media/Sound.h"
#include "platform/media/SoundChannel.h"
#include "platform/utils/Assets.h"

#include <algorithm>

namespace {

// Adding and removing both build the listener here, from the same object and method, so the
// removal can find what was added.
platform::EventListener completeListener(PxSound* self) {
    return platform::EventListener::method<PxSound, &PxSound::stoppedByChannel>(self);
}

// One identity per sound, so the handler can remove itself with a listener made anew.
const char kStreamTag = 0;
platform::EventListener streamListener(PxSound* self, platform::EventListener::Fn fn) {
    return platform::EventListener::keyed(self, reinterpret_cast<std::uintptr_t>(&kStreamTag), std::move(fn));
}

}  // namespace

PxSoundSource PxSoundSource::fromValue(const rt::Dynamic& value) {
    if (value.isString()) return PxSoundSource(value.asString());
    return {};
}

PxSound::PxSound() { reset(); }

PxSound::~PxSound() {
    // The channel's listener and the fade both hold a bare pointer to this sound, and a fade may
    // outlive it in the running list, so both are detached here.
    dropChannel();
    dropFade();
}

void PxSound::dropFade() {
    if (fadeTween && fadeTween->_sound == this) fadeTween->_sound = nullptr;
}

void PxSound::dropChannel() {
    if (!_channel) return;
    // The listener goes first, so that nothing stop triggers can reach stoppedByChannel.
    _channel->removeEventListener(platform::SoundChannel::SOUND_COMPLETE, completeListener(this));
    _channel->stop();
    _channel = nullptr;
}

// ---- loading ----

PxSound& PxSound::loadEmbedded(const PxSoundSource& source, bool looped_, bool autoDestroy_,
                               rt::Function onComplete_) {
    if (source.isNull()) return *this;
    cleanup(true);
    if (source.sound) {
        _sound = source.sound;
    } else if (source.maker) {
        _sound = source.maker();
    } else if (source.key) {
        const std::string& key = *source.key;
        // Sounds are tried before music for the same key. If neither has it, _sound stays null
        // from the reset, init records a length of 0 and startSound returns without a channel.
        if (platform::Assets::exists(key, platform::AssetType::SOUND))
            _sound = platform::Assets::getSound(key, true);
        else if (platform::Assets::exists(key, platform::AssetType::MUSIC))
            _sound = platform::Assets::getMusic(key, true);
    }
    init(looped_, autoDestroy_, std::move(onComplete_));
    return *this;
}

PxSound& PxSound::loadStream(const std::string& url, bool looped_, bool autoDestroy_,
                             rt::Function onComplete_, rt::Function onLoad) {
    cleanup(true);
    auto sound = std::make_shared<platform::Sound>();
    _sound = sound;
    sound->addEventListener(platform::Sound::ID3,
                            platform::EventListener::method<PxSound, &PxSound::gotID3>(this));
    // A reload or destroy before the stream completes makes the old stream's completion moot.
    auto handler = [this, onLoad](platform::Event& event) {
        auto* target = dynamic_cast<platform::Sound*>(event.target());
        if (!target) return;
        target->removeEventListener(platform::Sound::COMPLETE, streamListener(this, {}));
        if (_sound.get() != target) return;
        _length = target->get_length();
        if (onLoad) onLoad();
    };
    platform::EventListener done = streamListener(this, handler);
    // The handler captures a bare this; tying it to _alive keeps it from running after the sound
    // is gone. It is added before load so that the completion cannot come too early.
    done.whileAlive(_alive);
    sound->addEventListener(platform::Sound::COMPLETE, done, false, 0, true);
    sound->load(url);
    init(looped_, autoDestroy_, std::move(onComplete_));
    return *this;
}

void PxSound::init(bool looped_, bool autoDestroy_, rt::Function onComplete_) {
    looped = looped_;
    autoDestroy = autoDestroy_;
    updateTransform();
    set_exists(true);
    onComplete = std::move(onComplete_);
    _length = _sound ? _sound->get_length() : 0.0;
    // Holds until play, or a fadeIn that starts playback, replaces it.
    endTime = _length;
}

void PxSound::gotID3(platform::Event&) {
    if (!_sound) return;
    const platform::ID3Info& tags = _sound->get_id3();
    name = tags.songName;
    artist = tags.artist;
    _sound->removeEventListener(platform::Sound::ID3,
                                platform::EventListener::method<PxSound, &PxSound::gotID3>(this));
}

// ---- reset and destroy ----

void PxSound::reset() {
    // destroy does the releasing, then the defaults go back in and a new transform is made, so the
    // object can be loaded again. The group link is untouched and survives a reload.
    destroy();
    x = y = 0;
    _time = 0;
    _paused = false;
    _volume = 1.0;
    _volumeAdjust = 1.0;
    looped = false;
    loopTime = 0;
    endTime = 0.0;
    _target.reset();
    _radius = 0;
    _proximityPan = false;
    set_visible(false);
    amplitude = amplitudeLeft = amplitudeRight = 0;
    autoDestroy = false;
    if (!_transform) _transform.emplace(1.0, 0.0);
    else _transform->pan = 0;
}

void PxSound::destroy() {
    _transform.reset();
    set_exists(false);
    set_active(false);
    _target.reset();
    name.reset();
    artist.reset();
    dropChannel();
    if (_sound) {
        _sound->removeEventListener(platform::Sound::ID3,
                                    platform::EventListener::method<PxSound, &PxSound::gotID3>(this));
        _sound = nullptr;
    }
    onComplete = rt::Function();
    PxBasic::destroy();
}

void PxSound::kill() {
    PxBasic::kill();
    cleanup(false);
}

// ---- playback ----

PxSound& PxSound::play(bool forceRestart, double startTime, std::optional<double> endTime_) {
    if (!exists) return *this;
    // A forced restart clears the pause, so startTime counts. Without it a playing sound is left
    // alone, its endTime too, and a paused one goes on from _time: paused at 5000, play(false,
    // 1000) continues at 5000 and play(true, 1000) starts at 1000.
    if (forceRestart) cleanup(false, true);
    else if (_channel) return *this;
    startSound(_paused ? _time : startTime);
    endTime = endTime_;
    return *this;
}

PxSound& PxSound::pause() {
    if (!_channel) return *this;
    // The position must be read before cleanup drops the channel; passing false there keeps _time
    // and _paused for resume.
    _time = _channel->get_position();
    _paused = true;
    cleanup(false, false);
    return *this;
}

PxSound& PxSound::resume() {
    if (_paused) startSound(_time);
    return *this;
}

PxSound& PxSound::stop() {
    cleanup(autoDestroy, true);
    return *this;
}

void PxSound::cleanup(bool destroySound, bool resetPosition) {
    if (destroySound) {
        reset();
        return;
    }
    dropChannel();
    set_active(false);
    if (resetPosition) {
        _time = 0;
        _paused = false;
    }
}

void PxSound::startSound(double startTime) {
    if (!_sound) return;
    _time = startTime;
    _paused = false;
    // The loop count is 0 because stopped does the looping, which lets it restart from loopTime
    // rather than the beginning.
    _channel = _sound->play(_time, 0, _transform ? *_transform : platform::SoundTransform());
    if (_channel) {
        _channel->addEventListener(platform::SoundChannel::SOUND_COMPLETE, completeListener(this));
        set_active(true);
    } else {
        // With no channel to play on, exists goes false and later play calls do nothing until it
        // is set again, as init does on a load.
        set_exists(false);
        set_active(false);
    }
}

void PxSound::stoppedByChannel(platform::Event& event) {
    // Only the current playback's end counts; an old channel's late event is not ours.
    if (!_channel || event.target() != _channel.get()) return;
    stopped();
}

void PxSound::stopped() {
    if (onComplete) {
        rt::Function callback = onComplete;  // the callback may clear or replace it
        callback();
    }
    // looped and exists are read after the callback, which may have destroyed or reset the sound.
    // endTime is kept across the restart: with loopTime 2000 and endTime 8000, each pass returns
    // to 2000 on reaching 8000.
    if (looped) {
        cleanup(false);
        if (exists) startSound(loopTime);
    } else {
        cleanup(autoDestroy);
    }
}

// ---- per step ----

void PxSound::update(double) {
    if (!_channel) return;
    _time = _channel->get_position();

    double factor = 1;
    if (auto target = _target.lock()) {
        PxPointPtr targetPosition = target->getPosition();
        const double distance = targetPosition->distanceTo(PxPoint::weak(x, y));
        // The volume falls off linearly: radius 200 and distance 50 give a ratio of 0.25 and a
        // factor of 0.75, and from 200 on the factor is 0. A zero radius avoids the division and
        // is silent except exactly at the target.
        const double ratio = _radius != 0 ? distance / _radius : (distance > 0 ? 1.0 : 0.0);
        factor = 1 - std::clamp(ratio, 0.0, 1.0);
        if (_proximityPan && _transform) {
            // A sound whose x is 50 above the target's, with radius 200, pans to 0.25.
            const double pan = _radius != 0 ? (x - targetPosition->x) / _radius : 0.0;
            _transform->pan = std::clamp(pan, -1.0, 1.0);
        }
        targetPosition->put();
    }
    _volumeAdjust = factor;
    updateTransform();

    const double volume = _transform ? _transform->volume : 0.0;
    // Each peak is divided by the volume, so 0.3 at volume 0.5 gives 0.6. At volume 0 the division
    // is impossible and the levels read 0.
    if (volume > 0) {
        amplitudeLeft = _channel->get_leftPeak() / volume;
        amplitudeRight = _channel->get_rightPeak() / volume;
        amplitude = (amplitudeLeft + amplitudeRight) * 0.5;
    } else {
        amplitude = amplitudeLeft = amplitudeRight = 0;
    }

    // Comes last because stopped may reset the sound. It is tested once per update, so playback
    // can run slightly past endTime.
    if (endTime && _time >= *endTime) stopped();
}

void PxSound::updateTransform() {
    // A destroyed sound has no transform until it is reset; a group may still list it.
    if (!_transform) return;
    double global = 1;
    if (const SoundFrontEndPtr& front = SoundFrontEnd::current())
        global = (front->muted ? 0.0 : 1.0) * front->volume;
    const PxSoundGroupPtr group = _group.lock();
    // The factors multiply, so a single zero silences the sound. Unmuted at front-end volume 1,
    // with group 0.5, own volume 0.8 and adjust 0.75, the result is 0.3.
    _transform->volume = global * (group ? group->volume : 1.0) * _volume * _volumeAdjust;
    if (_channel) _channel->set_soundTransform(*_transform);
}

// ---- fades ----

PxSound& PxSound::fadeIn(double duration, double from, double to, rt::Function onComplete_) {
    if (exists && !_channel) {
        startSound(_paused ? _time : 0);
        endTime = std::nullopt;
    }
    // The old fade is cancelled first, or both would write _volume on every step.
    if (fadeTween) fadeTween->cancel();
    fadeTween = PxSoundFade::start(this, from, to, duration, std::move(onComplete_));
    return *this;
}

PxSound& PxSound::fadeOut(double duration, double to, rt::Function onComplete_) {
    if (fadeTween) fadeTween->cancel();
    // Starts from the current volume and leaves playback running at the end; stopping is up to the
    // callback.
    fadeTween = PxSoundFade::start(this, _volume, to, duration, std::move(onComplete_));
    return *this;
}

void PxSound::volumeTween(double value) {
    _volume = std::clamp(value, 0.0, 1.0);
    updateTransform();
}

// ---- focus ----

void PxSound::onFocusLost() {
    // Remembers a pause made before the focus was lost, so that onFocus does not resume it.
    _alreadyPaused = _paused;
    pause();
}

void PxSound::onFocus() {
    if (!_alreadyPaused && _paused) startSound(_time);
}

// ---- small operations and properties ----

PxSound& PxSound::proximity(double x_, double y_, const std::shared_ptr<PxObject>& targetObject,
                            double radius, bool pan) {
    x = x_;
    y = y_;
    _target = targetObject;
    _radius = radius;
    _proximityPan = pan;
    return *this;
}

PxSound& PxSound::setPosition(double x_, double y_) {
    x = x_;
    y = y_;
    return *this;
}

double PxSound::set_volume(double value) {
    _volume = std::clamp(value, 0.0, 1.0);
    updateTransform();
    // Returns the value as given, not as stored: 1.5 stores 1 but returns 1.5.
    return value;
}

double PxSound::set_time(double value) {
    // While playing, seeking means a new channel at the new position. Paused, the stored value is
    // where resume picks up; stopped, play overwrites it with its own startTime.
    if (_channel) {
        cleanup(false, true);
        startSound(value);
    }
    return _time = value;
}

double PxSound::set_pan(double value) {
    // Reaches the channel with the next updateTransform.
    if (_transform) _transform->pan = value;
    return value;
}

PxSoundGroupPtr PxSound::set_group(PxSoundGroupPtr value) {
    PxSoundGroupPtr old = _group.lock();
    if (old == value) return value;
    _group = value;
    if (old) old->eraseMember(this);
    // A group may have listed the sound before this call, and the check avoids a second entry.
    // shared_from_this needs the sound to be owned by a shared_ptr.
    if (value && !value->contains(this))
        value->sounds.push_back(std::static_pointer_cast<PxSound>(shared_from_this()));
    updateTransform();
    return value;
}

std::string PxSound::toString() const {
    return PxStringUtil::getDebugString({
        LabelValuePair::weak("playing", get_playing()),
        LabelValuePair::weak("time", _time),
        LabelValuePair::weak("length", _length),
        LabelValuePair::weak("volume", _volume),
    });
}

RT_REGISTER_CLASS(PxSound)

void PxSound::describe(rt::ClassBuilder<PxSound>& c) {
    c.name("engine.sound.PxSound").parent<PxBasic>();
    c.constructor<>();
    c.field("x", &PxSound::x);
    c.field("y", &PxSound::y);
    c.field("persist", &PxSound::persist);
    c.readOnlyField("name", &PxSound::name);
    c.readOnlyField("artist", &PxSound::artist);
    c.readOnlyField("amplitude", &PxSound::amplitude);
    c.readOnlyField("amplitudeLeft", &PxSound::amplitudeLeft);
    c.readOnlyField("amplitudeRight", &PxSound::amplitudeRight);
    c.field("autoDestroy", &PxSound::autoDestroy);
    c.field("onComplete", &PxSound::onComplete);
    c.property("group", &PxSound::get_group, &PxSound::set_group);
    c.field("looped", &PxSound::looped);
    c.field("loopTime", &PxSound::loopTime);
    c.field("endTime", &PxSound::endTime);
    c.field("fadeTween", &PxSound::fadeTween);
    c.property("volume", &PxSound::get_volume, &PxSound::set_volume);
    c.property("time", &PxSound::get_time, &PxSound::set_time);
    c.property("pan", &PxSound::get_pan, &PxSound::set_pan);
    c.property("playing", &PxSound::get_playing);
    c.property("length", &PxSound::get_length);
    c.method("loadEmbedded", [](PxSound& s, rt::Dynamic source, bool looped, bool autoDestroy, rt::Function done) {
        return std::static_pointer_cast<PxSound>(s.loadEmbedded(PxSoundSource::fromValue(source), looped,
                                                                autoDestroy, std::move(done)).shared_from_this());
    });
    c.method("loadStream", [](PxSound& s, std::string url, bool looped, bool autoDestroy, rt::Function done,
                              rt::Function onLoad) {
        return std::static_pointer_cast<PxSound>(
            s.loadStream(url, looped, autoDestroy, std::move(done), std::move(onLoad)).shared_from_this());
    });
    c.method("play", [](PxSound& s, bool force, double start, std::optional<double> end) {
        return std::static_pointer_cast<PxSound>(s.play(force, start, end).shared_from_this());
    });
    // Scripts get an owning pointer to chain calls on, where C++ callers get a reference.
    auto chain = [](PxSound& s) { return std::static_pointer_cast<PxSound>(s.shared_from_this()); };
    c.method("pause", [chain](PxSound& s) { s.pause(); return chain(s); });
    c.method("resume", [chain](PxSound& s) { s.resume(); return chain(s); });
    c.method("stop", [chain](PxSound& s) { s.stop(); return chain(s); });
    c.method("reset", [](PxSound& s) { s.reset(); });
    // Scripts leave trailing arguments out; null takes the default.
    c.method("fadeIn", [chain](PxSound& s, std::optional<double> duration, std::optional<double> from,
                               std::optional<double> to, rt::Function done) {
        s.fadeIn(duration.value_or(1), from.value_or(0), to.value_or(1), std::move(done));
        return chain(s);
    });
    c.method("fadeOut", [chain](PxSound& s, std::optional<double> duration, std::optional<double> to,
                                rt::Function done) {
        s.fadeOut(duration.value_or(1), to.value_or(0), std::move(done));
        return chain(s);
    });
    c.method("proximity", [chain](PxSound& s, double x, double y, std::shared_ptr<PxObject> target, double radius,
                                  std::optional<bool> pan) {
        s.proximity(x, y, target, radius, pan.value_or(true));
        return chain(s);
    });
    c.method("setPosition", [chain](PxSound& s, double x, double y) {
        s.setPosition(x, y);
        return chain(s);
    });
    c.method("getActualVolume", [](PxSound& s) { return s.getActualVolume(); });
    c.method("onFocusLost", [](PxSound& s) { s.onFocusLost(); });
    c.method("onFocus", [](PxSound& s) { s.onFocus(); });
    c.method("updateTransform", [](PxSound& s) { s.updateTransform(); });
}
