/*
 * Decodes a video with libvlc into memory and shows it as a bitmap on the stage. Two sides meet
 * here: libvlc's threads write frames and raise flags in VlcNativePlayer, while the stage's frame
 * event runs vLoop, which starts a pending video, turns flags into callbacks and copies the newest
 * frame. The frame buffers and their counters are shared under frameMutex, and the decoder waits a
 * limited time for each copy. The bitmap must be on a stage before play, as the native player is
 * created there.
 */
#include "source/cutscenes/vlc/VlcBitmap.h"

#include "platform/app/Timer.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Stage.h"
#include "platform/events/Event.h"
#include "platform/media/AudioDevice.h"
#include "runtime/Trace.h"

#include <vlc/vlc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

// Read when a native player is constructed, so a change has no effect on a bitmap that is already
// on the stage.
std::vector<std::string> VlcBitmap::instanceArgs;
// When set, this decides whether media are opened with sound; when empty, play asks the audio
// device for its mode.
std::optional<bool> VlcBitmap::audioOutput;
// The longest time, in milliseconds, that lockFrame holds the decoder back for a copy. It is read
// on the decoder's thread without a lock.
double VlcBitmap::frameWaitMs = 250;
// Both hooks are called on libvlc's threads, not on the game's, so they must not touch display
// objects directly.
std::function<void()> VlcNativePlayer::onFlagRaised;
std::function<void()> VlcNativePlayer::onFrameWritten;

namespace {

// Largest frame side accepted from the decoder, as the bitmaps allow.
constexpr unsigned kVlcMaxSide = 16384;

// attachEvents and detachEvents walk this same list, so each event that is attached is also
// detached with the same callback and data.
const libvlc_event_type_t kVlcPlayerEvents[] = {
    libvlc_MediaPlayerPlaying,          libvlc_MediaPlayerSnapshotTaken, libvlc_MediaPlayerTimeChanged,
    libvlc_MediaPlayerPaused,           libvlc_MediaPlayerStopped,       libvlc_MediaPlayerEndReached,
    libvlc_MediaPlayerPositionChanged,  libvlc_MediaPlayerLengthChanged, libvlc_MediaPlayerEncounteredError,
    libvlc_MediaPlayerPausableChanged,  libvlc_MediaPlayerSeekableChanged,
};

// A raised flag is handled once: 1 becomes -1.
bool vlcTakeFlag(std::atomic<int32_t>& flag) {
    int32_t raised = 1;
    // One atomic step, because libvlc's thread may raise the flag again at the same moment. An
    // event that comes twice between two polls is reported once.
    return flag.compare_exchange_strong(raised, -1);
}

void vlcRun(const VlcBitmap::Callback& callback) {
    // A copy: the callback may clear the bitmap's own (dispose does).
    if (VlcBitmap::Callback run = callback) run();
}

bool vlcHasScheme(const std::string& location) {
    const size_t colon = location.find("://");
    return colon != std::string::npos && colon > 0 &&
           std::all_of(location.begin(), location.begin() + long(colon), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

}  // namespace

// ---- native player ----

VlcNativePlayer::VlcNativePlayer() {
    // libvlc's Lua plugins link a Lua of their own whose symbols clash with the game's LuaJIT
    // in one process (a crash on opening any media), and nothing here needs them. A late frame
    // is shown late rather than not at all, as on a busy machine the decoder is often late; that
    // is set on the instance because the video output belongs to the player, which a media
    // option never reaches.
    std::vector<const char*> argv{"--no-lua", "--no-drop-late-frames", "--no-skip-frames"};
    for (const std::string& a : VlcBitmap::instanceArgs) argv.push_back(a.c_str());
    // May give null when libvlc cannot start; setPath then returns false, and play turns that into
    // the error flag.
    instance = libvlc_new(int(argv.size()), argv.empty() ? nullptr : argv.data());
}

VlcNativePlayer::~VlcNativePlayer() { release(); }

// Reads repeat, so play must hand that value over first. On failure, whatever was already created
// stays in the members for release to free.
bool VlcNativePlayer::setPath(const std::string& location, bool withSound) {
    rt::writeLogLine(stdout, "settin' path: " + location);
    if (!instance) return false;
    // Local files open by path, so no part of the name is read as URI syntax.
    media = vlcHasScheme(location) ? libvlc_media_new_location(instance, location.c_str())
                                   : libvlc_media_new_path(instance, location.c_str());
    if (!media) return false;
    for (const char* option : {":hwdec=vaapi", ":ffmpeg-hw", ":avcodec-hw=dxva2.lo", ":avcodec-hw=any",
                               ":avcodec-hw=dxva2", "--avcodec-hw=dxva2", ":avcodec-hw=vaapi"})
        libvlc_media_add_option(media, option);
    libvlc_media_add_option(media, ("input-repeat=" + std::to_string(repeat)).c_str());
    if (!withSound) libvlc_media_add_option(media, ":no-audio");
    player = libvlc_media_player_new_from_media(media);
    return player != nullptr;
}

void VlcNativePlayer::attachEvents() {
    if (!player || attached_) return;
    eventManager = libvlc_media_player_event_manager(player);
    if (!eventManager) return;
    for (libvlc_event_type_t type : kVlcPlayerEvents) libvlc_event_attach(eventManager, type, &VlcNativePlayer::onEvent, this);
    attached_ = true;
}

void VlcNativePlayer::detachEvents() {
    if (!attached_ || !eventManager) return;
    for (libvlc_event_type_t type : kVlcPlayerEvents) libvlc_event_detach(eventManager, type, &VlcNativePlayer::onEvent, this);
    attached_ = false;
}

// Takes a percentage. libvlc itself would amplify above 100, so the clamp keeps the video at its
// normal level at most.
void VlcNativePlayer::setVolume(float volume) {
    volume = std::clamp(volume, 0.0f, 100.0f);
    if (player) libvlc_audio_set_volume(player, int(volume));
}

// closing is changed under the mutex: otherwise lockFrame could test it, miss the notification and
// sleep through its whole wait.
void VlcNativePlayer::wakeDecoder(bool closing) {
    {
        std::lock_guard<std::mutex> lock(frames.frameMutex);
        frames.closing = closing;
    }
    frames.frameCopied.notify_all();
}

int64_t VlcNativePlayer::getTime() const { return player ? libvlc_media_player_get_time(player) : 0; }

// Can be called repeatedly, since the handles are nulled. The order matters: the decoder is woken
// first so that stopping does not wait on a blocked lockFrame, events are detached while the
// player still exists, and the buffers are freed last, once no callback can write to them.
void VlcNativePlayer::release() {
    wakeDecoder(true);
    if (player) libvlc_media_player_stop(player);  // the frame callbacks have ended when it returns
    detachEvents();
    eventManager = nullptr;
    if (player) libvlc_media_player_release(player);
    if (media) libvlc_media_release(media);
    if (instance) libvlc_release(instance);
    player = nullptr;
    media = nullptr;
    instance = nullptr;
    std::lock_guard<std::mutex> lock(frames.frameMutex);
    frames.frameBufferA = {};
    frames.frameBufferB = {};
    frames.width = frames.height = frames.pitch = 0;
    frames.hasFrame = false;
}

// Runs on a libvlc thread, where calling back into the player could deadlock. It therefore just
// records what happened, and checkFlags acts on it on the game's side.
void VlcNativePlayer::onEvent(const libvlc_event_t* event, void* data) {
    auto* self = static_cast<VlcNativePlayer*>(data);
    if (!self || !event) return;
    switch (event->type) {
    case libvlc_MediaPlayerOpening: self->flagOpening = 1; break;
    case libvlc_MediaPlayerBuffering: self->flagBuffering = 1; break;
    case libvlc_MediaPlayerPlaying: self->flagPlaying = 1; break;
    case libvlc_MediaPlayerPaused: self->flagPaused = 1; break;
    case libvlc_MediaPlayerStopped: self->flagStopped = 1; break;
    case libvlc_MediaPlayerForward: self->flagForward = 1; break;
    case libvlc_MediaPlayerBackward: self->flagBackward = 1; break;
    case libvlc_MediaPlayerEndReached: self->flagEndReached = 1; break;
    case libvlc_MediaPlayerEncounteredError: self->flagError = 1; break;
    case libvlc_MediaPlayerTimeChanged: self->lastTime = int32_t(event->u.media_player_time_changed.new_time); break;
    case libvlc_MediaPlayerSeekableChanged: self->flagSeekableChanged = 1; break;
    default: return;
    }
    if (onFlagRaised) onFlagRaised();
}

// Called by libvlc when it knows the frame size. It asks for RV32, four bytes a pixel, so a
// 1920-pixel row has a pitch of 7680 bytes. Returning 0 refuses the format.
unsigned VlcNativePlayer::formatSetup(void** opaque, char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
                                      unsigned* lines) {
    auto* frames = static_cast<VlcFrameState*>(*opaque);
    if (!frames || *width == 0 || *height == 0 || *width > kVlcMaxSide || *height > kVlcMaxSide) return 0;
    std::memcpy(chroma, "RV32", 4);
    pitches[0] = *width * 4;
    lines[0] = *height;
    std::lock_guard<std::mutex> lock(frames->frameMutex);
    const size_t bytes = size_t(pitches[0]) * *height;
    // Cleared, so nothing uninitialised is ever shown.
    frames->frameBufferA.assign(bytes, 0);
    frames->frameBufferB.assign(bytes, 0);
    frames->width = *width;
    frames->height = *height;
    frames->pitch = pitches[0];
    frames->bufferToggle = false;
    frames->hasFrame = false;
    // Frames of the former format count as copied, so the first lockFrame on the new buffers does
    // not wait for them.
    frames->copied = frames->written;
    return 1;
}

// Nothing to free here: the buffers belong to the frame state and are emptied by release.
void VlcNativePlayer::formatCleanup(void*) {}

// Hands out the two buffers in turn and returns with frameMutex still locked, so render cannot
// read while a frame is being written. Each call must be followed by unlockFrame on the same
// thread, as a std::mutex is unlocked by the thread that locked it.
void* VlcNativePlayer::lockFrame(void* opaque, void** planes) {
    auto* frames = static_cast<VlcFrameState*>(opaque);
    std::unique_lock<std::mutex> lock(frames->frameMutex);
    // Held until the copy took the last frame, or the wait ran out (a stalled game).
    frames->frameCopied.wait_for(lock, std::chrono::duration<double, std::milli>(VlcBitmap::frameWaitMs),
                                 [frames] { return frames->closing || frames->copied >= frames->written; });
    lock.release();  // unlockFrame unlocks
    planes[0] = frames->bufferToggle ? frames->frameBufferA.data() : frames->frameBufferB.data();
    // After the flip the toggle points render at the buffer just handed out: with false, B is
    // written, the toggle becomes true, and render reads B.
    frames->bufferToggle = !frames->bufferToggle;
    return nullptr;
}

void VlcNativePlayer::unlockFrame(void* opaque, void*, void* const*) {
    auto* frames = static_cast<VlcFrameState*>(opaque);
    frames->hasFrame = true;
    ++frames->written;
    frames->frameMutex.unlock();
    if (onFrameWritten) onFrameWritten();
}

// Empty because render finds new frames by comparing the written and copied counters.
void VlcNativePlayer::displayFrame(void*, void*) {}

// ---- bitmap ----

VlcBitmap::VlcBitmap() : platform::Bitmap(nullptr, platform::PixelSnapping::AUTO, true) { init(); }

// The listeners capture a bare this, so they have to be gone before the object is.
VlcBitmap::~VlcBitmap() {
    stopListening();
    removeEventListener(platform::Event::ADDED_TO_STAGE, addedListener_);
    if (libvlc) libvlc->release();
}

void VlcBitmap::init() {
    addedListener_ = platform::EventListener([this](platform::Event&) { onAddedToStage(); });
    addEventListener(platform::Event::ADDED_TO_STAGE, addedListener_);
}

// Handles the first time on a stage and then removes its own listener. Creating the player here
// means that a bitmap never shown starts no libvlc instance.
void VlcBitmap::onAddedToStage() {
    removeEventListener(platform::Event::ADDED_TO_STAGE, addedListener_);
    if (!libvlc) libvlc = std::make_unique<VlcNativePlayer>();
    platform::Stage* st = stage();
    if (!st || listenedStage_) return;
    listenedStage_ = st;
    resizeListener_ = platform::EventListener([this](platform::Event&) { onResize(); });
    frameListener_ = platform::EventListener([this](platform::Event&) { vLoop(); });
    st->addEventListener(platform::Event::RESIZE, resizeListener_);
    st->addEventListener(platform::Event::ENTER_FRAME, frameListener_);
}

// Uses the remembered stage, so the listeners come off even when the bitmap has already left the
// display list.
void VlcBitmap::stopListening() {
    if (!listenedStage_) return;
    listenedStage_->removeEventListener(platform::Event::RESIZE, resizeListener_);
    listenedStage_->removeEventListener(platform::Event::ENTER_FRAME, frameListener_);
    listenedStage_ = nullptr;
}

// Fills the stage's height at 16:9, whatever the video's own shape: a height of 720 gives a width
// of about 1280.
void VlcBitmap::onResize() {
    const platform::Stage* st = listenedStage_ ? listenedStage_ : stage();
    if (!st) return;
    setHeight(st->stageHeight());
    setWidth(st->stageHeight() * 1.7777777777777777);
}

// With a source, opens the one media this bitmap can have; without one, plays the existing player
// again. A failure to open is not reported from here but through the error flag at the next poll,
// so onPlay still runs first.
void VlcBitmap::play(const std::optional<std::string>& source) {
    if (!libvlc || isDisposed) return;
    libvlc->repeat = repeat;
    if (source) {
        if (libvlc->player) {
            RT_TRACE("A video bitmap plays one video; this one already has a media");
            return;
        }
        playTime = platform::Clock::now();
        const bool withSound = audioOutput ? *audioOutput : platform::AudioDevice::shared()->mode() == platform::AudioDevice::Mode::Output;
        if (!libvlc->setPath(*source, withSound)) {
            // Reported like a file libvlc could not open.
            libvlc->flagError = 1;
        } else if (inWindow) {
            libvlc->attachEvents();
            libvlc_media_player_play(libvlc->player);
            libvlc_set_fullscreen(libvlc->player, fullscreen);
        } else {
            // The memory callbacks must be set before playback starts, or libvlc would open a
            // window of its own.
            libvlc_video_set_format_callbacks(libvlc->player, &VlcNativePlayer::formatSetup, &VlcNativePlayer::formatCleanup);
            libvlc_video_set_callbacks(libvlc->player, &VlcNativePlayer::lockFrame, &VlcNativePlayer::unlockFrame,
                                       &VlcNativePlayer::displayFrame, &libvlc->frames);
            libvlc->attachEvents();
            // The real start is left to the next vLoop, so a pause before then can still hold it
            // back.
            startPending_ = true;
        }
    } else if (libvlc->player) {
        // An earlier stop left closing set, and with it lockFrame would no longer wait for the
        // copies.
        libvlc->wakeDecoder(false);
        libvlc_media_player_play(libvlc->player);
    }
    vlcRun(onPlay);
}

void VlcBitmap::pause() {
    if (isDisposed) return;
    isPlaying = false;
    // Paused before it started: it starts on the resume.
    if (startPending_) startPending_ = false, resumeStarts_ = true;
    if (libvlc && libvlc->player) libvlc_media_player_set_pause(libvlc->player, 1);
    vlcRun(onPause);
}

void VlcBitmap::resume() {
    if (isDisposed) return;
    // A video that has not started or has ended stays as it is.
    if (initComplete && !ended_) isPlaying = true;
    if (resumeStarts_) resumeStarts_ = false, startPending_ = true;
    if (libvlc && libvlc->player) libvlc_media_player_set_pause(libvlc->player, 0);
    vlcRun(onResume);
}

// The decoder is released first: libvlc's stop waits for its video thread, which may be sleeping
// in lockFrame for a copy that this thread cannot make meanwhile.
void VlcBitmap::stop() {
    isPlaying = false;
    startPending_ = resumeStarts_ = false;
    if (libvlc) libvlc->wakeDecoder(true);
    if (libvlc && libvlc->player) libvlc_media_player_stop(libvlc->player);
    vlcRun(onStop);
}

// position is a fraction of the whole video, so 0.5 jumps to the middle.
void VlcBitmap::seek(double position) {
    if (libvlc && libvlc->player) libvlc_media_player_set_position(libvlc->player, float(position));
    vlcRun(onSeek);
}

// Gives the rate of the first video track that has one, for example 30000 / 1001 = 29.97, or 0
// when there is none. Tracks with a zero denominator are skipped to avoid the division.
double VlcBitmap::getFPS() const {
    if (!initComplete || !libvlc || !libvlc->media) return 0;
    // The frame rate of the media's video track (the player's own query is deprecated).
    libvlc_media_track_t** tracks = nullptr;
    const unsigned count = libvlc_media_tracks_get(libvlc->media, &tracks);
    double fps = 0;
    for (unsigned i = 0; i < count && fps == 0; ++i)
        if (tracks[i]->i_type == libvlc_track_video && tracks[i]->video && tracks[i]->video->i_frame_rate_den)
            fps = double(tracks[i]->video->i_frame_rate_num) / tracks[i]->video->i_frame_rate_den;
    if (tracks) libvlc_media_tracks_release(tracks, count);
    return fps;
}

int32_t VlcBitmap::getTime() const { return initComplete && libvlc ? int32_t(libvlc->getTime()) : 0; }

// On libvlc's scale, where 100 is full volume, while set_volume takes 1 as full.
double VlcBitmap::getVolume() const {
    return initComplete && libvlc && libvlc->player ? libvlc_audio_get_volume(libvlc->player) : 0;
}

void VlcBitmap::setVolume(double v) {
    if (initComplete && libvlc) libvlc->setVolume(float(v * 100));
}

// Before the video is ready setVolume does nothing, but the value is kept and videoInitComplete
// applies it.
double VlcBitmap::set_volume(double v) {
    setVolume(v);
    volume = v;
    return v;
}

// The requested size is remembered, so that fitBitmapToFrames can apply it again when the picture
// data is replaced.
void VlcBitmap::setWidth(double value) {
    _width = value;
    platform::Bitmap::setWidth(value);
}

void VlcBitmap::setHeight(double value) {
    _height = value;
    platform::Bitmap::setHeight(value);
}

void VlcBitmap::vLoop() {
    // A callback may drop the last other reference to this bitmap.
    const auto keep = weak_from_this().lock();
    if (startPending_ && !isDisposed && libvlc && libvlc->player) {
        startPending_ = false;
        libvlc_media_player_play(libvlc->player);
        // Silent until the Playing event is handled, when videoInitComplete sets the stored
        // volume.
        libvlc_audio_set_volume(libvlc->player, 0);
    }
    // Flags come before drawing: the poll that sees Playing sets isPlaying, which lets render draw
    // in the same pass.
    checkFlags();
    render();
}

// Turns raised flags into state changes and callbacks on the game's thread. A callback may dispose
// the bitmap, but the native player object remains, so p stays valid and the isDisposed checks are
// enough to stop.
void VlcBitmap::checkFlags() {
    if (isDisposed || !libvlc) return;
    VlcNativePlayer& p = *libvlc;
    // Only the first Playing event initialises the video; later ones are taken and have no effect.
    if (vlcTakeFlag(p.flagPlaying) && !initComplete) {
        isPlaying = true;
        initComplete = true;
        videoInitComplete();
    }
    if (vlcTakeFlag(p.flagPaused)) {
        isPlaying = false;
        vlcRun(onPause);
    }
    // The end (libvlc stops as it ends) waits for the last frame written before it: on a busy
    // machine they arrive in one poll, and the finish would take the bitmap away before that
    // frame was ever drawn.
    const bool frameWaiting = frameUnshown();
    if (!frameWaiting && vlcTakeFlag(p.flagStopped)) {
        isPlaying = false;
        vlcRun(onStop);
    }
    if (!frameWaiting && vlcTakeFlag(p.flagEndReached)) {
        isPlaying = false;
        ended_ = true;
        vlcRun(onComplete);
    }
    // A callback may have disposed the bitmap; nothing more is reported then.
    if (isDisposed) return;
    time = p.lastTime;
    vlcRun(onProgress);
    if (vlcTakeFlag(p.flagError)) statusOnError();
    if (isDisposed) return;
    if (vlcTakeFlag(p.flagSeekableChanged)) vlcRun(onSeek);
    if (vlcTakeFlag(p.flagOpening)) vlcRun(onOpening);
    if (vlcTakeFlag(p.flagBuffering)) {
        RT_TRACE("buffering");
        vlcRun(onBuffer);
    }
    vlcTakeFlag(p.flagForward);
    vlcTakeFlag(p.flagBackward);
}

// False when not playing, because render copies nothing then and the end would be waiting for a
// frame that is not going to be drawn.
bool VlcBitmap::frameUnshown() const {
    if (!isPlaying || !libvlc) return false;
    std::lock_guard<std::mutex> lock(libvlc->frames.frameMutex);
    return libvlc->frames.hasFrame && libvlc->frames.written != libvlc->frames.copied;
}

void VlcBitmap::statusOnError() {
    RT_TRACE("VLC ERROR - File not found?");
    vlcRun(onError);
}

// The bitmap is fitted and the volume set before onVideoReady runs, so its handler finds the final
// dimensions.
void VlcBitmap::videoInitComplete() {
    if (libvlc && libvlc->player) {
        duration = double(libvlc->media ? libvlc_media_get_duration(libvlc->media) : 0);
        length = double(libvlc_media_player_get_length(libvlc->player));
    }
    fitBitmapToFrames();
    if (libvlc) libvlc->setVolume(float(volume * 100));
    initComplete = true;
    vlcRun(onVideoReady);
}

// Takes the smaller of buffer and picture size: buffers of 1920x1088 with a picture of 1920x1080
// give a bitmap of 1920x1080. It locks frameMutex itself, so callers must not hold it.
void VlcBitmap::fitBitmapToFrames() {
    unsigned w = 0, h = 0;
    if (libvlc) {
        std::lock_guard<std::mutex> lock(libvlc->frames.frameMutex);
        w = libvlc->frames.width;
        h = libvlc->frames.height;
    }
    // The agreed buffers may hold coded rows beyond the picture: the player's picture size,
    // when it knows one, crops them; before any agreement it stands in.
    if (libvlc && libvlc->player) {
        unsigned pw = 0, ph = 0;
        if (libvlc_video_get_size(libvlc->player, 0, &pw, &ph) == 0 && pw > 0 && ph > 0) {
            pictureKnown_ = true;
            w = w ? std::min(w, pw) : pw;
            h = h ? std::min(h, ph) : ph;
        }
    }
    // With the size unchanged the bitmap is kept, since replacing it would blank the picture on
    // show.
    if (bitmapData() && int32_t(w) == videoWidth && int32_t(h) == videoHeight) return;
    videoWidth = int32_t(w);
    videoHeight = int32_t(h);
    if (bitmapData()) bitmapData()->dispose();
    setBitmapData(videoWidth > 0 && videoHeight > 0 ? platform::BitmapData::create(videoWidth, videoHeight, true, 0)
                                                    : nullptr);
    frameRect = platform::Rectangle{0, 0, double(videoWidth), double(videoHeight)};
    setSmoothing(true);
    frameSize = videoWidth * videoHeight * 4;
    setWidth(_width.value_or(videoWidth));
    setHeight(_height.value_or(videoHeight));
}

// Turns B, G, R, X bytes into ARGB words: 10 20 30 00 in hex becomes 0xFF302010. Alpha is forced
// to opaque because the fourth byte carries none. Source rows advance by pitch and target rows by
// targetWidth, so a smaller target crops the right and bottom edges.
void VlcBitmap::convertFrame(const uint8_t* bgrx, unsigned width, unsigned height, unsigned pitch, uint32_t* argb,
                             int targetWidth, int targetHeight) {
    const unsigned rows = std::min(height, unsigned(std::max(targetHeight, 0)));
    const unsigned cols = std::min(width, unsigned(std::max(targetWidth, 0)));
    for (unsigned y = 0; y < rows; ++y) {
        const uint8_t* src = bgrx + size_t(y) * pitch;
        uint32_t* dst = argb + size_t(y) * size_t(targetWidth);
        for (unsigned x = 0; x < cols; ++x, src += 4)
            dst[x] = 0xFF000000u | uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | uint32_t(src[0]);
    }
}

void VlcBitmap::render() {
    const int32_t now = platform::getTimer();
    // Draws at most once in more than 28 ms: with ticks 16 ms apart, every second tick draws.
    if (now - oldTime <= 28) return;
    oldTime = now;
    if (isDisposed || !libvlc) return;
    if (!isPlaying) {
        // Paused or ended: the decoder's repeats of the still picture are not held up.
        if (initComplete) {
            std::lock_guard<std::mutex> lock(libvlc->frames.frameMutex);
            // Skipped before initialisation, so that a frame written ahead of the Playing event
            // stays uncopied and can still be shown.
            libvlc->frames.copied = libvlc->frames.written;
        }
        libvlc->frames.frameCopied.notify_all();
        return;
    }

    bool sizeChanged = false;
    {
        std::lock_guard<std::mutex> lock(libvlc->frames.frameMutex);
        const VlcFrameState& f = libvlc->frames;
        sizeChanged = f.width != agreedWidth_ || f.height != agreedHeight_;
        agreedWidth_ = f.width;
        agreedHeight_ = f.height;
    }
    // Done between the two locked blocks, because fitBitmapToFrames takes the same non-recursive
    // mutex. It is repeated until libvlc knows the picture size, which may come later than the
    // buffers.
    if (sizeChanged || !pictureKnown_) fitBitmapToFrames();

    std::string failure;
    bool copiedNow = false;
    {
        std::lock_guard<std::mutex> lock(libvlc->frames.frameMutex);
        const VlcFrameState& f = libvlc->frames;
        // No frame has arrived in the current format yet, and the buffers hold just zeros.
        if (!f.hasFrame) return;
        const std::vector<uint8_t>& source = f.bufferToggle ? f.frameBufferB : f.frameBufferA;
        const std::shared_ptr<platform::BitmapData>& target = bitmapData();
        if (!target || !target->valid() || target->width() != videoWidth || target->height() != videoHeight ||
            unsigned(videoWidth) > f.width || unsigned(videoHeight) > f.height)
            failure = "the video's bitmap data is gone";
        else if (source.size() < size_t(f.pitch) * f.height || f.pitch < f.width * 4)
            failure = "the frame buffer is smaller than its format";
        else {
            if (f.written != f.copied) {
                convertFrame(source.data(), f.width, f.height, f.pitch, target->mutableData(), target->width(),
                             target->height());
                target->markChanged();
                if (firstFrameTime < 0) firstFrameTime = platform::Clock::now();
                ++framesShown;
                // Only the newest frame is drawn: with 7 written and 4 copied, one is shown and 2
                // are counted as skipped.
                framesSkipped += f.written - f.copied - 1;
                libvlc->frames.copied = f.written;
                copiedNow = true;
            }
        }
    }
    if (copiedNow) libvlc->frames.frameCopied.notify_all();
    // Reported after the lock is gone, as an error handler may stop or dispose the bitmap, and
    // both take frameMutex.
    if (!failure.empty()) failRender(failure);
}

void VlcBitmap::failRender(const std::string& why) {
    RT_TRACE("error: " + why);
    // Stops render from trying again, and reporting the same failure, on later frames.
    isPlaying = false;
    vlcRun(onError);
}

// Clearing the callbacks drops whatever they captured, which may be the owner that holds this
// bitmap. The native player object itself is kept, emptied, so code further up the call stack can
// still refer to it.
void VlcBitmap::dispose() {
    if (isDisposed) return;
    stopListening();
    onVideoReady = onComplete = onPause = onPlay = onResume = onSeek = onStop = onBuffer = onProgress = onError = {};
    isDisposed = true;
    isPlaying = false;
    if (libvlc) libvlc->release();
    if (bitmapData()) bitmapData()->dispose();
}
