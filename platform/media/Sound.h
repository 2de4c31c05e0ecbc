#pragma once
// A playable sound loaded from Ogg Vorbis data. Short sounds are decoded whole; long ones
// (over kStreamAboveSeconds) are decoded while they play, from their file or bytes.
// Loading never throws: a broken file leaves the sound empty with an error text.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/ID3Info.h"
#include "platform/events/EventDispatcher.h"
#include "platform/media/SoundTransform.h"

namespace platform {

class SoundChannel;
struct SoundData;

class Sound : public EventDispatcher, public std::enable_shared_from_this<Sound> {
public:
    // Events: "complete" and "id3" after load(), "ioError" when it fails.
    static constexpr const char* COMPLETE = "complete";
    static constexpr const char* ID3 = "id3";
    static constexpr const char* IO_ERROR = "ioError";
    static constexpr double kStreamAboveSeconds = 10.0;

    Sound();
    ~Sound() override;

    // Factories for the asset libraries and for files read from mods: null on failure, with
    // the reason in *error when given.
    static std::shared_ptr<Sound> fromFile(const std::string& path, std::string* error = nullptr);
    static std::shared_ptr<Sound> fromBytes(std::vector<uint8_t> bytes, std::string* error = nullptr);

    // Synchronous loads into this sound; false on failure (see error()).
    bool loadFile(const std::string& path);
    bool loadCompressedDataFromByteArray(const std::vector<uint8_t>& bytes, size_t length);
    bool loadCompressedDataFromByteArray(std::vector<uint8_t> bytes);
    // Loads a local file ("file://" prefix allowed); "id3" and "complete" (or "ioError")
    // follow at the next AudioDevice::update(), as for a stream.
    void load(const std::string& url);
    void close();

    // Length in milliseconds (0 when empty).
    double get_length() const;
    const ID3Info& get_id3() const { return id3_; }
    bool isLoaded() const { return data_ != nullptr; }
    bool isStreamed() const;
    int sampleRate() const;
    int channelCount() const;
    const std::string& error() const { return error_; }

    // Starts a playback at startTime (ms), repeated `loops` more times from startTime; null
    // when the sound is empty or no output channel can be opened.
    std::shared_ptr<SoundChannel> play(double startTime = 0.0, int loops = 0,
                                       const SoundTransform& transform = SoundTransform());

private:
    bool adopt(std::shared_ptr<const SoundData> data, ID3Info tags, std::string error);

    std::shared_ptr<const SoundData> data_;
    ID3Info id3_;
    std::string error_;
};

}  // namespace platform
