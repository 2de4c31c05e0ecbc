/*
 * Frees a sound's OpenAL buffer if its device still exists, and opens decoders from the path or,
 * when that is empty, the bytes.
 */
#include "platform/media/SoundData.h"

#include "platform/media/AudioDevice.h"

namespace platform {

SoundData::~SoundData() {
    if (buffer == 0) return;
    if (auto device = bufferOwner.lock()) device->deleteBuffer(buffer);
}

std::unique_ptr<VorbisDecoder> SoundData::openDecoder(std::string& error) const {
    if (!path.empty()) return VorbisDecoder::openFile(path, error);
    return VorbisDecoder::openMemory(bytes, error);
}

}  // namespace platform
