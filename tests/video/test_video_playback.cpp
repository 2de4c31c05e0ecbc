// Video playback through libvlc: the bitmap's flag polling, the copy gate on the driven clock and
// a failing copy, then the cutscene playing the generated clip in a running game. libvlc plays
// in real time on its own threads, so those tests wait on its events (each wait bounded), never
// on a guessed speed. They have a binary of their own, run without leak checks, because libvlc
// unloads its plugins.
#include "tests/engine/GameLoopFixture.h"
#include "tests/source/GameTestSupport.h"
#include "tests/support/DrivenClock.h"

#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Stage.h"
#include "source/cutscenes/vlc/PxVideo.h"
#include "source/cutscenes/vlc/VlcBitmap.h"

#include <gtest/gtest.h>
#include <vlc/vlc.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>

namespace {

// A frame of the decoder: formatSetup, then one locked write of a colour, as libvlc does it.
inline void decodeFrame(VlcFrameState& frames, uint8_t b, uint8_t g, uint8_t r) {
    void* planes[1] = {nullptr};
    VlcNativePlayer::lockFrame(&frames, planes);
    auto* px = static_cast<uint8_t*>(planes[0]);
    for (size_t i = 0; i < size_t(frames.pitch) * frames.height; i += 4) px[i] = b, px[i + 1] = g, px[i + 2] = r, px[i + 3] = 0;
    VlcNativePlayer::unlockFrame(&frames, nullptr, planes);
}

inline void agreeFormat(VlcFrameState& frames, unsigned w, unsigned h) {
    void* opaque = &frames;
    char chroma[5] = "I420";
    unsigned pitches[3] = {0}, lines[3] = {0};
    ASSERT_EQ(VlcNativePlayer::formatSetup(&opaque, chroma, &w, &h, pitches, lines), 1u);
}

// A bitmap on a stage of its own (which makes its native player), driven by the test's frames.
struct VideoBitmapTest : ::testing::Test {
    void SetUp() override {
        VlcBitmap::instanceArgs = {"--aout=dummy", "--quiet"};
        // The test writes frames on the copying thread: its decoder must not wait for copies.
        VlcBitmap::frameWaitMs = 0;
        stage = std::make_shared<platform::Stage>(1280, 720);
        bitmap = std::make_shared<VlcBitmap>();
        stage->addChild(bitmap);
        ASSERT_TRUE(bitmap->libvlc) << "made on the stage";
        const auto note = [this](const char* what) { return [this, what] { log.push_back(what); }; };
        bitmap->onVideoReady = note("ready");
        bitmap->onComplete = note("complete");
        bitmap->onPause = note("pause");
        bitmap->onStop = note("stop");
        bitmap->onError = note("error");
        bitmap->onSeek = note("seek");
        bitmap->onProgress = note("progress");
        oldSink = rt::setTraceSink([this](const std::string& line) { traces.push_back(line); });
    }
    void TearDown() override {
        rt::setTraceSink(oldSink);
        bitmap.reset();
        VlcBitmap::instanceArgs.clear();
        VlcBitmap::frameWaitMs = oldFrameWait;
    }
    const double oldFrameWait = VlcBitmap::frameWaitMs;
    void frame(double ms) {
        clock.advance(ms);
        stage->broadcastEnterFrame();
    }
    // A 4 x 2 format agreed and playing, nothing decoded yet.
    VlcFrameState& startPlaying() {
        VlcFrameState& frames = bitmap->libvlc->frames;
        agreeFormat(frames, 4, 2);
        bitmap->libvlc->flagPlaying = 1;
        frame(0);
        return frames;
    }
    testsupport::DrivenClock clock;
    std::shared_ptr<platform::Stage> stage;
    std::shared_ptr<VlcBitmap> bitmap;
    std::vector<std::string> log;
    std::vector<std::string> traces;
    rt::TraceSink oldSink;
};

TEST_F(VideoBitmapTest, RaisedFlagsTurnIntoStateAndCallbacksOnceInTheirOrder) {
    VlcNativePlayer& p = *bitmap->libvlc;
    frame(1);
    EXPECT_EQ(log, std::vector<std::string>{"progress"}) << "progress on every poll, also before any time";
    log.clear();

    agreeFormat(p.frames, 8, 6);
    p.lastTime = 1234;
    p.flagError = 1;
    p.flagSeekableChanged = 1;
    p.flagEndReached = 1;
    p.flagPaused = 1;
    p.flagPlaying = 1;
    frame(1);
    EXPECT_EQ(log, (std::vector<std::string>{"ready", "pause", "complete", "progress", "error", "seek"}));
    EXPECT_EQ(bitmap->time, 1234);
    EXPECT_TRUE(bitmap->initComplete);
    EXPECT_FALSE(bitmap->isPlaying);
    EXPECT_EQ(bitmap->videoWidth, 8);
    ASSERT_TRUE(bitmap->bitmapData());
    EXPECT_EQ(bitmap->bitmapData()->getPixel32(3, 3), 0u) << "starts cleared";
    EXPECT_EQ(p.flagPlaying, -1);
    EXPECT_EQ(p.flagError, -1);
    EXPECT_TRUE(std::find(traces.begin(), traces.end(), std::string()) == traces.end());
    EXPECT_NE(std::find_if(traces.begin(), traces.end(),
                           [](const std::string& l) { return l.find("VLC ERROR - File not found?") != std::string::npos; }),
              traces.end());

    log.clear();
    const auto data = bitmap->bitmapData();
    p.flagPlaying = 1;
    frame(1);
    EXPECT_EQ(log, std::vector<std::string>{"progress"}) << "a flag is handled once; a second Playing keeps the data";
    EXPECT_EQ(bitmap->bitmapData(), data);
    EXPECT_DOUBLE_EQ(bitmap->width(), 8) << "the size follows the agreed frames";
}

TEST_F(VideoBitmapTest, ACallbackThatDisposesEndsThePollAndEveryListener) {
    bitmap->onComplete = [this] {
        log.push_back("complete");
        bitmap->dispose();
    };
    bitmap->libvlc->flagEndReached = 1;
    bitmap->libvlc->flagError = 1;
    frame(1);
    EXPECT_EQ(log, std::vector<std::string>{"complete"});
    EXPECT_TRUE(bitmap->isDisposed);
    EXPECT_FALSE(bitmap->onProgress);
    EXPECT_EQ(stage->listenerCount(platform::Event::ENTER_FRAME), 0u);
    EXPECT_EQ(stage->listenerCount(platform::Event::RESIZE), 0u);
    EXPECT_EQ(bitmap->libvlc->instance, nullptr) << "libvlc released";
    frame(50);
    EXPECT_EQ(log, std::vector<std::string>{"complete"});
}

TEST_F(VideoBitmapTest, FramesAreCopiedAtMostEvery29MillisecondsOnTheDrivenClock) {
    VlcFrameState& frames = startPlaying();
    ASSERT_TRUE(bitmap->isPlaying);
    std::vector<uint32_t> seen;
    uint8_t shade = 10;
    for (int i = 0; i < 6; ++i) {
        decodeFrame(frames, shade, 0, 0);
        shade += 10;
        frame(20);
        seen.push_back(bitmap->bitmapData()->getPixel32(1, 1));
    }
    // Copies at 40, 80 and 120 ms: each shows the frame decoded just before.
    EXPECT_EQ(seen, (std::vector<uint32_t>{0, 0xFF000014, 0xFF000014, 0xFF000028, 0xFF000028, 0xFF00003C}));

    bitmap->pause();
    bitmap->pause();
    EXPECT_FALSE(bitmap->isPlaying);
    bitmap->resume();
    EXPECT_TRUE(bitmap->isPlaying) << "resume is not a toggle";
    bitmap->resume();
    EXPECT_TRUE(bitmap->isPlaying);
}

TEST_F(VideoBitmapTest, TheLastFrameIsShownBeforeTheEndIsTold) {
    VlcFrameState& frames = startPlaying();
    decodeFrame(frames, 7, 0, 0);
    frame(40);
    ASSERT_EQ(bitmap->framesShown, 1u);
    // The decoder's last frame and its end (libvlc stops as it ends), all before the next poll.
    decodeFrame(frames, 9, 0, 0);
    bitmap->libvlc->flagStopped = 1;
    bitmap->libvlc->flagEndReached = 1;
    log.clear();
    frame(10);  // inside the copy gate: the frame is not taken yet, nor is the end
    EXPECT_EQ(log, std::vector<std::string>{"progress"});
    log.clear();
    frame(30);
    EXPECT_EQ(bitmap->framesShown, 2u);
    EXPECT_EQ(bitmap->bitmapData()->getPixel32(1, 1), 0xFF000009u) << "on the screen for this frame";
    EXPECT_EQ(log, std::vector<std::string>{"progress"});
    log.clear();
    frame(1);
    EXPECT_EQ(log, (std::vector<std::string>{"stop", "complete", "progress"}));
    EXPECT_FALSE(bitmap->isPlaying);
    EXPECT_EQ(bitmap->framesShown, 2u);
}

TEST_F(VideoBitmapTest, AFrameThatCannotBeCopiedEndsTheVideoThroughItsErrorCallback) {
    VlcFrameState& frames = startPlaying();
    decodeFrame(frames, 1, 2, 3);
    {
        std::lock_guard<std::mutex> lock(frames.frameMutex);
        frames.frameBufferA.resize(8);  // shorter than its format says
        frames.frameBufferB.resize(8);
    }
    log.clear();
    frame(40);
    EXPECT_EQ(log, (std::vector<std::string>{"progress", "error"}));
    EXPECT_FALSE(bitmap->isPlaying);
    EXPECT_EQ(bitmap->bitmapData()->getPixel32(0, 0), 0u) << "nothing read past the buffer";
    EXPECT_NE(std::find_if(traces.begin(), traces.end(),
                           [](const std::string& l) { return l.find("error: the frame buffer") != std::string::npos; }),
              traces.end());
}

TEST_F(VideoBitmapTest, VolumeIsStoredBeforeStartAndNothingReachesLibvlcYet) {
    EXPECT_DOUBLE_EQ(bitmap->set_volume(1.5), 1.5);
    EXPECT_DOUBLE_EQ(bitmap->get_volume(), 1.5);
    EXPECT_DOUBLE_EQ(bitmap->getVolume(), 0) << "nothing reaches libvlc before the start";
    EXPECT_DOUBLE_EQ(bitmap->width(), 0) << "no size set yet";
}

// The cutscene in a running game, playing the generated clip through libvlc.
struct VideoCutsceneTest : gameloop::GameFixture {
    gametest::ScratchDir dir;
    testsupport::DrivenClock clock;
    std::mutex m;
    std::condition_variable raised;
    int raises = 0;
    int written = 0;

    void SetUp() override {
        GameFixture::SetUp();
        VlcBitmap::instanceArgs = {"--aout=dummy", "--quiet"};
        VlcBitmap::audioOutput = true;
        // A loaded machine may starve this thread for a while; the decoder waits for its copies.
        VlcBitmap::frameWaitMs = 10000;
        VlcNativePlayer::onFlagRaised = [this] {
            std::lock_guard<std::mutex> lock(m);
            ++raises;
            raised.notify_all();
        };
        VlcNativePlayer::onFrameWritten = [this] {
            std::lock_guard<std::mutex> lock(m);
            ++written;
            ++raises;
            raised.notify_all();
        };
        dir.mkdir("assets/videos");
        std::filesystem::copy_file(std::filesystem::path(KELVOR_CONTENT_ROOT) / "assets/videos/cutscene.mp4",
                                   dir.root() + "/assets/videos/cutscene.mp4");
        startGame(1280, 720);
    }
    void TearDown() override {
        PxVideo::vlcBitmap = nullptr;
        GameFixture::TearDown();
        VlcBitmap::instanceArgs.clear();
        VlcBitmap::audioOutput.reset();
        VlcBitmap::frameWaitMs = oldFrameWait;
        VlcNativePlayer::onFlagRaised = nullptr;
        VlcNativePlayer::onFrameWritten = nullptr;
    }
    const double oldFrameWait = VlcBitmap::frameWaitMs;
    std::shared_ptr<PxVideo> start(const std::string& name, int* finished) {
        auto video = PxVideo::make(name);
        video->finishCallback = rt::func([finished] { ++*finished; });
        return video;
    }
    // Runs frames (40 ms on the driven clock each) each time libvlc raises a flag, and at once
    // while a raised end is still held back by the bitmap, until `done` holds; false when libvlc
    // raised nothing for the bound, or the end stays held.
    bool runUntil(const std::function<bool()>& done) {
        int seen = 0;
        frame(40);
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        const auto endHeld = [] {
            const auto bitmap = PxVideo::vlcBitmap;
            return bitmap && bitmap->libvlc && (bitmap->libvlc->flagStopped == 1 || bitmap->libvlc->flagEndReached == 1);
        };
        for (int held = 0; !done();) {
            if (!endHeld()) {
                held = 0;
                std::unique_lock<std::mutex> lock(m);
                if (!raised.wait_until(lock, bound, [&] { return raises != seen; })) return false;
                seen = raises;
            } else if (++held > 50) {
                return false;  // a frame held back this long is never copied
            }
            clock.advance(40);
            frame(40);
        }
        return true;
    }
};

TEST_F(VideoCutsceneTest, TheClipShowsOpaqueFramesPausesExplicitlyAndFinishesOnce) {
    int finished = 0;
    auto video = start("assets/videos/cutscene.mp4", &finished);
    const auto bitmap = PxVideo::vlcBitmap;
    ASSERT_TRUE(bitmap);
    EXPECT_TRUE(bitmap->parent()) << "on the game's display list";
    EXPECT_DOUBLE_EQ(bitmap->height(), 720);
    EXPECT_NEAR(bitmap->width(), 1280, 1e-9);

    // Frames arrive as libvlc reports time passing; wait for one that is not black.
    const auto lit = [&] {
        const auto data = bitmap->bitmapData();
        if (!data || !data->valid()) return false;
        const uint32_t px = data->getPixel32(data->width() / 2, data->height() / 2);
        return (px & 0x00FFFFFF) != 0;
    };
    ASSERT_TRUE(runUntil(lit));
    EXPECT_EQ(bitmap->videoWidth, 640);
    EXPECT_EQ(bitmap->videoHeight, 360) << "the picture, not the coded rows below it";
    EXPECT_DOUBLE_EQ(bitmap->getFPS(), 24);
    const auto data = bitmap->bitmapData();
    for (int y = 0; y < data->height(); y += 37)
        for (int x = 0; x < data->width(); x += 53) ASSERT_EQ(data->getPixel32(x, y) >> 24, 0xFFu) << x << "," << y;
    EXPECT_DOUBLE_EQ(bitmap->get_volume(), PxVideo::volumeFor(PxG::sound->muted, PxG::sound->get_volume()));

    PxVideo::onFocusLost();
    PxVideo::onFocusLost();
    ASSERT_TRUE(runUntil([&] { return bitmap->libvlc->flagPaused == -1; }));
    EXPECT_FALSE(bitmap->isPlaying);
    EXPECT_EQ(libvlc_media_player_get_state(bitmap->libvlc->player), libvlc_Paused) << "a second loss keeps it paused";
    PxVideo::onFocus();
    EXPECT_TRUE(bitmap->isPlaying);

    bitmap->seek(0.9);  // the end sooner
    ASSERT_TRUE(runUntil([&] { return finished > 0; }));
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(bitmap->parent()) << "taken off the display list";
    EXPECT_TRUE(bitmap->isDisposed);
    EXPECT_EQ(bitmap->libvlc->player, nullptr);
    EXPECT_EQ(PxVideo::vlcBitmap, nullptr);
    PxVideo::onFocus();  // nothing left to resume
    for (int i = 0; i < 5; ++i) frame(40);
    EXPECT_EQ(finished, 1);
}

TEST_F(VideoCutsceneTest, EveryFrameShowsInOrderFromTheStartWithAndWithoutASoundDevice) {
    for (const bool sound : {true, false}) {
        SCOPED_TRACE(sound ? "with a sound device" : "without one");
        VlcBitmap::audioOutput = sound;
        int finished = 0;
        auto video = start("assets/videos/cutscene.mp4", &finished);
        const auto bitmap = PxVideo::vlcBitmap;
        ASSERT_TRUE(bitmap);
        // Until the first frame shows, a frame of 40 ms each time libvlc writes one: the program
        // clock moves only as far as the game got.
        frame(40);
        for (int seen = 0; bitmap->firstFrameTime < 0 && !bitmap->isDisposed;) {
            std::unique_lock<std::mutex> lock(m);
            ASSERT_TRUE(raised.wait_for(lock, std::chrono::seconds(10), [&] { return written != seen; }));
            seen = written;
            lock.unlock();
            clock.advance(40);
            frame(40);
        }
        // Then one each time libvlc writes a frame or raises a flag.
        double fps = 0;
        ASSERT_TRUE(runUntil([&] {
            if (fps == 0 && !bitmap->isDisposed) fps = bitmap->getFPS();
            return finished > 0;
        }));
        EXPECT_GE(bitmap->firstFrameTime, bitmap->playTime);
        EXPECT_LE(bitmap->firstFrameTime - bitmap->playTime, 100) << "the first frame shows as the video starts";
        // The clip's own count: its length at its frame rate. libvlc may drop the last one: as
        // the stream ends its drain waits for the pictures queued to its output, not for the one
        // its output already took and holds until that picture's time, so a busy machine loses it.
        const double expected = std::floor(bitmap->duration * fps / 1000);
        ASSERT_GE(expected, 100) << "a clip of several seconds";
        EXPECT_GE(double(bitmap->framesShown), expected - 1);
        EXPECT_EQ(bitmap->framesSkipped, 0u) << "no frame was written over before it was shown";
        video = nullptr;
    }
}

TEST_F(VideoCutsceneTest, AMissingOrRefusedFileFinishesThroughTheErrorRoad) {
    int finished = 0;
    start("assets/videos/missing.mp4", &finished);
    const auto missing = PxVideo::vlcBitmap;
    ASSERT_TRUE(runUntil([&] { return finished > 0; }));
    EXPECT_FALSE(missing->parent());
    EXPECT_TRUE(dir.traced({"An error has occured while trying to load the video."}));

    int refused = 0;
    start("../cutscene.mp4", &refused);
    frame(40);
    EXPECT_EQ(refused, 1) << "no media is made for a name outside the trees";
    EXPECT_TRUE(dir.traced({"only from the assets and mods folders"}));
}

}  // namespace
