/*
 * Plays one sound through an OpenAL source, or against the clock when the device has no OpenAL.
 * begin() takes either the static path, which queues the whole sound and then its loop passes, or
 * the stream path, which decodes chunks into a ring of kQueue buffers. serviceLocked() has to be
 * called repeatedly: it unqueues played buffers, refills the queue and detects the end. The play
 * head is worked out from the frames already unqueued, the source's offset and the queue entries.
 * The device mutex guards all this state, so begin() and its helpers run under it too.
 */
#include "platform/media/SoundChannel.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <numbers>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/app/Timer.h"
#include "platform/media/SoundData.h"
#include "platform/media/VorbisDecoder.h"
#include "runtime/Trace.h"

namespace platform {

namespace {

// Frames scanned from the play head onwards for a peak, about 23 ms at 44100 Hz.
constexpr int64_t kPeakWindow = 1024;

ALenum formatOf(int channels) { return channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16; }

}  // namespace

SoundChannel::SoundChannel(Key, std::shared_ptr<AudioDevice> device,
                           std::shared_ptr<const SoundData> data)
    : device_(std::move(device)), data_(std::move(data)) {}

SoundChannel::~SoundChannel() {
    std::lock_guard lock(device_->mutex());
    releaseLocked();
}

std::shared_ptr<SoundChannel> SoundChannel::start(std::shared_ptr<const SoundData> data,
                                                  double startTimeMs, int loops,
                                                  const SoundTransform& transform) {
    if (!data || data->rate <= 0 || data->channels < 1) return nullptr;
    std::shared_ptr<AudioDevice> device = AudioDevice::shared();
    // Declared before the lock, so that when begin() fails the mutex is released before the
    // channel's destructor takes it.
    auto channel = std::make_shared<SoundChannel>(Key{}, device, std::move(data));
    channel->transform_ = transform;
    std::lock_guard lock(device->mutex());
    // Mix what is due first: the next mix would otherwise count the time since the last one as
    // played by this channel too, and it starts now.
    device->renderToNowLocked();
    if (!channel->begin(startTimeMs, loops)) return nullptr;
    device->addChannelLocked(channel);
    return channel;
}

bool SoundChannel::begin(double startTimeMs, int loops) {
    const SoundData& d = *data_;
    // NaN, infinite and negative times start at 0. A start of 1500 ms at 44100 Hz becomes frame
    // 66150.
    double ms = std::isfinite(startTimeMs) && startTimeMs > 0.0 ? startTimeMs : 0.0;
    ms = std::min(ms, 1e12);  // far past any real sound; keeps the frame count in range
    startFrame_ = static_cast<int64_t>(std::llround(ms * d.rate / 1000.0));
    passesLeft_ = std::max(loops, 0);
    endFrame_ = d.frames;
    finalFrame_ = startFrame_;

    if (!device_->hasOpenAL()) {
        beginClock();
        return true;
    }
    // Clears any error left by earlier calls, so that the check below reports on alGenSources
    // alone. The same pattern is used before the other checked calls.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return false;  // out of sources
    source_ = source;
    // The source is fixed to the listener with no distance falloff, so a position set for panning
    // changes only the direction. OpenAL's own looping stays off because passes are repeated
    // through the queue, from startFrame_.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcei(source, AL_LOOPING, AL_FALSE);

    bool ok = d.streamed ? beginStream() : beginStatic();
    if (!ok) {
        releaseLocked();
        return false;
    }
    applyTransformLocked();
    // Starting at or past the end still succeeds: in a sound of 44100 frames, a start at 50000
    // leaves the play head at 44100 and the channel already finished.
    if (qCount_ == 0) {  // nothing to play from here: ends at the next update
        finalFrame_ = endFrame_ >= 0 ? std::min(startFrame_, endFrame_) : startFrame_;
        finishLocked();
        return true;
    }
    alGetError();
    alSourcePlay(source_);
    if (alGetError() != AL_NO_ERROR) {
        releaseLocked();
        return false;
    }
    return true;
}

bool SoundChannel::beginStatic() {
    kind_ = Kind::Static;
    const SoundData& d = *data_;
    if (d.frames <= 0 || startFrame_ >= d.frames) return true;
    ALuint whole = device_->bufferForLocked(d);
    if (whole == 0) return false;
    if (passesLeft_ > 0 && startFrame_ > 0) {
        // Every loop pass starts again at the start time, not at the sound's beginning.
        alGetError();
        ALuint tail = 0;
        alGenBuffers(1, &tail);
        if (alGetError() != AL_NO_ERROR) return false;
        // Stored before the upload, so that releaseLocked() deletes the buffer if the upload
        // fails.
        tailBuffer_ = tail;
        const int16_t* from = d.pcm.data() + startFrame_ * d.channels;
        alBufferData(tail, formatOf(d.channels), from,
                     static_cast<ALsizei>((d.frames - startFrame_) * d.channels * sizeof(int16_t)),
                     d.rate);
        if (alGetError() != AL_NO_ERROR) return false;
    }
    // The first pass queues the whole buffer, entered at startFrame_ through the sample offset set
    // below. Raw offsets are then already frames of the sound.
    pushLocked({whole, 0, d.frames, d.pcm.data()});
    while (qCount_ < kQueue && queueStaticLocked()) {
    }
    // The offset counts from the start of the queue, so it can be set only once the first buffer
    // is there.
    if (startFrame_ > 0) alSourcei(source_, AL_SAMPLE_OFFSET, static_cast<ALint>(startFrame_));
    // A static offset begins at startFrame_; a stream's begins at 0, which the smoother's initial
    // values already match.
    smoother_.restart(startFrame_);
    return true;
}

// Takes one pass from passesLeft_ and queues it. With a start of 0 the sound's own buffer is
// queued again, since OpenAL lets one buffer stand in a queue several times.
bool SoundChannel::queueStaticLocked() {
    if (passesLeft_ <= 0) return false;
    const SoundData& d = *data_;
    unsigned buffer = startFrame_ > 0 ? tailBuffer_ : d.buffer;
    pushLocked({buffer, startFrame_, d.frames - startFrame_, d.pcm.data() + startFrame_ * d.channels});
    --passesLeft_;
    return true;
}

bool SoundChannel::beginStream() {
    kind_ = Kind::Stream;
    const SoundData& d = *data_;
    std::string error;
    decoder_ = d.openDecoder(error);
    if (!decoder_) {
        rt::writeLogLine(stderr, "SoundChannel: " + error);
        return false;
    }
    // The PCM slots are sized from d.channels, so a decoder with more channels would write past
    // them.
    if (decoder_->channels() != d.channels || decoder_->sampleRate() != d.rate) {
        std::fprintf(stderr, "SoundChannel: the stream's format changed since it was loaded\n");
        return false;
    }
    // A quarter of a second: 11025 frames at 44100 Hz. The floor of 4096 applies below 16384 Hz.
    chunkFrames_ = std::clamp<int64_t>(d.rate / 4, 4096, 96000);
    streamPcm_.assign(static_cast<size_t>(kQueue * chunkFrames_ * d.channels), 0);
    alGetError();
    alGenBuffers(kQueue, streamBuffers_.data());
    if (alGetError() != AL_NO_ERROR) {
        // releaseLocked() takes a non-zero first name to mean that all kQueue buffers exist.
        streamBuffers_.fill(0);
        return false;
    }
    decodeFrame_ = startFrame_;
    if (d.frames >= 0 && startFrame_ >= d.frames) {
        streamEnded_ = true;
        return true;
    }
    // A failed seek gives a playback that ends at once with an empty queue, not a null channel.
    if (startFrame_ > 0 && !decoder_->seek(startFrame_)) {
        rt::writeLogLine(stderr, "SoundChannel: cannot seek: " + decoder_->error());
        streamEnded_ = true;
        return true;
    }
    // Two chunks now so playback starts at once; the refill thread adds the rest.
    for (int i = 0; i < 2 && queueStreamLocked(); ++i) {
    }
    return true;
}

// Decodes one chunk into the next slot and queues it; false when the ring is full or the stream
// has ended. At the end of a pass it only sets wrapPending_, and the seek back waits until another
// chunk is wanted. A chunk therefore never spans two passes, and each queue entry covers one
// unbroken run of frames.
bool SoundChannel::queueStreamLocked() {
    if (streamEnded_ || qCount_ >= kQueue) return false;
    const int ch = data_->channels;
    for (;;) {
        if (wrapPending_) {
            // A pass that gave no frames ends the stream; otherwise an empty one would keep this
            // loop seeking until passesLeft_ ran out.
            if (passesLeft_ <= 0 || framesThisPass_ == 0 || !decoder_->seek(startFrame_)) {
                streamEnded_ = true;
                return false;
            }
            --passesLeft_;
            wrapPending_ = false;
            framesThisPass_ = 0;
            decodeFrame_ = startFrame_;
        }
        // Buffers leave the queue in the order they entered, so while qCount_ is below kQueue this
        // slot is no longer queued and may be overwritten.
        int16_t* dst = streamPcm_.data() + nextSlot_ * chunkFrames_ * ch;
        int64_t got = 0;
        while (got < chunkFrames_) {
            long n = decoder_->read(dst + got * ch, static_cast<long>(chunkFrames_ - got));
            // An error counts as the end of the pass: frames already in this chunk still play, and
            // remaining loops can go on from the start frame.
            if (n <= 0) {
                if (n < 0)
                    rt::writeLogLine(stderr, "SoundChannel: stream ends early: " + decoder_->error());
                wrapPending_ = true;
                break;
            }
            got += n;
        }
        // Nothing was decoded, so wrapPending_ is set and the next round either wraps or ends the
        // stream.
        if (got == 0) continue;
        ALuint buffer = streamBuffers_[nextSlot_];
        alBufferData(buffer, formatOf(ch), dst, static_cast<ALsizei>(got * ch * sizeof(int16_t)),
                     data_->rate);
        pushLocked({buffer, decodeFrame_, got, dst});
        decodeFrame_ += got;
        framesThisPass_ += got;
        nextSlot_ = (nextSlot_ + 1) % kQueue;
        return true;
    }
}

// The caller makes sure the ring has room, or the oldest entry would be overwritten. With qHead_ 3
// and qCount_ 2 the entry goes to index 5 % 4 = 1.
void SoundChannel::pushLocked(const Queued& q) {
    ALuint b = q.buffer;
    alSourceQueueBuffers(source_, 1, &b);
    queue_[(qHead_ + qCount_) % kQueue] = q;
    ++qCount_;
    lastQueuedEnd_ = q.srcStart + q.frames;
}

bool SoundChannel::queueNextLocked() {
    return kind_ == Kind::Stream ? queueStreamLocked() : queueStaticLocked();
}

void SoundChannel::beginClock() {
    kind_ = Kind::Clock;
    clockStartMs_ = Clock::now();
}

double SoundChannel::clockElapsedFrames() const {
    // A clock set back (a test installing its own) holds the play head at the start.
    return std::max(0.0, Clock::now() - clockStartMs_) * data_->rate / 1000.0;
}

// passesLeft_ is not counted down in clock mode, so it still holds all repeats: a pass of 22050
// frames with 2 loops ends after 66150 frames.
bool SoundChannel::clockPassedEnd(double elapsedFrames) const {
    double pass = static_cast<double>(endFrame_ - startFrame_);
    return pass <= 0.0 || elapsedFrames >= pass * (static_cast<double>(passesLeft_) + 1.0);
}

int64_t SoundChannel::clockPlayhead() const {
    double elapsed = clockElapsedFrames();
    if (clockPassedEnd(elapsed)) return std::max<int64_t>(endFrame_, 0);
    double pass = static_cast<double>(endFrame_ - startFrame_);
    // With a start and a pass of 22050 frames each, 50000 elapsed frames are 5900 into the third
    // pass, which is frame 27950.
    return startFrame_ + static_cast<int64_t>(std::fmod(elapsed, pass));
}

void SoundChannel::unqueueProcessedLocked() {
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0 && qCount_ > 0; --processed) {
        ALuint b = 0;
        alSourceUnqueueBuffers(source_, 1, &b);
        // AL_SAMPLE_OFFSET counts from the first buffer still queued, so adding the removed length
        // here keeps playedBase_ plus offset continuous.
        playedBase_ += queue_[qHead_].frames;
        lastUnqueued_ = queue_[qHead_];
        qHead_ = (qHead_ + 1) % kQueue;
        --qCount_;
    }
}

void SoundChannel::serviceLocked() {
    if (finished_ || stopped_ || released_) return;
    if (kind_ == Kind::Clock) {
        if (clockPassedEnd(clockElapsedFrames())) {
            finalFrame_ = endFrame_ >= 0 ? endFrame_ : startFrame_;
            finishLocked();
        }
        return;
    }
    // The state first: once it reads stopped, every queued buffer has been played.
    ALint state = AL_PLAYING;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    unqueueProcessedLocked();
    // Refilling comes before the end test, so an empty queue below means that no data is left, not
    // just that the source ran dry.
    while (qCount_ < kQueue && queueNextLocked()) {
    }
    if (state == AL_PLAYING) return;
    if (qCount_ > 0) {
        alSourcePlay(source_);  // ran dry before a refill: go on where the data resumes
    } else {
        finalFrame_ = lastQueuedEnd_;
        finishLocked();
    }
}

// Set finalFrame_ before calling this, since playheadLocked() returns it from here on.
void SoundChannel::finishLocked() {
    finished_ = true;
    releaseLocked();
}

// Finishing, stopping and destruction can each get here, so released_ makes later calls do
// nothing. The whole-sound buffer belongs to SoundData and is left alone.
void SoundChannel::releaseLocked() {
    if (released_) return;
    released_ = true;
    if (device_->hasOpenAL()) {
        if (source_) {
            // OpenAL refuses to delete a buffer still attached to a source, so the source is
            // stopped, emptied and deleted before the buffers.
            alSourceStop(source_);
            alSourcei(source_, AL_BUFFER, 0);
            ALuint s = source_;
            alDeleteSources(1, &s);
        }
        if (streamBuffers_[0]) alDeleteBuffers(kQueue, streamBuffers_.data());
        if (tailBuffer_) {
            ALuint t = tailBuffer_;
            alDeleteBuffers(1, &t);
        }
    }
    source_ = 0;
    streamBuffers_.fill(0);
    tailBuffer_ = 0;
    qCount_ = 0;
    decoder_.reset();
}

int64_t SoundChannel::playheadLocked() const {
    if (finished_ || stopped_ || released_) return finalFrame_;
    if (kind_ == Kind::Clock) return clockPlayhead();
    device_->renderToNowLocked();
    ALint offset = 0, state = AL_PLAYING;
    alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    // A stopped source reports offset 0, which would throw the play head back.
    if (state == AL_STOPPED) return lastQueuedEnd_;
    int64_t queued = 0;
    for (int i = 0; i < qCount_; ++i) queued += queue_[(qHead_ + i) % kQueue].frames;
    // Smoothing runs on the count of frames since the playback began, which does not jump back at
    // a loop; the result is then made relative to the queue's head.
    int64_t played = smoothLocked(playedBase_ + offset, playedBase_ + queued) - playedBase_;
    // A negative value lies in the buffer just removed: with 4096 frames there, -96 gives its
    // srcStart + 4000.
    if (played < 0 && lastUnqueued_.frames > 0)
        return lastUnqueued_.srcStart + std::max<int64_t>(0, lastUnqueued_.frames + played);
    played = std::max<int64_t>(played, 0);
    // For entries of 5000 frames from 0 and 4000 frames from 1000, a played count of 5200 falls
    // 200 into the second, at frame 1200.
    int64_t cum = 0;
    for (int i = 0; i < qCount_; ++i) {
        const Queued& q = queue_[(qHead_ + i) % kQueue];
        if (played < cum + q.frames) return q.srcStart + (played - cum);
        cum += q.frames;
    }
    return lastQueuedEnd_;
}

int64_t SoundChannel::smoothLocked(int64_t raw, int64_t queuedEnd) const {
    if (device_->mode() != AudioDevice::Mode::Output) return raw;  // loopback is mixed to now
    return smoother_.next(raw, queuedEnd, Clock::now(), data_->rate, device_->periodMs());
}

double SoundChannel::get_position() const {
    std::lock_guard lock(device_->mutex());
    // Without a sound card the mix runs on the feeder thread's ticks; mixing up to now first keeps
    // the play head on the clock even when that thread is starved (a song syncs to this value).
    device_->renderToNowLocked();
    return static_cast<double>(playheadLocked()) * 1000.0 / data_->rate;
}

bool SoundChannel::isPlaying() const {
    std::lock_guard lock(device_->mutex());
    return !stopped_ && !finished_;
}

void SoundChannel::stop() {
    std::shared_ptr<SoundChannel> self = weak_from_this().lock();  // the device may hold the last owner
    std::lock_guard lock(device_->mutex());
    if (stopped_) return;
    // Read while the source still exists; once stopped_ is set, playheadLocked() would only return
    // the old finalFrame_.
    finalFrame_ = playheadLocked();
    stopped_ = true;
    releaseLocked();
    device_->removeChannelLocked(this);
}

void SoundChannel::set_soundTransform(const SoundTransform& transform) {
    std::lock_guard lock(device_->mutex());
    transform_ = transform;
    applyTransformLocked();
}

void SoundChannel::applyTransformLocked() {
    if (!source_ || !device_->hasOpenAL()) return;
    alSourcef(source_, AL_GAIN, static_cast<float>(transform_.clampedVolume()));
    double p = transform_.clampedPan();
    if (data_->channels == 1) {
        // The point lies on a half circle of radius 1 ahead of the listener, so the distance stays
        // the same: pan 0.6 gives (0.6, 0, -0.8).
        alSource3f(source_, AL_POSITION, static_cast<float>(p), 0.0f,
                   static_cast<float>(-std::sqrt(1.0 - p * p)));
    } else {
        // Both channel directions swing towards the side the sound is panned to.
        float angles[2];
        // In degrees, pan 0 gives 30 and -30, pan 1 turns both channels to -90 (right) and pan -1
        // turns both to 90 (left). The channel on the far side swings 120 degrees, the near one
        // 60.
        if (p >= 0.0) {
            angles[0] = static_cast<float>(std::numbers::pi / 6 - p * 2 * std::numbers::pi / 3);
            angles[1] = static_cast<float>(-std::numbers::pi / 6 - p * std::numbers::pi / 3);
        } else {
            angles[0] = static_cast<float>(std::numbers::pi / 6 - p * std::numbers::pi / 3);
            angles[1] = static_cast<float>(-std::numbers::pi / 6 - p * 2 * std::numbers::pi / 3);
        }
        alGetError();
        alSourcefv(source_, AL_STEREO_ANGLES, angles);
        alGetError();  // without the extension the pan of stereo sounds is not audible
    }
}

void SoundChannel::peaksLocked(double& left, double& right) const {
    left = right = 0.0;
    if (finished_ || stopped_ || released_) return;
    const SoundData& d = *data_;
    int64_t frame = playheadLocked();
    const int16_t* pcm = nullptr;
    int64_t available = 0;
    // A sound decoded whole is read at the play head directly. A streamed one has only its queued
    // chunks, so the frame is looked up there; with no match, as in clock mode where nothing is
    // queued, both peaks stay 0.
    if (!d.pcm.empty()) {
        if (frame >= 0 && frame < d.frames) {
            pcm = d.pcm.data() + frame * d.channels;
            available = d.frames - frame;
        }
    } else {
        for (int i = 0; i < qCount_; ++i) {
            const Queued& q = queue_[(qHead_ + i) % kQueue];
            if (frame >= q.srcStart && frame < q.srcStart + q.frames) {
                pcm = q.pcm + (frame - q.srcStart) * d.channels;
                available = q.srcStart + q.frames - frame;
                break;
            }
        }
    }
    if (!pcm) return;
    int64_t n = std::min(available, kPeakWindow);
    int maxL = 0, maxR = 0;
    for (int64_t i = 0; i < n; ++i) {
        int l = std::abs(static_cast<int>(pcm[i * d.channels]));
        int r = d.channels == 1 ? l : std::abs(static_cast<int>(pcm[i * d.channels + 1]));
        maxL = std::max(maxL, l);
        maxR = std::max(maxR, r);
    }
    // A sample of -32768 gives slightly more than 1, so the ratio is capped before the gain is
    // applied.
    left = std::min(1.0, maxL / 32767.0) * transform_.leftGain();
    right = std::min(1.0, maxR / 32767.0) * transform_.rightGain();
}

// Each side is scanned at the play head of its own call, so a left and a right peak read in turn
// may come from different frames.
double SoundChannel::get_leftPeak() const {
    std::lock_guard lock(device_->mutex());
    double l, r;
    peaksLocked(l, r);
    return l;
}

double SoundChannel::get_rightPeak() const {
    std::lock_guard lock(device_->mutex());
    double l, r;
    peaksLocked(l, r);
    return r;
}

}  // namespace platform
