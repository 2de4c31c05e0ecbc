// The chart editor's audio: the waveform's frame arithmetic, its bars drawn from hand-made samples
// and from a tone encoded in the test, the tracks' samples found in the mods tree, the metronome.
#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "platform/display/BitmapData.h"
#include "source/editors/chart/ChartAudio.h"
#include "source/editors/chart/ChartWaveform.h"

#include "tests/source/GameTestSupport.h"
#include "tests/support/OggWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

using gametest::GameTest;

namespace {

constexpr uint32_t kBlue = ChartWaveform::BAR_COLOR;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Stereo frames whose left sample is each value (the right one is noise the waveform ignores).
ChartAudioBuffer framesOf(const std::vector<uint16_t>& left, int32_t rate = 44100) {
    ChartAudioBuffer b;
    b.sampleRate = rate;
    for (uint16_t v : left)
        for (uint16_t s : {v, uint16_t(0x7123)}) {
            b.data.push_back(uint8_t(s & 0xFF));
            b.data.push_back(uint8_t(s >> 8));
        }
    return b;
}

// The blue run of a row: [first, last] x, or {-1, -1} when the row is empty.
std::pair<int, int> barOf(const platform::BitmapData& bmp, int y) {
    int first = -1, last = -1;
    for (int x = 0; x < bmp.width(); ++x)
        if (bmp.getPixel32(x, y) == kBlue) {
            if (first < 0) first = x;
            last = x;
        }
    return {first, last};
}

}  // namespace

TEST(ChartWaveformFrames, RowsStartsStepsAndSamples) {
    // Frames per row.
    struct Rows { const char* what; int32_t steps; double crochet, rate, zoom; int64_t frames; };
    const Rows rows[] = {
        {"120 BPM at 44100 Hz", 16, 125, 1, 1, 137},
        {"48000 Hz scales by the rate", 16, 125, 48000 / 44100.0, 1, 149},
        {"zoom 2 halves", 16, 125, 1, 2, 68},
        {"zoom 0 gives no count", 16, 125, 1, 0, 1},
        {"an infinite step", 16, kInf, 1, 1, 1},
        {"a step of NaN", 16, kNaN, 1, 1, 1},
        {"below one frame", 1, 1, 1, 24, 1},
    };
    for (const Rows& c : rows) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ChartWaveform::framesPerRow(c.steps, c.crochet, c.rate, c.zoom), c.frames);
    }
    // First frame read: the factor is 44.0875.
    struct Start { double ms, rate; int64_t frame; };
    const Start starts[] = {{1000, 1, 44087}, {2000, 48000 / 44100.0, 95972}, {-5, 1, 0}, {kNaN, 1, 0}};
    for (const Start& c : starts) EXPECT_EQ(ChartWaveform::startFrame(c.ms, c.rate), c.frame) << c.ms;
    EXPECT_GT(ChartWaveform::startFrame(kInf, 1), int64_t(1) << 40);  // far past any data, never undefined

    // Steps of a section.
    struct Steps { const char* json; int32_t steps; };
    const Steps steps[] = {{R"({"lengthInSteps": 32})", 32}, {R"({"lengthInSteps": 15.7})", 15},
                           {R"({"lengthInSteps": 0})", 16},  {R"({"lengthInSteps": -4})", 16},
                           {R"({"lengthInSteps": "8"})", 16}, {R"({})", 16}, {"null", 16}};
    for (const Steps& c : steps) EXPECT_EQ(ChartWaveform::sectionSteps(rt::json::parse(c.json)), c.steps) << c.json;

    // Samples: 65535, not 65536, and nothing read past the data.
    const ChartAudioBuffer b = framesOf({0x8000, 0x7FFF, 0xFFFF, 0x0000});
    EXPECT_DOUBLE_EQ(ChartWaveform::sampleAt(b, 0), -32767.0 / 65535);
    EXPECT_DOUBLE_EQ(ChartWaveform::sampleAt(b, 1), 32767.0 / 65535);
    EXPECT_DOUBLE_EQ(ChartWaveform::sampleAt(b, 2), 0);
    EXPECT_DOUBLE_EQ(ChartWaveform::sampleAt(b, 4), 0);
    EXPECT_DOUBLE_EQ(ChartWaveform::sampleAt(b, -1), 0);
    EXPECT_DOUBLE_EQ(ChartWaveform::sampleAt(b, int64_t(1) << 60), 0);
    ChartAudioBuffer odd = b;
    odd.data.resize(17);  // a lone low byte of a fifth frame
    odd.data[16] = 0x40;
    EXPECT_DOUBLE_EQ(ChartWaveform::sampleAt(odd, 4), 64.0 / 65535);
}

TEST(ChartWaveformDraw, OneRowPerRunOfFramesAroundTheCentre) {
    // A quarter-scale positive sample reaches 80 pixels right of x = 160; a negative one left.
    const ChartAudioBuffer b = framesOf({0x4000, 0xC000, 0x0000, 0x2000, 0xE000});
    auto bmp = platform::BitmapData::create(320, 10, true, 0);
    // One frame per row: 1 step of 1 ms at zoom 24 makes less than one frame.
    const int32_t drawn = ChartWaveform::draw(*bmp, b, 0, 1, 1, 24, 10);
    // The loop runs while the frame is below the byte count less one: 20 bytes, frames 0..18,
    // frames past the fifth read as silence.
    EXPECT_EQ(drawn, 11);  // stops once the row passes the grid height
    EXPECT_EQ(barOf(*bmp, 0), std::make_pair(160, 239));
    // The negative side is 16383 / 65535 of the width: 79.995 pixels, truncated.
    EXPECT_EQ(barOf(*bmp, 1), std::make_pair(80, 158));
    EXPECT_EQ(barOf(*bmp, 2), std::make_pair(-1, -1));
    EXPECT_EQ(barOf(*bmp, 3), std::make_pair(160, 199));
    EXPECT_EQ(barOf(*bmp, 4), std::make_pair(120, 158));
    for (int y = 5; y < 10; ++y) EXPECT_EQ(barOf(*bmp, y), std::make_pair(-1, -1)) << y;

    // Rows of two frames keep the extremes of both; a section start of 1/44.0875 ms starts at
    // frame 1, whose row is not drawn until the next multiple of 2.
    auto two = platform::BitmapData::create(320, 10, true, 0);
    const double oneFrameMs = 1 / 44.0875 + 1e-9;
    // F = 16 x 1 x 1.1 x 0.0625 / 0.55 = 2
    EXPECT_EQ(ChartWaveform::framesPerRow(16, 1, 1, 0.55), 2);
    ChartWaveform::draw(*two, b, oneFrameMs, 16, 1, 0.55, 10);
    // Frames 1 (0xC000) and 2 (0): the row is drawn at frame 2, holding frame 1's low.
    EXPECT_EQ(barOf(*two, 0), std::make_pair(80, 158));
    // Frames 3 and 4: both sides.
    EXPECT_EQ(barOf(*two, 1), std::make_pair(120, 198));

    // No rate: nothing drawn, no division by zero.
    ChartAudioBuffer silent = b;
    silent.sampleRate = 0;
    auto none = platform::BitmapData::create(320, 10, true, 0);
    EXPECT_EQ(ChartWaveform::draw(*none, silent, 0, 16, 125, 1, 10), 0);
    EXPECT_EQ(barOf(*none, 0), std::make_pair(-1, -1));
}

TEST(ChartWaveformDraw, RowsMatchTheFrameByFrameDefinition) {
    // The drawing walks the frames with a running row end; every row must be what reading each
    // frame through sampleAt and ending a row on each multiple of the row's frames draws.
    std::vector<uint16_t> left;
    uint32_t seed = 12345;
    for (int k = 0; k < 5000; ++k) {
        seed = seed * 1664525u + 1013904223u;
        left.push_back(uint16_t(seed >> 16));
    }
    const ChartAudioBuffer b = framesOf(left);
    struct Case { double startMs; int32_t steps; double stepCrochet, zoom; };
    const Case cases[] = {{0, 16, 1, 0.55}, {0.05, 16, 1, 0.55}, {3.3, 16, 4, 1}, {10, 1, 1, 24}, {100, 16, 7, 0.5}};
    for (const Case& c : cases) {
        const int64_t perRow = ChartWaveform::framesPerRow(c.steps, c.stepCrochet, 1, c.zoom);
        auto want = platform::BitmapData::create(320, 700, true, 0);
        int32_t rows = 0;
        double lo = 0, hi = 0;
        for (int64_t i = ChartWaveform::startFrame(c.startMs, 1); i < int64_t(b.data.size()) - 1; ++i) {
            const double v = ChartWaveform::sampleAt(b, i);
            if (v > 0) hi = std::max(hi, v);
            else if (v < 0) lo = std::min(lo, v);
            if (i % perRow == 0) {
                const double l = std::abs(lo * 320), r = hi * 320;
                want->fillRect(platform::Rectangle(std::trunc(160 - l), rows, l + r, 1), kBlue);
                ++rows;
                lo = hi = 0;
                if (rows > 690) break;
            }
        }
        auto got = platform::BitmapData::create(320, 700, true, 0);
        EXPECT_EQ(ChartWaveform::draw(*got, b, c.startMs, c.steps, c.stepCrochet, c.zoom, 690), rows) << c.startMs;
        ASSERT_GT(rows, 2) << c.startMs;
        for (int y = 0; y < rows; ++y) EXPECT_EQ(barOf(*got, y), barOf(*want, y)) << c.startMs << ", row " << y;
    }
}

TEST_F(GameTest, WaveformOfAGeneratedToneInTheModsTree) {
    // Half a second of a half-scale 441 Hz tone, then half a second of silence, as the vocals.
    std::vector<float> wave = testsupport::sineWave(441, 0.5, 44100, 2, 0.5f);
    wave.resize(wave.size() * 2, 0.0f);
    testsupport::OggOptions options;
    options.channels = 2;
    options.quality = 0.5f;
    dir.mkdir("mods/songs/tone");
    ASSERT_TRUE(testsupport::writeBytes("mods/songs/tone/Voices.ogg", testsupport::encodeOgg(wave, options)));

    ChartAudio::Buffers buffers;
    ChartAudio::loadAudioBuffer("tone", buffers);
    ASSERT_EQ(buffers[ChartAudio::INSTRUMENTAL], nullptr);  // no instrumental anywhere
    ASSERT_NE(buffers[ChartAudio::VOCALS], nullptr);
    const ChartAudioBuffer& vocals = *buffers[ChartAudio::VOCALS];
    EXPECT_EQ(vocals.sampleRate, 44100);
    EXPECT_NEAR(double(vocals.data.size()), 44100.0 * 4, 4096.0 * 4);

    // 120 BPM, 16 steps, zoom 1: 137 frames a row, so the tone ends near row 161.
    auto bmp = platform::BitmapData::create(320, 640, true, 0);
    EXPECT_EQ(ChartWaveform::draw(*bmp, vocals, 0, 16, 125, 1, 640), 641);
    for (int y = 1; y < 150; ++y) {
        // Peaks of about 0.25 of the sprite's width: about 80 pixels on each side.
        const auto [first, last] = barOf(*bmp, y);
        ASSERT_NEAR(first, 80, 8) << "row " << y;
        ASSERT_NEAR(last, 239, 8) << "row " << y;
    }
    for (int y = 200; y < 640; ++y) ASSERT_EQ(barOf(*bmp, y), std::make_pair(-1, -1)) << "row " << y;

    // The section starting at 0.5 s begins in the silence.
    auto later = platform::BitmapData::create(320, 640, true, 0);
    ChartWaveform::draw(*later, vocals, 600, 16, 125, 1, 640);
    for (int y = 0; y < 640; ++y) ASSERT_EQ(barOf(*later, y), std::make_pair(-1, -1)) << "row " << y;
}

TEST_F(GameTest, ATrackIsDecodedAgainOnlyWhenItsFileChanged) {
    testsupport::OggOptions options;
    options.channels = 2;
    dir.mkdir("mods/songs/again");
    const auto write = [&](double seconds) {
        return testsupport::writeBytes("mods/songs/again/Voices.ogg",
                                       testsupport::encodeOgg(testsupport::sineWave(441, seconds, 44100, 2, 0.5f), options));
    };
    ASSERT_TRUE(write(0.5));
    ChartAudio::Buffers first, second, third;
    ChartAudio::loadAudioBuffer("again", first);
    ChartAudio::loadAudioBuffer("again", second);
    ASSERT_NE(first[ChartAudio::VOCALS], nullptr);
    // The next editor takes the samples already decoded.
    EXPECT_EQ(second[ChartAudio::VOCALS], first[ChartAudio::VOCALS]);

    // A new recording at the same path is decoded anew, at its own length.
    ASSERT_TRUE(write(1.0));
    ChartAudio::loadAudioBuffer("again", third);
    ASSERT_NE(third[ChartAudio::VOCALS], nullptr);
    EXPECT_NE(third[ChartAudio::VOCALS], first[ChartAudio::VOCALS]);
    EXPECT_NEAR(double(third[ChartAudio::VOCALS]->data.size()), 44100.0 * 4, 4096.0 * 4);
    EXPECT_NEAR(double(first[ChartAudio::VOCALS]->data.size()), 22050.0 * 4, 4096.0 * 4);

    // A file gone leaves no samples, whatever was decoded from it before.
    std::filesystem::remove("mods/songs/again/Voices.ogg");
    ChartAudio::Buffers gone;
    ChartAudio::loadAudioBuffer("again", gone);
    EXPECT_EQ(gone[ChartAudio::VOCALS], nullptr);
}

TEST_F(GameTest, UpdateWaveformClearsAndChoosesTheTrack) {
    const ChartAudioBufferPtr high = std::make_shared<ChartAudioBuffer>(framesOf(std::vector<uint16_t>(64, 0x4000)));
    const ChartAudioBufferPtr low = std::make_shared<ChartAudioBuffer>(framesOf(std::vector<uint16_t>(64, 0xC000)));
    auto sprite = std::make_shared<PxSprite>();
    bool printed = true;
    ChartWaveform::Request r;
    r.enabled = true;
    r.instrumental = high;
    r.vocals = low;
    r.section = rt::json::parse(R"({"lengthInSteps": 16})");
    r.stepCrochet = 1;
    r.zoom = 1;
    r.gridWidth = 320;
    r.gridHeight = 8;

    ChartWaveform::updateWaveform(*sprite, printed, r);
    EXPECT_TRUE(printed);
    ASSERT_NE(sprite->get_pixels(), nullptr);
    EXPECT_EQ(sprite->get_pixels()->width(), 320);
    EXPECT_EQ(sprite->get_pixels()->height(), 8);
    EXPECT_EQ(barOf(*sprite->get_pixels(), 0), std::make_pair(80, 158));  // the vocals by default

    // The next section draws over the same bitmap (a new one would be a new texture each page).
    const auto bitmap = sprite->get_pixels();
    r.useInstrumental = true;
    ChartWaveform::updateWaveform(*sprite, printed, r);
    EXPECT_EQ(sprite->get_pixels(), bitmap);
    EXPECT_EQ(barOf(*sprite->get_pixels(), 0), std::make_pair(160, 239));

    r.enabled = false;
    ChartWaveform::updateWaveform(*sprite, printed, r);
    EXPECT_FALSE(printed);
    for (int y = 0; y < 8; ++y) EXPECT_EQ(barOf(*sprite->get_pixels(), y), std::make_pair(-1, -1));

    // A grid height that is no number makes no bitmap at all, and nothing breaks.
    r.enabled = true;
    r.gridHeight = kNaN;
    printed = true;
    ChartWaveform::updateWaveform(*sprite, printed, r);
    EXPECT_TRUE(printed);
    sprite->destroy();
    PxG::bitmap().reset();
}

TEST_F(GameTest, TrackFilesStayInTheSongsFolder) {
    dir.write("mods/songs/fine/Inst.ogg", "not an ogg");
    EXPECT_EQ(ChartAudio::trackFile("fine", ChartAudio::INSTRUMENTAL), std::optional<std::string>("mods/songs/fine/Inst.ogg"));
    EXPECT_EQ(ChartAudio::trackFile("fine", ChartAudio::VOCALS), std::nullopt);
    // A broken file gives no samples and a trace naming it.
    EXPECT_EQ(ChartAudio::decodeFile("mods/songs/fine/Inst.ogg"), nullptr);
    EXPECT_TRUE(dir.traced({"mods/songs/fine/Inst.ogg"}));
    dir.write("mods/x/Inst.ogg", "");
    EXPECT_EQ(ChartAudio::trackFile("../x", ChartAudio::INSTRUMENTAL), std::nullopt);
    EXPECT_TRUE(dir.traced({"../x", "not a plain name"}));
}

TEST(ChartAudioTicks, MetronomeAndHitSoundNames) {
    struct Tick { const char* what; double pos, last, bpm, offset; bool ticks; };
    const Tick ticks[] = {
        {"within a beat", 100, 50, 120, 0, false},
        {"across a beat of 500 ms", 510, 490, 120, 0, true},
        {"a seek backwards", 490, 1510, 120, 0, true},
        {"the offset moves the beat", 510, 490, 120, 100, false},
        {"a tempo of 0", 510, 490, 0, 0, false},
        {"a negative tempo", 510, 490, -120, 0, false},
        {"a tempo of NaN", 510, 490, kNaN, 0, false},
        {"a position of NaN", kNaN, 490, 120, 0, false},
        {"an infinite position", kInf, 490, 120, 0, false},
    };
    for (const Tick& t : ticks) EXPECT_EQ(ChartAudio::metronomeTicks(t.pos, t.last, t.bpm, t.offset), t.ticks) << t.what;

    EXPECT_EQ(ChartAudio::hitSoundName("bf", 2), "ChartingTick");
    EXPECT_EQ(ChartAudio::hitSoundName(rt::Dynamic(), 2), "ChartingTick");
    EXPECT_EQ(ChartAudio::hitSoundName("gf", 0), "GF_1");
    EXPECT_EQ(ChartAudio::hitSoundName("gf", 3), "GF_4");
    EXPECT_EQ(ChartAudio::hitSoundName("gf", -1), "GF_4");
}

#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "source/play/Conductor.h"
#include "tests/source/GameSlotFixture.h"

namespace {

struct ChartTracksTest : gametest::GameSlotFixture {
    void TearDown() override {
        Conductor::songPosition = 0;
        GameSlotFixture::TearDown();
    }
    // A second of a quiet tone as one track of a mods song.
    void writeTrack(const std::string& song, const std::string& track) {
        testsupport::OggOptions options;
        dir.mkdir("mods/songs/" + song);
        ASSERT_TRUE(testsupport::writeBytes("mods/songs/" + song + "/" + track + ".ogg",
                                            testsupport::encodeOgg(testsupport::sineWave(220, 1, 44100, 1, 0.2f), options)));
    }
};

}  // namespace

TEST_F(ChartTracksTest, VocalsMusicAndParking) {
    writeTrack("duet", "Inst");
    writeTrack("duet", "Voices");
    writeTrack("solo", "Inst");

    // The vocals: loaded and in the engine's list when the track exists; an empty sound else.
    const PxSoundPtr vocals = ChartAudio::loadVocals("duet", nullptr);
    ASSERT_NE(vocals, nullptr);
    EXPECT_NE(vocals->get_sound(), nullptr);
    const auto inList = [](const PxSoundPtr& s) {
        const auto all = PxG::sound->list->membersValue();
        return std::find(all.begin(), all.end(), s) != all.end();
    };
    EXPECT_TRUE(inList(vocals));
    const PxSoundPtr none = ChartAudio::loadVocals("solo", vocals);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->get_sound(), nullptr);
    EXPECT_FALSE(inList(none));

    // The instrumental as looped music: 0.6, then the panel's volume, then the mute.
    struct Volume { std::optional<double> volume; bool muted; double expected; };
    const Volume volumes[] = {{std::nullopt, false, ChartAudio::MUSIC_VOLUME}, {0.25, false, 0.25}, {0.25, true, 0}};
    for (const Volume& v : volumes) {
        ChartAudio::generateSong("duet", v.volume, v.muted, rt::Function());
        ASSERT_NE(PxG::sound->music, nullptr);
        EXPECT_TRUE(PxG::sound->music->looped);
        EXPECT_DOUBLE_EQ(PxG::sound->music->get_volume(), v.expected);
    }

    // Parked at a section's start; a start that is no number parks at 0.
    ChartAudio::generateSong("duet", std::nullopt, false, rt::Function());
    PxG::sound->music->play();
    vocals->play();
    EXPECT_DOUBLE_EQ(ChartAudio::parkTracks(vocals, 400), 400);
    EXPECT_TRUE(PxG::sound->music->get_paused() || !PxG::sound->music->get_playing());
    EXPECT_DOUBLE_EQ(PxG::sound->music->get_time(), 400);
    EXPECT_DOUBLE_EQ(vocals->get_time(), 400);
    EXPECT_DOUBLE_EQ(Conductor::songPosition, 400);
    EXPECT_DOUBLE_EQ(ChartAudio::parkTracks(vocals, std::numeric_limits<double>::infinity()), 0);
    EXPECT_DOUBLE_EQ(Conductor::songPosition, 0);

    ChartAudio::rewindTracks(vocals);
    EXPECT_DOUBLE_EQ(vocals->get_time(), 0);
    EXPECT_DOUBLE_EQ(Conductor::songPosition, 0);
}
