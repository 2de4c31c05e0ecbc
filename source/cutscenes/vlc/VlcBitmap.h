#pragma once
// A display-list bitmap that plays one video through libvlc. libvlc decodes on its own threads
// into two frame buffers of the native player; once per display frame the bitmap turns the
// events the event thread left as flags into state changes and callbacks, then copies the
// latest frame (at most every 29 ms), converting the decoder's BGRX bytes to opaque ARGB.
//
// The bitmap is a platform display object, so it is not reached by name. Every libvlc object and
// listener it makes is released by dispose() (or at destruction).

#include "platform/display/Bitmap.h"
#include "platform/events/EventListener.h"
#include "platform/geom/Rectangle.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct libvlc_instance_t;
struct libvlc_media_t;
struct libvlc_media_player_t;
struct libvlc_event_manager_t;
struct libvlc_event_t;

// The frame buffers shared with libvlc's video thread, and the size agreed with the decoder.
struct VlcFrameState {
    std::vector<uint8_t> frameBufferA;
    std::vector<uint8_t> frameBufferB;
    std::mutex frameMutex;
    // false: the decoder's next frame goes to B and the copy reads A; true: the other way.
    bool bufferToggle = false;
    // Agreed in the format callback.
    unsigned width = 0;
    unsigned height = 0;
    unsigned pitch = 0;
    // A frame has been written since the buffers were made.
    bool hasFrame = false;
    // Frames written so far, and the last one the bitmap copied: the decoder waits (at most
    // VlcBitmap::frameWaitMs) until a written frame is copied, so none is overwritten unseen
    // while the game keeps up, and a game that stalls holds the picture instead of skipping it.
    uint64_t written = 0;
    uint64_t copied = 0;
    bool closing = false;
    std::condition_variable frameCopied;
};

// The libvlc side of one bitmap: instance, media, player and the flags the event thread raises
// (0 never raised, 1 raised and not handled, -1 handled).
class VlcNativePlayer {
public:
    VlcNativePlayer();
    ~VlcNativePlayer();
    VlcNativePlayer(const VlcNativePlayer&) = delete;
    VlcNativePlayer& operator=(const VlcNativePlayer&) = delete;

    // Opens a local file by path, or a location that starts with a URI scheme, with or without
    // its sound. False when libvlc could not make the media or the player.
    bool setPath(const std::string& location, bool withSound = true);
    void attachEvents();
    void detachEvents();
    void setVolume(float volume);
    int64_t getTime() const;
    // Lets a decoder waiting for a copy go on; while closing, it no longer waits.
    void wakeDecoder(bool closing);
    // Stops playback (the callbacks end with it), detaches the events and releases player,
    // media and instance.
    void release();

    static void onEvent(const libvlc_event_t* event, void* data);
    static unsigned formatSetup(void** opaque, char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
                                unsigned* lines);
    static void formatCleanup(void* opaque);
    static void* lockFrame(void* opaque, void** planes);
    static void unlockFrame(void* opaque, void* picture, void* const* planes);
    static void displayFrame(void* opaque, void* picture);

    std::atomic<int32_t> flagPlaying{0};
    std::atomic<int32_t> flagPaused{0};
    std::atomic<int32_t> flagStopped{0};
    std::atomic<int32_t> flagEndReached{0};
    std::atomic<int32_t> lastTime{0};
    std::atomic<int32_t> flagError{0};
    std::atomic<int32_t> flagSeekableChanged{0};
    std::atomic<int32_t> flagOpening{0};
    std::atomic<int32_t> flagBuffering{0};
    std::atomic<int32_t> flagForward{0};
    std::atomic<int32_t> flagBackward{0};
    // Called on libvlc's event thread after any player raised a flag (tests wait on it); set it
    // only while no player exists.
    static std::function<void()> onFlagRaised;
    // Called on libvlc's video thread after a frame was written; set it only while no player exists.
    static std::function<void()> onFrameWritten;

    VlcFrameState frames;
    libvlc_instance_t* instance = nullptr;
    libvlc_media_t* media = nullptr;
    libvlc_media_player_t* player = nullptr;
    libvlc_event_manager_t* eventManager = nullptr;
    int32_t repeat = 0;

private:
    bool attached_ = false;
};

class VlcBitmap : public platform::Bitmap {
public:
    using Callback = std::function<void()>;

    VlcBitmap();
    ~VlcBitmap() override;

    void init();
    void onAddedToStage();
    void onResize();

    // Starts playback of a location (see VlcNativePlayer::setPath); without one, restarts the
    // media already opened. A media that cannot be made reports through onError.
    void play(const std::optional<std::string>& source = std::nullopt);
    // Explicit, not toggles: pausing a paused video or resuming a playing one changes nothing.
    void pause();
    void resume();
    void stop();
    void seek(double position);
    double getFPS() const;
    int32_t getTime() const;
    double getVolume() const;
    void setVolume(double volume);
    double get_volume() const { return volume; }
    double set_volume(double value);

    double width() const override { return _width.value_or(0); }
    double height() const override { return _height.value_or(0); }
    void setWidth(double value) override;
    void setHeight(double value) override;

    void vLoop();
    void checkFlags();
    void videoInitComplete();
    // Copies the current frame; a failure ends the video through onError.
    void render();
    // Ends playback, detaches from the stage's events and releases every libvlc object.
    void dispose();

    int32_t videoWidth = 0;
    int32_t videoHeight = 0;
    int32_t repeat = 0;
    double duration = 0;
    double length = 0;
    bool inWindow = false;
    bool initComplete = false;
    bool fullscreen = false;
    double volume = 1.0;
    bool isDisposed = false;
    bool isPlaying = false;
    bool disposeOnStop = false;
    int32_t time = 0;

    Callback onVideoReady, onPlay, onStop, onPause, onResume, onSeek, onBuffer, onProgress, onOpening, onComplete,
        onError;

    std::unique_ptr<VlcNativePlayer> libvlc;
    int32_t frameSize = 0;
    std::optional<double> _width;
    std::optional<double> _height;
    int32_t oldTime = 0;
    platform::Rectangle frameRect;

    // Converts a BGRX frame into opaque ARGB pixels, copying the rows and columns both hold.
    static void convertFrame(const uint8_t* bgrx, unsigned width, unsigned height, unsigned pitch, uint32_t* argb,
                             int targetWidth, int targetHeight);

    // Extra libvlc start arguments (tests give "--aout=dummy").
    static std::vector<std::string> instanceArgs;
    // Whether the video's sound has a device to play on; unset asks the game's audio device.
    // Without one the media opens without sound and libvlc paces the frames alone.
    static std::optional<bool> audioOutput;
    // How long the decoder waits for the last frame to be copied before it writes the next (set
    // it only while no player exists).
    static double frameWaitMs;

    // Playback as the screen saw it: frames copied (each a new one from the decoder), frames
    // written over before any copy, and the program time of the play call and of the first copy.
    uint64_t framesShown = 0;
    uint64_t framesSkipped = 0;
    double playTime = -1;
    double firstFrameTime = -1;

private:
    void statusOnError();
    // Playing, with a frame written that no copy has taken yet.
    bool frameUnshown() const;
    // The copy failed: traced, playback stops and onError ends the video.
    void failRender(const std::string& why);
    // Rebuilds the (cleared) bitmap data when the agreed frame size differs from it.
    void fitBitmapToFrames();
    void stopListening();
    platform::EventListener addedListener_;
    platform::EventListener frameListener_;
    platform::EventListener resizeListener_;
    platform::Stage* listenedStage_ = nullptr;
    unsigned agreedWidth_ = 0;
    unsigned agreedHeight_ = 0;
    // The player has told the picture's own size.
    bool pictureKnown_ = false;
    bool ended_ = false;
    // The player starts on the first frame event after play: a screen still being built does
    // not run the video's clock on unseen frames.
    bool startPending_ = false;
    bool resumeStarts_ = false;
};

using VlcBitmapPtr = std::shared_ptr<VlcBitmap>;
