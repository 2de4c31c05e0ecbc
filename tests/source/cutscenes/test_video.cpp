// The video pieces that need no libvlc: frame conversion and exchange, the volume rule and the
// names a cutscene accepts. Playback through libvlc is tested with the content
// (tests/video).
#include "tests/source/GameTestSupport.h"

#include "source/cutscenes/vlc/PxVideo.h"
#include "source/cutscenes/vlc/VlcBitmap.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace {

// A source pixel is stored blue, green, red and one spare byte, so 10 20 30 00 becomes 0xFF302010.
// The spare bytes here are 00, 7F and FF, yet the alpha comes out as FF every time.
TEST(VideoFrames, BgrxBecomesOpaqueArgbCopyingOnlyWhatBothSidesHold) {
    // Two rows of two pixels, each row padded to 12 bytes.
    const std::vector<uint8_t> bgrx = {0x10, 0x20, 0x30, 0x00, 0x40, 0x50, 0x60, 0x7F, 9, 9, 9, 9,
                                       0x01, 0x02, 0x03, 0xFF, 0xAA, 0xBB, 0xCC, 0x00, 9, 9, 9, 9};
    struct Case {
        int w, h;
        std::vector<uint32_t> expected;
    };
    // The output is filled with this value first, so a pixel that the conversion leaves alone can
    // be told from one it wrote.
    const uint32_t kept = 0x12345678;
    for (const Case& c : {Case{2, 2, {0xFF302010, 0xFF605040, 0xFF030201, 0xFFCCBBAA}},
                          Case{1, 1, {0xFF302010}},
                          Case{3, 1, {0xFF302010, 0xFF605040, kept}}}) {
        // The 3x1 case is wider than the 2x2 source: its third pixel must stay as filled and must
        // not take the 9s of the row padding. The 1x1 case is smaller and must stop after one
        // pixel.
        std::vector<uint32_t> out(size_t(c.w) * size_t(c.h), kept);
        VlcBitmap::convertFrame(bgrx.data(), 2, 2, 12, out.data(), c.w, c.h);
        EXPECT_EQ(out, c.expected) << c.w << "x" << c.h;
    }
}

TEST(VideoFrames, TheFormatIsRv32WithClearedBuffersAndTheCopyReadsTheLastFrameHandedOut) {
    VlcFrameState frames;
    void* opaque = &frames;
    char chroma[5] = "I420";
    unsigned w = 4, h = 3, pitches[3] = {0}, lines[3] = {0};
    // Four pixels of four bytes give a pitch of 16, and three lines of that make the 48 bytes
    // expected in both buffers.
    ASSERT_EQ(VlcNativePlayer::formatSetup(&opaque, chroma, &w, &h, pitches, lines), 1u);
    EXPECT_EQ(std::string(chroma, 4), "RV32");
    EXPECT_EQ(pitches[0], 16u);
    EXPECT_EQ(lines[0], 3u);
    EXPECT_EQ(frames.frameBufferA, std::vector<uint8_t>(48, 0));
    EXPECT_EQ(frames.frameBufferB, std::vector<uint8_t>(48, 0));
    EXPECT_FALSE(frames.hasFrame);

    void* planes[1] = {nullptr};
    // Locking chooses the buffer from the toggle and unlocking flips it, so the writer and the
    // copy work on opposite buffers as long as the calls come in pairs.
    VlcNativePlayer::lockFrame(&frames, planes);
    EXPECT_EQ(planes[0], frames.frameBufferB.data()) << "the first frame goes to B";
    VlcNativePlayer::unlockFrame(&frames, nullptr, planes);
    EXPECT_TRUE(frames.bufferToggle) << "so the copy reads B";
    VlcNativePlayer::lockFrame(&frames, planes);
    EXPECT_EQ(planes[0], frames.frameBufferA.data());
    VlcNativePlayer::unlockFrame(&frames, nullptr, planes);
    EXPECT_FALSE(frames.bufferToggle) << "and then A";

    // A return of 0 tells libvlc that the format setup failed. The height is still 3 here, so the
    // width alone causes the refusal.
    unsigned huge = 20000;
    EXPECT_EQ(VlcNativePlayer::formatSetup(&opaque, chroma, &huge, &h, pitches, lines), 0u) << "refused";
}

TEST(VideoVolume, TheCutsceneFollowsTheGamesVolumeAndMute) {
    struct Case {
        bool muted;
        double game, video;
    };
    // The audible cases fit 0.5 + game / 2, so 0.02 gives 0.51 and 0.5 gives 0.75. At 0.01 the
    // result drops to plain 0 instead of 0.505, and mute gives 0 whatever the game's volume.
    for (const Case& c : {Case{false, 0.01, 0}, Case{false, 0.02, 0.51}, Case{false, 0.5, 0.75}, Case{false, 1, 1},
                          Case{true, 1, 0}})
        EXPECT_DOUBLE_EQ(PxVideo::volumeFor(c.muted, c.game), c.video) << c.game;
}

TEST(VideoNames, OnlyFilesInsideTheAssetsAndModsTreesArePlayed) {
    gametest::ScratchDir dir;
    // The expected paths are built on the canonical root, because a scratch folder reached through
    // a link would otherwise differ in text from the resolved result.
    const std::string root = std::filesystem::weakly_canonical(dir.root()).string();
    struct Case {
        std::string name;
        std::optional<std::string> path;
    };
    for (const Case& c : {Case{"assets/videos/intro.mp4", root + "/assets/videos/intro.mp4"},
                          Case{"mods/week/videos/a b#1.mp4", root + "/mods/week/videos/a b#1.mp4"},
                          Case{root + "/assets/videos/x.mp4", root + "/assets/videos/x.mp4"},
                          Case{"file://" + root + "/assets/videos/a%20b.mp4", root + "/assets/videos/a b.mp4"},
                          Case{"assets/../secret.mp4", std::nullopt}, Case{"../outside.mp4", std::nullopt},
                          Case{"assetsX/a.mp4", std::nullopt}, Case{"assets", std::nullopt},
                          Case{"/etc/passwd", std::nullopt}, Case{"http://example.com/a.mp4", std::nullopt},
                          Case{"C:/videos/a.mp4", std::nullopt}})
        EXPECT_EQ(PxVideo::checkFile(c.name), c.path) << c.name;
    // A pipe inside the tree would be read without end; a link to a device leaves the tree.
    dir.mkdir("mods/videos");
    // Nothing writes to this pipe, so the check has to answer from the file's type; a blocking
    // open for reading would hang the test.
    ASSERT_EQ(::mkfifo((dir.root() + "/mods/videos/pipe.mp4").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir.root() + "/mods/videos/zero.mp4");
    EXPECT_EQ(PxVideo::checkFile("mods/videos/pipe.mp4"), std::nullopt);
    EXPECT_EQ(PxVideo::checkFile("mods/videos/zero.mp4"), std::nullopt);
}

}  // namespace
