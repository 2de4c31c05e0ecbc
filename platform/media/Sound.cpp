/*
 * Turns Ogg Vorbis data, from a path or from bytes, into a shared SoundData and starts playbacks
 * from it. A load runs through decode(), which either keeps the whole PCM or leaves the sound
 * streamed, then through adopt(), which replaces data, tags and error together. load() also posts
 * events through the device instead of dispatching them itself. A channel gets its own shared
 * pointer to the data, so close() or a reload leaves running playbacks with what they started
 * with.
 */
#include "platform/media/Sound.h"

#include <algorithm>

#include "platform/media/AudioDevice.h"
#include "platform/media/SoundChannel.h"
#include "platform/media/SoundData.h"
#include "platform/media/VorbisDecoder.h"

namespace platform {

namespace {

// Whole decodes stop here even when the stream cannot tell its length (about 130 MB).
constexpr int64_t kMaxWholeSeconds = 20 * 60;
constexpr long kDecodeChunk = 4096;

struct Origin {
    std::string path;
    VorbisDecoder::Bytes bytes;
};

std::shared_ptr<const SoundData> decode(const Origin& origin, ID3Info& tags, std::string& error) {
    auto data = std::make_shared<SoundData>();
    data->path = origin.path;
    data->bytes = origin.bytes;
    std::unique_ptr<VorbisDecoder> decoder = data->openDecoder(error);
    if (!decoder) return nullptr;
    tags = decoder->tags();
    data->channels = decoder->channels();
    data->rate = decoder->sampleRate();
    int64_t total = decoder->totalFrames();
    // At 44100 Hz the limit is 441000 frames, and a sound of exactly that length is still decoded
    // whole. An unknown length is negative here, so it also takes the whole decode below.
    if (total > static_cast<int64_t>(Sound::kStreamAboveSeconds * data->rate)) {
        // The path and bytes stay in data, since each playback opens its own decoder from them.
        data->streamed = true;
        data->frames = total;
        return data;
    }
    // With an unknown length at 44100 Hz the cap is 1200 * 44100 = 52920000 frames; audio past it
    // is dropped.
    int64_t cap = total >= 0 ? total : kMaxWholeSeconds * data->rate;
    if (total >= 0) data->pcm.reserve(static_cast<size_t>(total * data->channels));
    std::vector<int16_t> chunk(static_cast<size_t>(kDecodeChunk * data->channels));
    int64_t frames = 0;
    while (frames < cap) {
        // The last read asks only for what is left under the cap: 5000 frames are read as 4096 and
        // then 904.
        long n = decoder->read(chunk.data(), static_cast<long>(std::min<int64_t>(kDecodeChunk, cap - frames)));
        if (n < 0) {
            // Damage after some audio keeps what decoded; damage before any is an error.
            if (frames == 0) {
                error = (origin.path.empty() ? std::string("sound data") : "sound file \"" + origin.path + "\"") +
                        ": " + decoder->error();
                return nullptr;
            }
            break;
        }
        if (n == 0) break;
        data->pcm.insert(data->pcm.end(), chunk.begin(), chunk.begin() + n * data->channels);
        frames += n;
    }
    // The count really read, not the reported length, so that pcm holds exactly frames * channels
    // samples and can be indexed by frame.
    data->frames = frames;
    data->bytes.reset();  // whole in memory: the compressed copy is no longer needed
    data->path.clear();
    return data;
}

}  // namespace

Sound::Sound() = default;
Sound::~Sound() = default;

std::shared_ptr<Sound> Sound::fromFile(const std::string& path, std::string* error) {
    auto sound = std::make_shared<Sound>();
    if (!sound->loadFile(path)) {
        if (error) *error = sound->error();
        return nullptr;
    }
    return sound;
}

std::shared_ptr<Sound> Sound::fromBytes(std::vector<uint8_t> bytes, std::string* error) {
    auto sound = std::make_shared<Sound>();
    if (!sound->loadCompressedDataFromByteArray(std::move(bytes))) {
        if (error) *error = sound->error();
        return nullptr;
    }
    return sound;
}

// A failed load also drops the sound and tags held before. data_ is assigned first because the
// next lines test it, not the moved-from argument.
bool Sound::adopt(std::shared_ptr<const SoundData> data, ID3Info tags, std::string error) {
    data_ = std::move(data);
    id3_ = data_ ? std::move(tags) : ID3Info{};
    error_ = data_ ? std::string() : std::move(error);
    return data_ != nullptr;
}

bool Sound::loadFile(const std::string& path) {
    ID3Info tags;
    std::string error;
    auto data = decode(Origin{path, nullptr}, tags, error);
    return adopt(std::move(data), std::move(tags), std::move(error));
}

bool Sound::loadCompressedDataFromByteArray(const std::vector<uint8_t>& bytes, size_t length) {
    length = std::min(length, bytes.size());
    return loadCompressedDataFromByteArray(std::vector<uint8_t>(bytes.begin(), bytes.begin() + length));
}

bool Sound::loadCompressedDataFromByteArray(std::vector<uint8_t> bytes) {
    ID3Info tags;
    std::string error;
    // Shared ownership lets a streamed sound keep the compressed bytes for its later decoders.
    auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    auto data = decode(Origin{"", shared}, tags, error);
    return adopt(std::move(data), std::move(tags), std::move(error));
}

void Sound::load(const std::string& url) {
    std::string path = url;
    if (path.rfind("file://", 0) == 0) path = path.substr(7);
    // Only local files: a sound address never makes the game reach out to the network.
    bool remote = path.find("://") != std::string::npos;
    bool ok = false;
    if (remote) {
        adopt(nullptr, {}, "sound address \"" + url + "\" is not a local file");
    } else {
        ok = loadFile(path);
    }
    std::shared_ptr<AudioDevice> device = AudioDevice::shared();
    // A weak pointer, so a waiting event does not keep the sound alive. The tags event is posted
    // before COMPLETE, and only when some tag has text.
    std::weak_ptr<EventDispatcher> self = weak_from_this();
    if (ok && !id3_.empty()) device->post(self, ID3);
    device->post(self, ok ? COMPLETE : IO_ERROR);
}

void Sound::close() { data_.reset(); }

double Sound::get_length() const { return data_ ? data_->lengthMs() : 0.0; }
bool Sound::isStreamed() const { return data_ && data_->streamed; }
int Sound::sampleRate() const { return data_ ? data_->rate : 0; }
int Sound::channelCount() const { return data_ ? data_->channels : 0; }

std::shared_ptr<SoundChannel> Sound::play(double startTime, int loops, const SoundTransform& transform) {
    if (!data_) return nullptr;
    return SoundChannel::start(data_, startTime, loops, transform);
}

}  // namespace platform
