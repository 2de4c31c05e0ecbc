/*
 * Runs sound output for the process through one lazily created device. open() settles the mode,
 * and unless that is Silent a feeder thread starts; it and the per-frame update() both mix the
 * loopback device and service the channels under the same recursive mutex. update() also takes
 * finished channels out under that lock and dispatches their events after releasing it. Posted
 * events wait in a queue with its own mutex. shutdown() must stop the feeder before OpenAL objects
 * are released.
 */
#include "platform/media/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "platform/app/Timer.h"
#include "platform/media/SoundChannel.h"
#include "platform/media/SoundData.h"
#include "platform/events/Event.h"
#include "platform/events/EventDispatcher.h"

namespace platform {

// The constructor is public for make_shared, but this type is complete only here, so other code
// cannot call it.
struct AudioDevice::Private {};

namespace {

// Owns the device for the process; closes it at exit so the refill thread never outlives
// the OpenAL library.
struct Holder {
    // Guards both fields below, so the mode cannot change while a device is being created.
    std::mutex mutex;
    std::shared_ptr<AudioDevice> device;
    AudioDevice::Mode preferred = AudioDevice::Mode::Output;
    // Shuts down explicitly because other holders of the shared pointer may keep the object itself
    // alive longer.
    ~Holder() {
        if (device) device->shutdown();
    }
};

Holder& holder() {
    static Holder h;
    return h;
}

constexpr auto kFeedInterval = std::chrono::milliseconds(10);
// Frames per render call; the stereo scratch buffer holds twice as many samples.
constexpr int kRenderChunk = 1024;

}  // namespace

AudioDevice::AudioDevice(Private) {}

AudioDevice::~AudioDevice() { shutdown(); }

std::shared_ptr<AudioDevice> AudioDevice::shared() {
    Holder& h = holder();
    std::lock_guard lock(h.mutex);
    if (!h.device) {
        h.device = std::make_shared<AudioDevice>(Private{});
        // Opened under the holder's lock, so another thread asking for the device waits until its
        // mode is settled. After shutdown() the same closed device is still returned and is not
        // opened again.
        h.device->open(h.preferred);
    }
    return h.device;
}

bool AudioDevice::preferMode(Mode mode) {
    Holder& h = holder();
    std::lock_guard lock(h.mutex);
    if (h.device) return false;
    h.preferred = mode;
    return true;
}

void AudioDevice::open(Mode preferred) {
    if (preferred == Mode::Silent) {
        mode_ = Mode::Silent;
        deviceName_ = "none";
        return;
    }
    ALCdevice* dev = preferred == Mode::Output ? alcOpenDevice(nullptr) : nullptr;
    ALCcontext* ctx = nullptr;
    if (dev) {
        ctx = alcCreateContext(dev, nullptr);
        if (ctx && alcMakeContextCurrent(ctx)) {
            mode_ = Mode::Output;
            const ALCchar* name = alcGetString(dev, ALC_DEVICE_SPECIFIER);
            deviceName_ = name ? name : "";
            ALCint refresh = 0;
            alcGetIntegerv(dev, ALC_REFRESH, 1, &refresh);
            // The refresh rate is in periods per second: 50 gives 20 ms. Without a rate, 25 ms is
            // assumed.
            periodMs_ = refresh > 0 ? 1000.0 / refresh : 25.0;
        } else {
            // Clearing dev after the cleanup lets the loopback attempt below run.
            if (ctx) alcDestroyContext(ctx);
            alcCloseDevice(dev);
            dev = nullptr;
            ctx = nullptr;
        }
    }
    if (!dev && alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        // No sound card: mix into memory at the clock's pace so playback timing still runs.
        auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
            alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (openLoopback && render) dev = openLoopback(nullptr);
        if (dev) {
            // The format must match renderScratch_: 16-bit samples, two per frame. The zero ends
            // the list.
            ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                              ALC_SHORT_SOFT, ALC_FREQUENCY, loopbackRate_, 0};
            ctx = alcCreateContext(dev, attrs);
            if (ctx && alcMakeContextCurrent(ctx)) {
                mode_ = Mode::Loopback;
                deviceName_ = "loopback";
                renderFn_ = reinterpret_cast<void*>(render);
                renderScratch_.resize(kRenderChunk * 2);
                renderAnchorMs_ = Clock::now();
            } else {
                if (ctx) alcDestroyContext(ctx);
                alcCloseDevice(dev);
                dev = nullptr;
                ctx = nullptr;
            }
        }
    }
    if (!dev) {
        mode_ = Mode::Silent;
        deviceName_ = "none";
        std::fprintf(stderr, "AudioDevice: no OpenAL output; sounds run silent on a clock\n");
        return;
    }
    device_ = dev;
    context_ = ctx;
    // Turns off attenuation by distance, so a source's position does not lower its volume that
    // way.
    alDistanceModel(AL_NONE);
    channels_.reserve(64);
    finishedScratch_.reserve(64);
    // Started last, once the fields the thread reads are set. Silent mode returns earlier and has
    // no feeder, so there only update() services the channels.
    feeder_ = std::thread([this] { feedLoop(); });
}

void AudioDevice::shutdown() {
    {
        std::lock_guard lock(mutex_);
        // Makes repeated calls harmless: both the holder and the destructor call this.
        if (closed_) return;
        closed_ = true;
        quit_ = true;
    }
    wake_.notify_all();
    // Joined without the mutex, since the feeder needs it to wake and see quit_. A caller holding
    // mutex() would deadlock here.
    if (feeder_.joinable()) feeder_.join();
    std::vector<std::shared_ptr<SoundChannel>> channels;
    {
        std::lock_guard lock(mutex_);
        // Channels release their OpenAL objects while the context still exists. The local vector
        // drops its references only at the end of the function, outside the lock.
        channels.swap(channels_);
        for (auto& c : channels) {
            c->stopped_ = true;
            c->releaseLocked();
        }
    }
    // Channels that outlive this point own no OpenAL objects any more; whole-sound buffers
    // of live sounds go with the context.
    if (context_) {
        // OpenAL wants this order: the context is made not current, then destroyed, and only then
        // is its device closed.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(static_cast<ALCcontext*>(context_));
        context_ = nullptr;
    }
    if (device_) {
        alcCloseDevice(static_cast<ALCdevice*>(device_));
        device_ = nullptr;
    }
}

void AudioDevice::feedLoop() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
        // Waiting releases the mutex, so other threads can work with the channels between rounds.
        // A wake-up for any reason leads to the same round.
        wake_.wait_for(lock, kFeedInterval);
        if (quit_) break;
        renderToNowLocked();
        serviceLocked();
    }
}

void AudioDevice::renderToNowLocked() {
    if (mode_ != Mode::Loopback || closed_) return;
    // The frames due follow from the clock alone, so whichever thread mixes, and however often,
    // the same audio has been mixed by the same time.
    const double now = Clock::now();
    // At 44100 Hz, 500 ms after the anchor 22050 frames are due; with 20000 done, the loop below
    // mixes 1024, 1024 and 2.
    const int64_t due =
        static_cast<int64_t>(std::floor((now - renderAnchorMs_) * loopbackRate_ / 1000.0));
    if (due < renderedFrames_) {  // the clock was set back (a test installing its own)
        renderAnchorMs_ = now;
        renderedFrames_ = 0;
        return;
    }
    // After a long stall (a debugger, a suspended process) do not mix minutes of audio.
    const int64_t backlog = int64_t{10} * loopbackRate_;
    // Frames beyond ten seconds are counted as rendered without being mixed: with 882000 due and
    // none done, counting resumes at 441000.
    if (due - renderedFrames_ > backlog) renderedFrames_ = due - backlog;
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(renderFn_);
    auto* dev = static_cast<ALCdevice*>(device_);
    while (renderedFrames_ < due) {
        int frames = static_cast<int>(std::min<int64_t>(due - renderedFrames_, kRenderChunk));
        // The samples are not used and the next chunk overwrites them; the call serves to move
        // playback forward.
        render(dev, renderScratch_.data(), frames);
        renderedFrames_ += frames;
    }
}

void AudioDevice::serviceLocked() {
    for (auto& c : channels_) c->serviceLocked();
}

unsigned AudioDevice::bufferForLocked(const SoundData& data) {
    if (!hasOpenAL()) return 0;
    // A sound is uploaded once, and later requests get the same buffer.
    if (data.buffer) return data.buffer;
    if (data.pcm.empty()) return 0;
    // Clears an older error so that the checks below see only their own calls.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return 0;
    ALenum format = data.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    alBufferData(buffer, format, data.pcm.data(),
                 static_cast<ALsizei>(data.pcm.size() * sizeof(int16_t)), data.rate);
    if (alGetError() != AL_NO_ERROR) {
        // A failed upload leaves nothing cached, so a later request tries again.
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    data.buffer = buffer;
    data.bufferOwner = holder().device;
    return buffer;
}

void AudioDevice::deleteBuffer(unsigned buffer) {
    std::lock_guard lock(mutex_);
    // After shutdown() the context is gone, and no OpenAL call may be made for its buffers.
    if (!hasOpenAL() || buffer == 0) return;
    ALuint b = buffer;
    alDeleteBuffers(1, &b);
}

void AudioDevice::addChannelLocked(std::shared_ptr<SoundChannel> channel) {
    channels_.push_back(std::move(channel));
}

void AudioDevice::removeChannelLocked(const SoundChannel* channel) {
    auto it = std::find_if(channels_.begin(), channels_.end(),
                           [channel](const auto& c) { return c.get() == channel; });
    // Erasing invalidates the loops over channels_, so a channel must not cause its own removal
    // from within serviceLocked().
    if (it != channels_.end()) channels_.erase(it);
}

void AudioDevice::post(std::weak_ptr<EventDispatcher> target, std::string type) {
    // A separate mutex, so posting does not wait for mixing or servicing to end.
    std::lock_guard lock(pendingMutex_);
    pending_.push_back({std::move(target), std::move(type)});
}

void AudioDevice::update() {
    std::shared_ptr<AudioDevice> self = shared();
    auto& finished = self->finishedScratch_;
    {
        std::lock_guard lock(self->mutex_);
        self->renderToNowLocked();
        self->serviceLocked();
        for (auto it = self->channels_.begin(); it != self->channels_.end();) {
            if ((*it)->finished_) {
                // Moved out before the erase, so the channel lives on until its event is sent.
                finished.push_back(std::move(*it));
                it = self->channels_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Listeners may stop other channels of this batch: stop() wins over a pending completion.
    for (size_t i = 0; i < finished.size(); ++i) {
        std::shared_ptr<SoundChannel> channel = finished[i];
        if (!channel->stopped_) {
            // Set before dispatching, so completion is reported once.
            channel->stopped_ = true;
            Event event(SoundChannel::SOUND_COMPLETE);
            channel->dispatchEvent(event);
        }
    }
    finished.clear();
    self->dispatchPending();
}

void AudioDevice::dispatchPending() {
    {
        std::lock_guard lock(pendingMutex_);
        if (pending_.empty()) return;
        // Events posted by listeners land in the emptied queue and wait for the next update().
        // Dispatching runs without the lock, which is not recursive, so a listener may call
        // post().
        pendingScratch_.swap(pending_);
    }
    // An event whose target no longer exists is dropped.
    for (auto& p : pendingScratch_)
        if (auto target = p.target.lock()) {
            Event event(p.type);
            target->dispatchEvent(event);
        }
    pendingScratch_.clear();
}

}  // namespace platform
