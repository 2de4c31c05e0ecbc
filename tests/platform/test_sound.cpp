// Sound, SoundChannel and SoundTransform, mixed into memory on the manual clock (DrivenClock),
// and the sound-card path over OpenAL's null output (ALSOFT_DRIVERS=null).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <cstdio>
#include <unistd.h>
#include <vector>

#include "platform/events/Event.h"
#include "platform/media/AudioDevice.h"
#include "platform/media/PlayheadSmoother.h"
#include "platform/media/Sound.h"
#include "platform/media/SoundChannel.h"
#include "platform/media/SoundTransform.h"
#include "platform/media/VorbisDecoder.h"
#include "tests/fuzz/Checksums.h"
#include "tests/support/DrivenClock.h"
#include "tests/support/OggWriter.h"

using namespace platform;
using testsupport::DrivenClock;
using testsupport::kFrameMs;
using testsupport::OggOptions;

namespace {

std::vector<uint8_t> toneOgg(double seconds, int channels = 1, int rate = 44100,
                             float amplitude = 0.5f, float rightScale = 1.0f) {
    OggOptions o;
    o.channels = channels;
    o.rate = rate;
    o.quality = 0.0f;
    return testsupport::encodeOgg(
        testsupport::sineWave(440.0, seconds, rate, channels, amplitude, rightScale), o);
}

std::shared_ptr<Sound> toneSound(double seconds, int channels = 1, int rate = 44100,
                                 float amplitude = 0.5f, float rightScale = 1.0f) {
    std::string error;
    auto s = Sound::fromBytes(toneOgg(seconds, channels, rate, amplitude, rightScale), &error);
    EXPECT_TRUE(s) << error;
    return s;
}

// Counts "soundComplete" events and notes the clock time of the last one.
struct CompletionCounter {
    int count = 0;
    double at = -1.0;
    void attach(SoundChannel& c) {
        c.addEventListener(SoundChannel::SOUND_COMPLETE, [this](Event& e) {
            EXPECT_EQ(e.type(), SoundChannel::SOUND_COMPLETE);
            EXPECT_NE(e.target(), nullptr);
            ++count;
            at = Clock::now();
        });
    }
};

// A playback of `playedMs` completes in the first frame update at or after its end: never
// early (a buffer boundary taken for the end), and no later than the next frame.
#define EXPECT_COMPLETED_AT(done, playedMs, stepMs)        \
    do {                                                   \
        EXPECT_GE((done).at, (playedMs) - kFrameMs);       \
        EXPECT_LT((done).at, (playedMs) + (stepMs));       \
    } while (0)

// A private folder for the files these tests write, removed at exit.
struct ScratchDir {
    std::string path;
    ScratchDir() {
        std::string t = ::testing::TempDir() + "kelvor_sound_XXXXXX";
        if (mkdtemp(t.data())) path = t;
    }
    ~ScratchDir() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

std::string soundTempPath(const std::string& name) {
    static ScratchDir dir;
    return dir.path + "/" + name;
}

// A 15 s stereo track on disk: long enough to be streamed.
const std::string& longTrackPath() {
    static std::string path = [] {
        std::string p = soundTempPath("long.ogg");
        OggOptions o;
        o.channels = 2;
        o.quality = -0.1f;
        testsupport::writeBytes(p, testsupport::encodeOgg(
                                       testsupport::sineWave(220.0, 15.0, 44100, 2, 0.4f), o));
        return p;
    }();
    return path;
}

}  // namespace

TEST(SoundLoad, LengthMatchesTheEncodedSamples) {
    struct Case { double seconds; int channels; int rate; };
    for (Case c : {Case{1.0, 1, 44100}, Case{1.0, 2, 44100}, Case{0.25, 1, 22050},
                   Case{2.5, 2, 48000}, Case{0.5, 3, 44100}}) {
        auto s = toneSound(c.seconds, c.channels, c.rate);
        ASSERT_TRUE(s);
        EXPECT_NEAR(s->get_length(), c.seconds * 1000.0, 3.0) << c.seconds << "s " << c.rate;
        EXPECT_EQ(s->channelCount(), std::min(c.channels, 2)) << "wider layouts fold to stereo";
        EXPECT_EQ(s->sampleRate(), c.rate);
        EXPECT_FALSE(s->isStreamed());
    }
}

// Vorbis names layouts up to 7.1, which play folded to stereo; a stream of more channels (up to
// 255) would cost a decode of each for two that play, and is refused saying how many it has.
TEST(SoundLoad, StreamsOfMoreChannelsThanAnyLayoutAreRefused) {
    for (int channels : {1, 2, 6, 8, 9, 255}) {
        SCOPED_TRACE(channels);
        const std::vector<uint8_t> ogg = toneOgg(0.25, channels, 8000);
        ASSERT_FALSE(ogg.empty()) << "the encoder writes the stream";
        std::string error;
        auto s = Sound::fromBytes(ogg, &error);
        if (channels <= 8) {
            ASSERT_TRUE(s) << error;
            EXPECT_EQ(s->channelCount(), std::min(channels, 2));
            EXPECT_NEAR(s->get_length(), 250.0, 3.0);
        } else {
            EXPECT_EQ(s, nullptr);
            EXPECT_NE(error.find(std::to_string(channels) + " channels, more than the 8 a sound may have"),
                      std::string::npos)
                << error;
        }
    }
    const std::string path = soundTempPath("wide.ogg");
    ASSERT_TRUE(testsupport::writeBytes(path, toneOgg(0.25, 255, 8000)));
    std::string error;
    EXPECT_EQ(Sound::fromFile(path, &error), nullptr);
    EXPECT_NE(error.find("\"" + path + "\": 255 channels"), std::string::npos) << error;
    std::remove(path.c_str());
}

TEST(SoundLoad, FromFileAndTags) {
    OggOptions o;
    o.title = "Brass Overture";
    o.artist = "Kelvor Band";
    std::string path = soundTempPath("tagged.ogg");
    ASSERT_TRUE(testsupport::writeBytes(
        path, testsupport::encodeOgg(testsupport::sineWave(440, 0.5, 44100, 1), o)));
    std::string error;
    auto s = Sound::fromFile(path, &error);
    ASSERT_TRUE(s) << error;
    EXPECT_NEAR(s->get_length(), 500.0, 3.0);
    EXPECT_EQ(s->get_id3().songName, "Brass Overture");
    EXPECT_EQ(s->get_id3().artist, "Kelvor Band");
}

TEST(SoundLoad, LoadPostsId3ThenCompleteAtTheNextUpdate) {
    OggOptions o;
    o.title = "Gear Song";
    std::string path = soundTempPath("stream_tags.ogg");
    ASSERT_TRUE(testsupport::writeBytes(
        path, testsupport::encodeOgg(testsupport::sineWave(440, 0.3, 44100, 1), o)));
    auto s = std::make_shared<Sound>();
    std::vector<std::string> seen;
    s->addEventListener(Sound::ID3, [&](Event& e) {
        seen.push_back(e.type() + ":" + static_cast<Sound*>(e.target())->get_id3().songName);
    });
    s->addEventListener(Sound::COMPLETE, [&](Event& e) {
        EXPECT_EQ(e.target(), s.get());
        seen.push_back(e.type());
    });
    s->load("file://" + path);
    EXPECT_TRUE(seen.empty()) << "events come from the frame update, not from load()";
    AudioDevice::update();
    EXPECT_EQ(seen, (std::vector<std::string>{"id3:Gear Song", "complete"}));
    AudioDevice::update();
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_NEAR(s->get_length(), 300.0, 3.0);
}

TEST(SoundLoad, LoadOfMissingOrRemoteAddressReportsIoErrorOnly) {
    for (std::string url : {soundTempPath("absent.ogg"), std::string("http://example.invalid/a.ogg")}) {
        auto s = std::make_shared<Sound>();
        std::vector<std::string> seen;
        for (const char* t : {Sound::COMPLETE, Sound::ID3, Sound::IO_ERROR})
            s->addEventListener(t, [&](Event& e) { seen.push_back(e.type()); });
        s->load(url);
        AudioDevice::update();
        EXPECT_EQ(seen, std::vector<std::string>{"ioError"}) << url;
        EXPECT_FALSE(s->isLoaded());
        EXPECT_FALSE(s->error().empty());
        EXPECT_EQ(s->play(), nullptr);
    }
}

TEST(SoundLoad, BrokenDataGivesAnErrorNotASound) {
    std::vector<uint8_t> good = toneOgg(0.5);
    ASSERT_GT(good.size(), 200u);
    std::vector<uint8_t> badHeader = good;
    for (size_t i = 30; i < 60; ++i) badHeader[i] ^= 0x5a;  // inside the identification header
    struct Case { const char* name; std::vector<uint8_t> bytes; };
    std::vector<Case> cases = {
        {"empty", {}},
        {"text", std::vector<uint8_t>{'n', 'o', 't', ' ', 'o', 'g', 'g'}},
        {"capture pattern only", std::vector<uint8_t>{'O', 'g', 'g', 'S', 0, 2, 0, 0}},
        {"first page cut", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
        {"identification header damaged", badHeader},
        {"zeros", std::vector<uint8_t>(4096, 0)},
    };
    for (auto& c : cases) {
        std::string error;
        auto s = Sound::fromBytes(c.bytes, &error);
        EXPECT_EQ(s, nullptr) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    std::string error;
    EXPECT_EQ(Sound::fromFile(soundTempPath("nothing-here.ogg"), &error), nullptr);
    EXPECT_NE(error.find("nothing-here.ogg"), std::string::npos) << error;
}

// A stream that claims a rate no output plays is refused like a broken header, not played as a
// song of hours (an instrumental at 1 Hz).
TEST(SoundLoad, RatesNoDevicePlaysAreRefused) {
    const std::vector<uint8_t> good = toneOgg(0.5, 1, 8000);
    ASSERT_GT(good.size(), 44u);
    const size_t rateAt = 28 + 12;  // the first page's one segment: type, "vorbis", version, channels
    ASSERT_EQ(std::memcmp(&good[29], "vorbis", 6), 0);
    for (uint32_t rate : {0u, 1u, 4000u, 7999u, 8000u, 44100u}) {
        std::vector<uint8_t> bytes = good;
        for (int b = 0; b < 4; ++b) bytes[rateAt + b] = static_cast<uint8_t>(rate >> (8 * b));
        fuzz::repairOggChecksums(bytes);
        std::string error;
        auto s = Sound::fromBytes(bytes, &error);
        if (rate >= 8000) {
            EXPECT_TRUE(s) << rate << ": " << error;
        } else {
            EXPECT_EQ(s, nullptr) << rate;
            // The Vorbis library itself refuses a rate of 0 as a broken header.
            const std::string expected = rate == 0 ? "broken Vorbis header" : "unsupported sample rate " + std::to_string(rate);
            EXPECT_NE(error.find(expected), std::string::npos) << error;
        }
    }
}

TEST(SoundLoad, LinksToEndlessDevicesAreRefusedAtOnce) {
    // The decoder would hunt for a first page in /dev/zero for good.
    for (const char* device : {"/dev/zero", "/dev/urandom"}) {
        const std::string link = soundTempPath("device.ogg");
        std::remove(link.c_str());
        ASSERT_EQ(::symlink(device, link.c_str()), 0);
        std::string error;
        EXPECT_EQ(Sound::fromFile(link, &error), nullptr) << device;
        EXPECT_NE(error.find("\"" + link + "\": is not a regular file"), std::string::npos) << error;
        std::remove(link.c_str());
    }
}

TEST(SoundLoad, RepairedPageChecksumsLoadAgain) {
    const std::vector<uint8_t> good = toneOgg(0.5, 2);
    std::string error;
    auto original = Sound::fromBytes(good, &error);
    ASSERT_TRUE(original) << error;
    // Every page's checksum spoiled: nothing reads; repaired: the same sound as before.
    std::vector<uint8_t> spoiled = good;
    int pages = 0;
    for (size_t i = 0; i + 27 <= spoiled.size(); ++i)
        if (std::memcmp(&spoiled[i], "OggS", 4) == 0) spoiled[i + 22] ^= 0xFF, ++pages;
    ASSERT_GT(pages, 2);
    EXPECT_EQ(Sound::fromBytes(spoiled, &error), nullptr);
    fuzz::repairOggChecksums(spoiled);
    EXPECT_EQ(spoiled, good);
}

TEST(SoundLoad, DecoderThatCannotBeSetUpStaysBroken) {
    // A file whose headers read but whose codebooks libvorbis cannot build: asked again after
    // the failure, libvorbis decoded with half-made books and divided by zero.
    std::ifstream in(std::string(KELVOR_TEST_DATA) + "/sound/unbuildable-codebook.ogg", std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GT(bytes.size(), 1000u);
    fuzz::repairOggChecksums(bytes);  // it was found by the fuzz target, which repairs them
    std::string error;
    auto decoder = VorbisDecoder::openMemory(std::make_shared<const std::vector<uint8_t>>(bytes), error);
    ASSERT_TRUE(decoder) << error;
    int16_t pcm[512 * 2];
    EXPECT_EQ(decoder->read(pcm, 512), -1);
    EXPECT_FALSE(decoder->error().empty());
    for (int again = 0; again < 3; ++again) {
        EXPECT_FALSE(decoder->seek(0));
        EXPECT_EQ(decoder->read(pcm, 512), -1);
    }
    auto sound = Sound::fromBytes(bytes, &error);
    if (sound) EXPECT_EQ(sound->get_length(), 0.0);
}

TEST(SoundLoad, TruncatedAudioKeepsWhatDecodes) {
    // Long enough that the audio pages, not the header pages, make up most of the file.
    std::vector<uint8_t> good = toneOgg(6.0, 2, 44100, 0.5f, 0.3f);
    std::vector<uint8_t> cut(good.begin(), good.begin() + good.size() * 3 / 4);
    std::string error;
    auto s = Sound::fromBytes(cut, &error);
    ASSERT_TRUE(s) << error;
    EXPECT_GT(s->get_length(), 1000.0);
    EXPECT_LT(s->get_length(), 5900.0);
}

TEST(SoundLoad, MutatedBytesNeverCrash) {
    const std::vector<uint8_t> good = toneOgg(0.2, 2);
    std::mt19937 rng(20261215);
    int loaded = 0;
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> b = good;
        int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            size_t at = rng() % b.size();
            switch (rng() % 4) {
                case 0: b[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
                case 1: b[at] = static_cast<uint8_t>(rng()); break;
                case 2: b.resize(std::max<size_t>(at, 1)); break;
                default: b.insert(b.begin() + static_cast<long>(at), static_cast<uint8_t>(rng())); break;
            }
        }
        std::string error;
        auto s = Sound::fromBytes(b, &error);
        if (!s) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        ++loaded;
        EXPECT_GE(s->get_length(), 0.0);
        EXPECT_LT(s->get_length(), 60.0 * 1000.0);
        if (auto c = s->play(s->get_length() / 2)) {
            EXPECT_GE(c->get_position(), 0.0);
            EXPECT_GE(c->get_leftPeak(), 0.0);
            c->stop();
        }
    }
    EXPECT_GT(loaded, 0) << "some mutations only touch audio packets and still load";
}

TEST(SoundChannel, PositionFollowsTheClockSmoothly) {
    DrivenClock clock;
    auto s = toneSound(1.0);
    ASSERT_TRUE(s);
    AudioDevice::update();  // mixed up to now...
    clock.advance(40);      // ...and not since: a playback started now has none of this
    auto c = s->play();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->get_position(), 0.0);
    // No frame update runs between these reads, and the refill thread may not have run either:
    // each read mixes up to now itself, so the play head moves on by just the time passed
    // instead of standing still and then jumping. The gaps straddle the refill interval and a
    // sound card's mixing period.
    double previous = 0.0;
    for (double gap : {7.0, 7.2, 0.0, 3.5, 10.0, 23.2, 0.5, 46.4, 1.0, 100.0}) {
        clock.advance(gap);
        double pos = c->get_position();
        EXPECT_NEAR(pos, clock.now() - 40, kFrameMs) << "after a gap of " << gap;
        EXPECT_GE(pos, previous) << "the play head never goes back";
        previous = pos;
    }
    c->stop();
}

// A sound card's reports, as the smoother sees them: the frames mixed so far, whole periods of
// 1024 frames at 44.1 kHz, read every 7 ms on a driven time line.
struct PeriodReports {
    static constexpr double kRate = 44100.0;
    static constexpr int64_t kPeriod = 1024;
    static constexpr double kPeriodMs = kPeriod * 1000.0 / kRate;
    int64_t first = 0;           // the start offset within the buffer
    double stallFromMs = 1e9;    // the mixer stops reporting here...
    double stallUntilMs = 1e9;   // ...and catches up at once here
    int64_t at(double ms) const {
        double mixedMs = ms >= stallFromMs && ms < stallUntilMs ? stallFromMs : ms;
        return first + static_cast<int64_t>(std::floor(mixedMs / kPeriodMs)) * kPeriod;
    }
};

TEST(PlayheadSmoother, MovesWithTheClockBetweenPeriodReports) {
    struct Case { const char* name; int64_t first; int64_t queuedEnd; };
    for (Case k : {Case{"from the start", 0, 441000}, Case{"from an offset", 26460, 441000},
                   Case{"short queue", 0, 20000}}) {
        PeriodReports reports{k.first};
        PlayheadSmoother smoother;
        smoother.restart(k.first);
        int64_t previous = k.first;
        for (double ms = 0; ms < 1000.0; ms += 7.0) {
            const int64_t raw = reports.at(ms);
            const int64_t estimate = smoother.next(raw, k.queuedEnd, ms, PeriodReports::kRate,
                                                   PeriodReports::kPeriodMs);
            EXPECT_GE(estimate, previous) << k.name << " at " << ms << ": never back";
            EXPECT_GE(estimate, k.first) << k.name << " at " << ms;
            EXPECT_LE(estimate, k.queuedEnd) << k.name << " at " << ms << ": not past the queue";
            EXPECT_LE(estimate, raw + PeriodReports::kPeriod / 2) << k.name << " at " << ms;
            // Past the first half period, and short of the queue's end, each read moves on by the
            // time passed instead of standing still and then jumping by a period.
            if (ms > PeriodReports::kPeriodMs / 2 + 7.0 && estimate < k.queuedEnd) {
                EXPECT_NEAR(estimate - previous, 7.0 * PeriodReports::kRate / 1000.0, 1.0)
                    << k.name << " at " << ms;
            }
            previous = estimate;
        }
        EXPECT_EQ(previous == k.queuedEnd, k.queuedEnd < 44100) << k.name;
    }
}

TEST(PlayheadSmoother, HoldsWhenTheReportsStall) {
    // The mixer is held up for five periods, then mixes all it owes at once.
    PeriodReports reports;
    reports.stallFromMs = 300.0;
    reports.stallUntilMs = 300.0 + 5 * PeriodReports::kPeriodMs;
    const int64_t stalledAt = reports.at(300.0);
    const double lead = (PeriodReports::kPeriodMs * 0.75 + 2.0) * PeriodReports::kRate / 1000.0;
    PlayheadSmoother smoother;
    int64_t previous = 0, highestInStall = 0;
    for (double ms = 0; ms < 800.0; ms += 7.0) {
        const int64_t raw = reports.at(ms);
        const int64_t estimate =
            smoother.next(raw, 441000, ms, PeriodReports::kRate, PeriodReports::kPeriodMs);
        EXPECT_GE(estimate, previous) << ms;
        if (raw == stalledAt && ms >= reports.stallFromMs) {
            // Carried on only so far past the last report: the output may have stopped.
            EXPECT_LE(estimate, stalledAt + lead + 1.0) << ms;
            highestInStall = std::max(highestInStall, estimate);
        }
        previous = estimate;
    }
    EXPECT_GE(highestInStall, stalledAt + lead - 1.0) << "the stall was reached and held";
    EXPECT_NEAR(previous, 800.0 * PeriodReports::kRate / 1000.0, PeriodReports::kPeriod)
        << "back on the reports once they resume";
}

TEST(SoundChannel, CompletesExactlyOnceAtTheEnd) {
    DrivenClock clock;
    auto s = toneSound(0.3);
    ASSERT_TRUE(s);
    auto c = s->play();
    ASSERT_TRUE(c);
    CompletionCounter done;
    done.attach(*c);
    clock.runFrames(700);
    EXPECT_EQ(done.count, 1);
    EXPECT_COMPLETED_AT(done, s->get_length(), 5.0);
    EXPECT_FALSE(c->isPlaying());
    EXPECT_NEAR(c->get_position(), 300.0, 1.0);
    EXPECT_EQ(c->get_leftPeak(), 0.0);
    c->stop();  // after the end: harmless, still one event
    clock.runFrames(50);
    EXPECT_EQ(done.count, 1);
}

TEST(SoundChannel, NoCompletionAfterStop) {
    DrivenClock clock;
    auto s = toneSound(0.2);
    ASSERT_TRUE(s);
    // Stopped midway, and stopped after the end was reached but before the frame update
    // that would have reported it.
    for (double waitMs : {60.0, 350.0}) {
        auto c = s->play();
        ASSERT_TRUE(c);
        CompletionCounter done;
        done.attach(*c);
        clock.advance(waitMs);
        double before = c->get_position();
        EXPECT_NEAR(before, std::min(waitMs, s->get_length()), kFrameMs);
        c->stop();
        EXPECT_FALSE(c->isPlaying());
        EXPECT_EQ(c->get_position(), before) << "position holds where it stopped";
        clock.runFrames(300);
        EXPECT_EQ(c->get_position(), before);
        EXPECT_EQ(done.count, 0) << "waited " << waitMs;
    }
}

TEST(SoundChannel, StopFromAnotherChannelsCompletionWins) {
    DrivenClock clock;
    auto shortOne = toneSound(0.1);
    ASSERT_TRUE(shortOne);
    auto a = shortOne->play();
    auto b = shortOne->play();
    ASSERT_TRUE(a && b);
    CompletionCounter da, db;
    da.attach(*a);
    db.attach(*b);
    // Whichever completes first stops the other inside its handler.
    a->addEventListener(SoundChannel::SOUND_COMPLETE, [&](Event&) { b->stop(); });
    b->addEventListener(SoundChannel::SOUND_COMPLETE, [&](Event&) { a->stop(); });
    clock.advance(250);  // both end before the update runs
    clock.runFrames(100);
    EXPECT_EQ(da.count + db.count, 1);
}

TEST(SoundChannel, StartOffsetAndLoops) {
    DrivenClock clock;
    struct Case { double length, start; int loops; double expectMs; };
    // The last case has more passes than one queue holds: later passes are queued as it plays.
    for (Case k : {Case{1.0, 600, 0, 400}, Case{0.3, 0, 2, 900}, Case{0.5, 200, 1, 600},
                   Case{0.1, 0, 7, 800}}) {
        auto s = toneSound(k.length);
        ASSERT_TRUE(s);
        auto c = s->play(k.start, k.loops);
        ASSERT_TRUE(c);
        const double started = clock.now();
        EXPECT_NEAR(c->get_position(), k.start, kFrameMs);
        CompletionCounter done;
        done.attach(*c);
        double lowest = 1e9, highest = -1;
        clock.runFrames(k.expectMs + 400, [&] {
            if (c->isPlaying()) {
                double p = c->get_position();
                lowest = std::min(lowest, p);
                highest = std::max(highest, p);
            }
            return done.count > 0;
        });
        clock.runFrames(80);  // a second completion would show up here
        EXPECT_EQ(done.count, 1) << k.start << " x" << k.loops;
        // Every pass plays from the start time to the end of the sound.
        const double played = (s->get_length() - k.start) * (k.loops + 1);
        EXPECT_NEAR(played, k.expectMs, 10.0);
        EXPECT_COMPLETED_AT(done, started + played, 5.0);
        EXPECT_GE(lowest, k.start - 1.0) << "each loop starts again at the start time";
        EXPECT_LE(highest, k.length * 1000.0 + 1.0);
    }
}

TEST(SoundChannel, StartAtOrPastTheEndCompletesAtOnce) {
    DrivenClock clock;
    auto s = toneSound(0.2);
    ASSERT_TRUE(s);
    for (double start : {200.0, 5000.0}) {
        auto c = s->play(start, 3);
        ASSERT_TRUE(c);
        CompletionCounter done;
        done.attach(*c);
        AudioDevice::update();  // no time passes
        EXPECT_EQ(done.count, 1) << start;
        EXPECT_NEAR(c->get_position(), 200.0, 1.0);
    }
}

TEST(SoundChannel, VolumeAndPanScaleThePeaks) {
    // Left at 0.8, right at 0.4 of full scale.
    auto s = toneSound(1.0, 2, 44100, 0.8f, 0.5f);
    ASSERT_TRUE(s);
    struct Case { double volume, pan, left, right; };
    for (Case k : {Case{1.0, 0.0, 0.8, 0.4}, Case{0.5, 0.0, 0.4, 0.2}, Case{1.0, 1.0, 0.0, 0.4},
                   Case{1.0, -1.0, 0.8, 0.0}, Case{1.0, 0.5, 0.4, 0.4}, Case{0.0, 0.0, 0.0, 0.0},
                   Case{2.0, -3.0, 0.8, 0.0}}) {
        auto c = s->play(100);
        ASSERT_TRUE(c);
        c->set_soundTransform(SoundTransform(k.volume, k.pan));
        EXPECT_EQ(c->get_soundTransform().volume, k.volume);
        EXPECT_EQ(c->get_soundTransform().pan, k.pan);
        EXPECT_NEAR(c->get_leftPeak(), k.left, 0.06) << k.volume << " " << k.pan;
        EXPECT_NEAR(c->get_rightPeak(), k.right, 0.06) << k.volume << " " << k.pan;
        c->stop();
    }
    auto mono = toneSound(0.5, 1, 44100, 0.6f);
    auto c = mono->play(0, 0, SoundTransform(0.5, 0.0));
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->get_leftPeak(), 0.3, 0.05);
    EXPECT_NEAR(c->get_rightPeak(), 0.3, 0.05);
    c->stop();
}

TEST(SoundTransformValue, GainsClampAndSplitByPan) {
    struct Case { double volume, pan, left, right; };
    for (Case k : {Case{1, 0, 1, 1}, Case{0.5, 0.25, 0.375, 0.5}, Case{1, -0.25, 1, 0.75},
                   Case{-1, 0, 0, 0}, Case{1.5, 2, 0, 1}, Case{NAN, NAN, 0, 0}}) {
        SoundTransform t(k.volume, k.pan);
        EXPECT_DOUBLE_EQ(t.leftGain(), k.left) << k.volume << " " << k.pan;
        EXPECT_DOUBLE_EQ(t.rightGain(), k.right) << k.volume << " " << k.pan;
    }
}

TEST(SoundChannel, LongTrackIsStreamedAndPlaysPastTheFirstBuffers) {
    DrivenClock clock;
    std::string error;
    auto s = Sound::fromFile(longTrackPath(), &error);
    ASSERT_TRUE(s) << error;
    EXPECT_TRUE(s->isStreamed());
    EXPECT_NEAR(s->get_length(), 15000.0, 3.0);
    auto c = s->play();
    ASSERT_TRUE(c);
    clock.runFrames(1400, {}, 1000.0 / 60);  // the first decode covers 500 ms: this needs refills
    EXPECT_NEAR(c->get_position(), clock.now(), kFrameMs);
    EXPECT_GT(c->get_leftPeak(), 0.2);
    c->stop();
}

TEST(SoundChannel, StreamSeeksStartOffsetAndCompletesWithLoops) {
    DrivenClock clock;
    auto s = Sound::fromFile(longTrackPath());
    ASSERT_TRUE(s);
    struct Case { double start; int loops; double expectMs; };
    for (Case k : {Case{13800, 0, 1200}, Case{14700, 1, 600}}) {
        auto c = s->play(k.start, k.loops);
        ASSERT_TRUE(c);
        const double started = clock.now();
        EXPECT_NEAR(c->get_position(), k.start, kFrameMs);
        CompletionCounter done;
        done.attach(*c);
        double lowest = 1e9;
        clock.runFrames(k.expectMs + 400, [&] {
            if (c->isPlaying()) lowest = std::min(lowest, c->get_position());
            return done.count > 0;
        });
        clock.runFrames(80);
        EXPECT_EQ(done.count, 1) << k.start;
        const double played = (s->get_length() - k.start) * (k.loops + 1);
        EXPECT_NEAR(played, k.expectMs, 10.0);
        EXPECT_COMPLETED_AT(done, started + played, 5.0);
        EXPECT_GE(lowest, k.start - 1.0);
        EXPECT_NEAR(c->get_position(), 15000.0, 1.0);
    }
}

TEST(SoundChannel, StreamThatRunsDryResumesInsteadOfEnding) {
    DrivenClock clock;
    auto s = Sound::fromFile(longTrackPath());
    ASSERT_TRUE(s);
    auto c = s->play();
    ASSERT_TRUE(c);
    CompletionCounter done;
    done.attach(*c);
    AudioDevice::update();  // fills the queue; nothing refills it until the next update
    // Longer than the queued audio lasts, with no refill in between.
    clock.advance(1500);
    AudioDevice::update();
    EXPECT_TRUE(c->isPlaying());
    EXPECT_EQ(done.count, 0);
    double before = c->get_position();
    EXPECT_GT(before, 500.0) << "played past the first decode";
    EXPECT_LT(before, 1500.0) << "resumes where the audio ran out, not where the clock is";
    clock.runFrames(100);
    EXPECT_NEAR(c->get_position(), before + 100.0, kFrameMs);
    clock.advance(300);
    EXPECT_NEAR(c->get_position(), before + 400.0, kFrameMs);
    EXPECT_EQ(done.count, 0);
    c->stop();
}

TEST(SoundChannel, RunningOutOfSourcesGivesNullThenRecovers) {
    auto s = toneSound(0.5);
    ASSERT_TRUE(s);
    std::vector<std::shared_ptr<SoundChannel>> channels;
    bool gotNull = false;
    for (int i = 0; i < 400 && !gotNull; ++i) {
        auto c = s->play();
        if (c) channels.push_back(c);
        else gotNull = true;
    }
    EXPECT_TRUE(gotNull) << "OpenAL's source limit was never reached";
    EXPECT_FALSE(channels.empty());
    for (auto& c : channels) c->stop();
    auto again = s->play();
    EXPECT_TRUE(again);
    if (again) again->stop();
}

TEST(SoundChannel, EmptySoundDoesNotPlay) {
    Sound empty;
    EXPECT_EQ(empty.play(), nullptr);
    EXPECT_EQ(empty.get_length(), 0.0);
}

// The fallbacks run in a fresh process (the device is opened once per process).
TEST(SoundFallbackDeathTest, ClockRunsWithoutAnyOutput) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (AudioDevice::Mode mode : {AudioDevice::Mode::Loopback, AudioDevice::Mode::Silent}) {
        EXPECT_EXIT(
            {
                DrivenClock clock;
                if (!AudioDevice::preferMode(mode)) std::_Exit(2);
                if (AudioDevice::shared()->mode() != mode) std::_Exit(3);
                auto s = Sound::fromBytes(toneOgg(0.3));
                auto c = s ? s->play(100) : nullptr;
                if (!c) std::_Exit(4);
                clock.advance(100);
                if (std::abs(c->get_position() - 200.0) > kFrameMs) std::_Exit(5);
                int completions = 0;
                c->addEventListener(SoundChannel::SOUND_COMPLETE, [&](Event&) { ++completions; });
                auto late = s->play(5000);  // past the end: completes at once, at the end
                if (!late) std::_Exit(4);
                late->addEventListener(SoundChannel::SOUND_COMPLETE, [&](Event&) { ++completions; });
                clock.runFrames(400);
                if (std::abs(c->get_position() - 300.0) > 1.0) std::_Exit(7);
                if (std::abs(late->get_position() - 300.0) > 1.0) std::_Exit(8);
                std::_Exit(completions == 2 ? 0 : 6);
            },
            ::testing::ExitedWithCode(0), "")
            << (mode == AudioDevice::Mode::Silent ? "silent" : "loopback");
    }
}

// With an output device (OpenAL's null one here) offsets come from the device's own mixing
// thread, in real time: only what holds at any moment is checked.
TEST(SoundFallbackDeathTest, OutputDeviceComesFirstWhenThereIsOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (!AudioDevice::preferMode(AudioDevice::Mode::Output)) std::_Exit(2);
            auto device = AudioDevice::shared();
            if (device->mode() != AudioDevice::Mode::Output || !(device->periodMs() > 0.0))
                std::_Exit(3);
            auto s = Sound::fromBytes(toneOgg(1.0));
            auto c = s ? s->play(400) : nullptr;
            if (!c) std::_Exit(4);
            const double first = c->get_position();
            if (first < 400.0 - kFrameMs || first > 1000.0) std::_Exit(5);
            c->stop();
            const double held = c->get_position();
            if (held < first || c->get_position() != held) std::_Exit(6);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
