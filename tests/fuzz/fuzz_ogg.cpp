// Ogg Vorbis input from mods: opening, decoding, seeking and whole-sound loading must never
// crash, hang or read out of bounds, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/Sound.h"
#include "platform/media/VorbisDecoder.h"
#include "tests/fuzz/Checksums.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // With the page checksums made right again, mutations reach the decoder instead of being
    // dropped as damaged pages.
    std::vector<uint8_t> repaired(data, data + size);
    fuzz::repairOggChecksums(repaired);
    auto bytes = std::make_shared<const std::vector<uint8_t>>(repaired);
    std::string error;
    if (auto decoder = platform::VorbisDecoder::openMemory(bytes, error)) {
        std::vector<int16_t> pcm(4096 * 2);
        int64_t frames = 0;
        // Bounded: a tiny file may claim hours of audio.
        while (frames < 30 * 48000) {
            long n = decoder->read(pcm.data(), 4096);
            if (n <= 0) break;
            frames += n;
        }
        if (decoder->seek(frames / 2)) decoder->read(pcm.data(), 512);
    }
    auto sound = platform::Sound::fromBytes(std::move(repaired), &error);
    if (sound) (void)sound->get_length();
    return 0;
}
