#include "source/editors/chart/ChartAudio.h"

#include "engine/PxG.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "platform/media/VorbisDecoder.h"
#include "platform/system/FileSystem.h"
#include "platform/utils/Assets.h"
#include "runtime/Trace.h"
#include "source/content/Paths.h"
#include "source/play/Conductor.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <cmath>
#include <cstring>

RT_REGISTER_CLASS(ChartAudio)

namespace {

// Decoded samples kept per track: about 23 minutes of 48 kHz stereo. Past it the waveform shows
// silence, so a hostile file cannot take the memory.
constexpr std::size_t kMaxBufferBytes = std::size_t(256) << 20;

// The song folder comes from the chart: one name, nothing that climbs out of "songs/".
bool usableFolder(const std::string& songFolder) {
    if (Paths::isSafeName(songFolder)) return true;
    RT_TRACE("The song folder \"" + songFolder + "\" is not a plain name; its tracks are not loaded");
    return false;
}

std::string assetId(const std::string& songFolder, int track) {
    return "songs:assets/songs/" + songFolder + "/" + ChartAudio::trackName(track) + "." + Paths::SOUND_EXT;
}

}  // namespace

std::string ChartAudio::trackName(int track) { return track == INSTRUMENTAL ? "Inst" : "Voices"; }

PxSoundSource ChartAudio::trackSound(const std::string& songFolder, int track) {
    if (!usableFolder(songFolder)) return {};
    return track == INSTRUMENTAL ? Paths::inst(songFolder) : Paths::voices(songFolder);
}

std::optional<std::string> ChartAudio::trackFile(const std::string& songFolder, int track) {
    if (!usableFolder(songFolder)) return std::nullopt;
    const std::string modFile = Paths::modFolders("songs/" + songFolder + "/" + trackName(track) + "." + Paths::SOUND_EXT);
    if (platform::FileSystem::isFile(modFile)) return modFile;
    const std::string id = assetId(songFolder, track);
    if (!platform::Assets::exists(id)) return std::nullopt;
    if (auto path = platform::Assets::getPath(id)) return *path;
    return std::nullopt;
}

ChartAudioBufferPtr ChartAudio::decodeFile(const std::string& path) {
    std::string error;
    auto decoder = platform::VorbisDecoder::openFile(path, error);
    if (!decoder) {
        RT_TRACE("No waveform for " + path + ": " + error);
        return nullptr;
    }
    const int channels = decoder->channels();
    if (channels < 1 || channels > 2 || decoder->sampleRate() <= 0) {
        RT_TRACE("No waveform for " + path + ": unusable channel count or sample rate");
        return nullptr;
    }
    auto buffer = std::make_shared<ChartAudioBuffer>();
    buffer->sampleRate = decoder->sampleRate();
    std::vector<uint8_t>& data = buffer->data;
    // Room for the whole track up front when the stream tells its length (kept within the cap):
    // the frames are then written in place, with no regrowth while a track of minutes decodes.
    if (decoder->totalFrames() > 0)
        data.reserve(std::size_t(std::min<int64_t>(decoder->totalFrames(), int64_t(kMaxBufferBytes / 4))) * 4);
    std::vector<int16_t> chunk(4096 * 2);
    while (true) {
        const long got = decoder->read(chunk.data(), 4096);
        if (got < 0) {
            RT_TRACE("The waveform of " + path + " stops early: " + decoder->error());
            break;
        }
        if (got == 0) break;
        if (data.size() + std::size_t(got) * 4 > kMaxBufferBytes) {
            RT_TRACE("The waveform of " + path + " is cut: the track is too long");
            break;
        }
        const std::size_t at = data.size();
        data.resize(at + std::size_t(got) * 4);
        uint8_t* out = data.data() + at;
        for (long f = 0; f < got; ++f, out += 4) {
            // Frames of two channels, 16-bit little-endian; a mono sample is doubled.
            const uint16_t left = static_cast<uint16_t>(chunk[std::size_t(f * channels)]);
            const uint16_t right = channels == 2 ? static_cast<uint16_t>(chunk[std::size_t(f * 2 + 1)]) : left;
            out[0] = uint8_t(left & 0xFF);
            out[1] = uint8_t(left >> 8);
            out[2] = uint8_t(right & 0xFF);
            out[3] = uint8_t(right >> 8);
        }
    }
    if (buffer->data.empty()) return nullptr;
    return buffer;
}

PxSoundPtr ChartAudio::loadVocals(const std::string& songFolder, const PxSoundPtr& oldVocals) {
    if (PxG::sound && PxG::sound->music) PxG::sound->music->stop();
    if (oldVocals) oldVocals->stop();
    const PxSoundSource source = trackSound(songFolder, VOCALS);
    auto vocals = std::make_shared<PxSound>();
    const bool exists = source.sound || (source.key && platform::Assets::exists(*source.key));
    if (exists) {
        vocals->loadEmbedded(source);
        if (PxG::sound && PxG::sound->list) PxG::sound->list->add(vocals);
    }
    return vocals;
}

void ChartAudio::generateSong(const std::string& songFolder, std::optional<double> volume, bool muted,
                              rt::Function onComplete) {
    if (!PxG::sound) return;
    PxG::sound->playMusic(trackSound(songFolder, INSTRUMENTAL), MUSIC_VOLUME, true);
    const PxSoundPtr music = PxG::sound->music;
    if (!music) return;
    if (volume) music->set_volume(*volume);
    if (muted) music->set_volume(0);
    music->onComplete = std::move(onComplete);
}

double ChartAudio::parkTracks(const PxSoundPtr& vocals, double sectionStartMs) {
    const double at = std::isfinite(sectionStartMs) ? sectionStartMs : 0;
    if (PxG::sound && PxG::sound->music) PxG::sound->music->pause();
    Conductor::songPosition = at;
    if (PxG::sound && PxG::sound->music) PxG::sound->music->set_time(at);
    if (vocals) {
        vocals->pause();
        vocals->set_time(at);
    }
    return at;
}

void ChartAudio::rewindTracks(const PxSoundPtr& vocals) {
    if (PxG::sound && PxG::sound->music) PxG::sound->music->pause();
    Conductor::songPosition = 0;
    if (vocals) {
        vocals->pause();
        vocals->set_time(0);
    }
}

namespace {

// A track file as it is now: its full path, size and last change. A file written since (or
// another file at the path) differs in one of them.
struct TrackStamp {
    std::string path;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type changed{};
    bool operator==(const TrackStamp&) const = default;
};

std::optional<TrackStamp> stampOf(const std::string& file) {
    std::error_code ec;
    TrackStamp s;
    s.path = std::filesystem::absolute(file, ec).lexically_normal().string();
    if (ec) return std::nullopt;
    s.size = std::filesystem::file_size(s.path, ec);
    if (ec) return std::nullopt;
    s.changed = std::filesystem::last_write_time(s.path, ec);
    if (ec) return std::nullopt;
    return s;
}

// The last samples decoded for each track. The editor is made anew on every visit and after
// every play-test, and decoding the two tracks was most of its opening frame; the samples are
// only read, so the next editor takes them as they are. One song's two tracks are kept.
struct DecodedTrack {
    TrackStamp stamp;
    ChartAudioBufferPtr buffer;
};
std::array<DecodedTrack, 2>& decodedTracks() {
    static std::array<DecodedTrack, 2> tracks;
    return tracks;
}

}  // namespace

ChartAudioBufferPtr ChartAudio::decodeTrack(const std::string& file, int track) {
    DecodedTrack& kept = decodedTracks()[std::size_t(track == INSTRUMENTAL ? INSTRUMENTAL : VOCALS)];
    const std::optional<TrackStamp> stamp = stampOf(file);
    if (stamp && kept.buffer && kept.stamp == *stamp) return kept.buffer;
    kept = {};
    ChartAudioBufferPtr buffer = decodeFile(file);
    if (stamp && buffer) kept = {*stamp, buffer};
    return buffer;
}

void ChartAudio::loadAudioBuffer(const std::string& songFolder, Buffers& buffers) {
    for (int track : {INSTRUMENTAL, VOCALS}) {
        buffers[std::size_t(track)] = nullptr;
        if (auto file = trackFile(songFolder, track)) buffers[std::size_t(track)] = decodeTrack(*file, track);
    }
}

bool ChartAudio::metronomeTicks(double songPosition, double lastPosition, double bpm, double offsetMs) {
    if (!(bpm > 0) || !std::isfinite(bpm) || !std::isfinite(songPosition) || !std::isfinite(lastPosition) ||
        !std::isfinite(offsetMs))
        return false;
    const double interval = 60 / bpm;
    const double a = std::floor((songPosition + offsetMs) / interval / 1000);
    const double b = std::floor((lastPosition + offsetMs) / interval / 1000);
    return a != b;
}

void ChartAudio::playMetronome() {
    if (PxG::sound) PxG::sound->play(Paths::sound("Metronome_Tick"));
}

std::string ChartAudio::hitSoundName(const rt::Dynamic& player1, int direction) {
    if (player1.isString() && player1.asString() == "gf") return "GF_" + std::to_string(((direction % 4) + 4) % 4 + 1);
    return "ChartingTick";
}

void ChartAudio::playHitSound(const std::string& name, double pan) {
    if (!PxG::sound) return;
    if (const PxSoundPtr sound = PxG::sound->play(Paths::sound(name))) sound->set_pan(pan);
}

void ChartAudio::describe(rt::ClassBuilder<ChartAudio>& c) {
    c.name("ChartAudio").parent<rt::Object>();
    c.staticFunction("trackName", &trackName);
    c.staticFunction("metronomeTicks", &metronomeTicks);
    c.staticFunction("hitSoundName", &hitSoundName);
}
