#pragma once
// One playable sound or music track: wraps the platform's loaded sound, the channel of its
// current playback and the transform carrying its volume and pan. Its `time` (ms) follows the
// channel's play head once per update step; the music's time is the song clock of the game.

#include "engine/PxBasic.h"
#include "engine/sound/PxSoundFade.h"
#include "platform/media/SoundTransform.h"
#include "runtime/Dynamic.h"
#include "runtime/Function.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Event;
class Sound;
class SoundChannel;
}
class PxObject;
class PxSoundGroup;
class PxSound;
using PxSoundPtr = std::shared_ptr<PxSound>;
using PxSoundGroupPtr = std::shared_ptr<PxSoundGroup>;

// What a sound can be loaded from: a platform sound, a maker of one (a "class"), or an asset key.
struct PxSoundSource {
    using Maker = std::function<std::shared_ptr<platform::Sound>()>;
    PxSoundSource() = default;
    PxSoundSource(std::nullptr_t) {}
    PxSoundSource(std::shared_ptr<platform::Sound> s) : sound(std::move(s)) {}
    PxSoundSource(std::string k) : key(std::move(k)) {}
    PxSoundSource(const char* k) { if (k) key = std::string(k); }
    PxSoundSource(Maker m) : maker(std::move(m)) {}
    // A script's value: a key text; anything else loads nothing.
    static PxSoundSource fromValue(const rt::Dynamic& value);

    bool isNull() const { return !sound && !key && !maker; }

    std::shared_ptr<platform::Sound> sound;
    std::optional<std::string> key;
    Maker maker;
};

class PxSound : public PxBasic {
    RT_CLASS(PxSound)

public:
    PxSound();
    ~PxSound() override;

    PxSound& loadEmbedded(const PxSoundSource& source, bool looped = false, bool autoDestroy = false,
                          rt::Function onComplete = {});
    PxSound& loadStream(const std::string& url, bool looped = false, bool autoDestroy = false,
                        rt::Function onComplete = {}, rt::Function onLoad = {});
    void reset();

    PxSound& play(bool forceRestart = false, double startTime = 0,
                  std::optional<double> endTime = std::nullopt);
    PxSound& pause();
    PxSound& resume();
    PxSound& stop();
    PxSound& fadeIn(double duration = 1, double from = 0, double to = 1, rt::Function onComplete = {});
    PxSound& fadeOut(double duration = 1, double to = 0, rt::Function onComplete = {});
    PxSound& proximity(double x, double y, const std::shared_ptr<PxObject>& targetObject, double radius,
                       bool pan = true);
    PxSound& setPosition(double x = 0, double y = 0);
    double getActualVolume() const { return _volume * _volumeAdjust; }

    void update(double elapsed) override;
    void kill() override;
    void destroy() override;
    void onFocusLost();
    void onFocus();
    std::string toString() const override;

    // ---- properties ----
    double get_volume() const { return _volume; }
    double set_volume(double value);
    double get_time() const { return _time; }
    double set_time(double value);
    double get_pan() const { return _transform ? _transform->pan : 0.0; }
    double set_pan(double value);
    bool get_playing() const { return _channel != nullptr; }
    double get_length() const { return _length; }
    PxSoundGroupPtr get_group() const { return _group.lock(); }
    PxSoundGroupPtr set_group(PxSoundGroupPtr value);
    bool get_paused() const { return _paused; }
    const std::shared_ptr<platform::Sound>& get_sound() const { return _sound; }
    const std::shared_ptr<platform::SoundChannel>& get_channel() const { return _channel; }
    double get_transformVolume() const { return _transform ? _transform->volume : 0.0; }

    // ---- internal steps (public for the front end, groups and fades) ----
    void updateTransform();
    void volumeTween(double value);
    void cleanup(bool destroySound, bool resetPosition = true);
    void startSound(double startTime);
    void stopped();
    // Listeners of the channel's "soundComplete" and the stream's "id3".
    void stoppedByChannel(platform::Event& event);
    void gotID3(platform::Event& event);

    double x = 0;
    double y = 0;
    bool persist = false;
    std::optional<std::string> name;
    std::optional<std::string> artist;
    double amplitude = 0;
    double amplitudeLeft = 0;
    double amplitudeRight = 0;
    bool autoDestroy = false;
    rt::Function onComplete;
    bool looped = false;
    double loopTime = 0;
    std::optional<double> endTime = 0.0;
    PxSoundFadePtr fadeTween;

private:
    void init(bool looped, bool autoDestroy, rt::Function onComplete);
    void dropChannel();
    void dropFade();

    std::weak_ptr<PxSoundGroup> _group;
    std::shared_ptr<platform::Sound> _sound;
    std::shared_ptr<platform::SoundChannel> _channel;
    std::optional<platform::SoundTransform> _transform;
    bool _paused = false;
    double _volume = 1.0;
    double _time = 0;
    double _length = 0;
    double _volumeAdjust = 1.0;
    std::weak_ptr<PxObject> _target;
    double _radius = 0;
    bool _proximityPan = false;
    bool _alreadyPaused = false;
    // Ties stream listeners to this object's life.
    std::shared_ptr<char> _alive = std::make_shared<char>(0);
};
