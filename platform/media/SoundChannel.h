#pragma once
// One playback of a Sound: its play head, volume and pan, and the "soundComplete" event,
// dispatched once when the playback reaches its end after all loops, and never after stop().
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/events/EventDispatcher.h"
#include "platform/media/AudioDevice.h"
#include "platform/media/PlayheadSmoother.h"
#include "platform/media/SoundTransform.h"

namespace platform {

struct SoundData;
class VorbisDecoder;

class SoundChannel : public EventDispatcher, public std::enable_shared_from_this<SoundChannel> {
public:
    static constexpr const char* SOUND_COMPLETE = "soundComplete";

    // Channels are made only by start() (Sound::play); the key keeps make_shared usable.
    struct Key {
    private:
        friend class SoundChannel;
        Key() = default;
    };
    SoundChannel(Key, std::shared_ptr<AudioDevice> device, std::shared_ptr<const SoundData> data);
    ~SoundChannel() override;

    // Play head in milliseconds within the sound (a loop starts again at the start time).
    double get_position() const;
    void stop();
    const SoundTransform& get_soundTransform() const { return transform_; }
    void set_soundTransform(const SoundTransform& transform);
    // Peak of each side near the play head, from 0 to the side's volume.
    double get_leftPeak() const;
    double get_rightPeak() const;
    // True until the playback ends or is stopped.
    bool isPlaying() const;

    // Starts a playback; null when no OpenAL source or stream can be opened.
    static std::shared_ptr<SoundChannel> start(std::shared_ptr<const SoundData> data,
                                               double startTimeMs, int loops,
                                               const SoundTransform& transform);

private:
    friend class AudioDevice;
    enum class Kind { Static, Stream, Clock };
    struct Queued {
        unsigned buffer = 0;
        int64_t srcStart = 0;  // first frame of the sound this buffer holds
        int64_t frames = 0;
        const int16_t* pcm = nullptr;  // the samples queued, for peaks
    };
    static constexpr int kQueue = 4;

    bool begin(double startTimeMs, int loops);
    bool beginStatic();
    bool beginStream();
    void beginClock();

    // With the device mutex held.
    void serviceLocked();
    void unqueueProcessedLocked();
    bool queueNextLocked();
    bool queueStaticLocked();
    bool queueStreamLocked();
    void pushLocked(const Queued& q);
    int64_t playheadLocked() const;
    int64_t clockPlayhead() const;
    bool clockPassedEnd(double elapsedFrames) const;
    double clockElapsedFrames() const;
    void applyTransformLocked();
    void finishLocked();
    void releaseLocked();
    void peaksLocked(double& left, double& right) const;

    std::shared_ptr<AudioDevice> device_;
    std::shared_ptr<const SoundData> data_;
    Kind kind_ = Kind::Clock;
    SoundTransform transform_;

    int64_t startFrame_ = 0;
    int64_t endFrame_ = 0;        // where the current pass ends (known length)
    int64_t passesLeft_ = 0;      // passes still to queue after the current one
    int64_t finalFrame_ = 0;      // play head once stopped or finished
    bool finished_ = false;       // reached its end; waiting for dispatch
    bool stopped_ = false;
    bool released_ = false;

    unsigned source_ = 0;
    std::array<Queued, kQueue> queue_{};
    int qHead_ = 0;
    int qCount_ = 0;
    int64_t lastQueuedEnd_ = 0;   // end frame of the newest queued buffer
    int64_t playedBase_ = 0;      // frames of the buffers already unqueued
    Queued lastUnqueued_{};       // the smoothed play head may still be in it

    // A sound card reports offsets in mixing-period steps; loopback is mixed up to now.
    int64_t smoothLocked(int64_t raw, int64_t queuedEnd) const;
    mutable PlayheadSmoother smoother_;

    // Static sounds: a loop pass after a start offset plays this tail buffer.
    unsigned tailBuffer_ = 0;

    // Streams.
    std::unique_ptr<VorbisDecoder> decoder_;
    std::array<unsigned, kQueue> streamBuffers_{};
    std::vector<int16_t> streamPcm_;
    int64_t chunkFrames_ = 0;
    int nextSlot_ = 0;
    int64_t decodeFrame_ = 0;
    int64_t framesThisPass_ = 0;
    bool wrapPending_ = false;
    bool streamEnded_ = false;

    // Software clock (no OpenAL): when the playback started on Clock.
    double clockStartMs_ = 0.0;
};

}  // namespace platform
