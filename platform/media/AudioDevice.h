#pragma once
// The process's one OpenAL output: opens the default device, else a loopback device mixed
// against Clock (no sound card), else nothing (channels then run on a software clock, Clock
// too). Owns the refill thread of playing channels and the queue of sound events, which
// update() dispatches on the main thread once per frame. On the manual Clock the loopback mix
// and the software clock move only as far as the clock was advanced.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class SoundChannel;
class EventDispatcher;
struct SoundData;

class AudioDevice {
public:
    enum class Mode { Output, Loopback, Silent };

    // Opens the device on first use.
    static std::shared_ptr<AudioDevice> shared();
    // Chooses, before first use, the best mode to try: Output tries a device, then loopback,
    // then silence; Loopback skips the device; Silent uses no OpenAL at all. False once open.
    static bool preferMode(Mode mode);
    // Main thread, once per frame: refills channels and dispatches "soundComplete" and the
    // queued sound events.
    static void update();

    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    Mode mode() const { return mode_; }
    const std::string& deviceName() const { return deviceName_; }
    // How long one mixing period of the output lasts: offsets advance in steps this long.
    double periodMs() const { return periodMs_; }
    // Stops every channel and closes OpenAL; later channels run on the software clock.
    void shutdown();

    // Everything below is for the media classes.
    std::recursive_mutex& mutex() { return mutex_; }
    bool hasOpenAL() const { return mode_ != Mode::Silent && !closed_; }
    // With the mutex held: mixes the loopback device up to Clock::now().
    void renderToNowLocked();
    // With the mutex held: the OpenAL buffer of a whole decoded sound (0 on failure).
    unsigned bufferForLocked(const SoundData& data);
    void deleteBuffer(unsigned buffer);
    // With the mutex held.
    void addChannelLocked(std::shared_ptr<SoundChannel> channel);
    void removeChannelLocked(const SoundChannel* channel);
    // Queues an event to dispatch on the next update().
    void post(std::weak_ptr<EventDispatcher> target, std::string type);

    struct Private;
    explicit AudioDevice(Private);

private:
    void open(Mode preferred);
    void feedLoop();
    void serviceLocked();
    void dispatchPending();

    Mode mode_ = Mode::Silent;
    bool closed_ = false;
    std::string deviceName_;
    double periodMs_ = 0.0;
    void* device_ = nullptr;   // ALCdevice
    void* context_ = nullptr;  // ALCcontext
    void* renderFn_ = nullptr; // alcRenderSamplesSOFT in loopback mode
    int loopbackRate_ = 44100;
    // The loopback mix: frames rendered since the anchor time (Clock milliseconds).
    double renderAnchorMs_ = 0.0;
    int64_t renderedFrames_ = 0;
    std::vector<int16_t> renderScratch_;

    std::recursive_mutex mutex_;
    std::condition_variable_any wake_;
    std::thread feeder_;
    bool quit_ = false;

    std::vector<std::shared_ptr<SoundChannel>> channels_;
    std::vector<std::shared_ptr<SoundChannel>> finishedScratch_;

    struct Pending {
        std::weak_ptr<EventDispatcher> target;
        std::string type;
    };
    std::mutex pendingMutex_;
    std::vector<Pending> pending_;
    std::vector<Pending> pendingScratch_;
};

}  // namespace platform
