/*
 * Feeds Ogg Vorbis data from a file or a shared byte buffer to libvorbisfile through callbacks,
 * and hands it out as 16-bit frames in one or two channels. Both factories fill one source in Impl
 * and pass through open(), which checks layout and rate, so a caller only receives a decoder that
 * passed. read() and seek() work on the single position kept in vf, so two playbacks at different
 * places need two decoders. A failure that leaves the library half set up latches broken_, and
 * neither method enters it again.
 */
#include "platform/media/VorbisDecoder.h"

#include "platform/system/FileSystem.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <unistd.h>

namespace platform {

namespace {

// No output device plays below 8 kHz: a slower stream would only stretch a song into silence.
constexpr int kMinRate = 8000;
constexpr int kMaxRate = 384000;
// The widest layout Vorbis names (7.1), which is folded to stereo. A stream of more channels
// (up to 255) costs a decode of each of them for two that play: a song would fall to a few
// frames a second.
constexpr int kMaxChannels = 8;

// The callbacks only borrow this handle; Impl's destructor closes it.
struct FileSource {
    std::FILE* file = nullptr;
};

struct MemorySource {
    VorbisDecoder::Bytes bytes;
    size_t offset = 0;
};

size_t fileRead(void* ptr, size_t size, size_t count, void* src) {
    return std::fread(ptr, size, count, static_cast<FileSource*>(src)->file);
}
int fileSeek(void* src, ogg_int64_t offset, int whence) {
    return fseeko(static_cast<FileSource*>(src)->file, static_cast<off_t>(offset), whence);
}
long fileTell(void* src) { return static_cast<long>(ftello(static_cast<FileSource*>(src)->file)); }

// Counts whole items, as fread does: with 100 bytes left, size 1 and count 4096 it copies and
// returns 100, and 0 at the end. The test for size 0 keeps the division below defined.
size_t memRead(void* ptr, size_t size, size_t count, void* src) {
    auto* m = static_cast<MemorySource*>(src);
    if (size == 0) return 0;
    size_t left = m->bytes->size() - m->offset;
    size_t n = std::min(count, left / size);
    if (n) std::memcpy(ptr, m->bytes->data() + m->offset, n * size);
    m->offset += n * size;
    return n;
}
// Follows fseek: an unknown whence or a target outside the buffer gives -1 and leaves the offset
// as it was. Offsets therefore stay within 0 to size, the end included, and the subtraction in
// memRead cannot wrap.
int memSeek(void* src, ogg_int64_t offset, int whence) {
    auto* m = static_cast<MemorySource*>(src);
    ogg_int64_t base = whence == SEEK_SET ? 0
                     : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m->offset)
                     : whence == SEEK_END ? static_cast<ogg_int64_t>(m->bytes->size())
                     : -1;
    if (base < 0) return -1;
    ogg_int64_t to = base + offset;
    if (to < 0 || to > static_cast<ogg_int64_t>(m->bytes->size())) return -1;
    m->offset = static_cast<size_t>(to);
    return 0;
}
long memTell(void* src) { return static_cast<long>(static_cast<MemorySource*>(src)->offset); }

std::string describe(int code) {
    switch (code) {
        case OV_EREAD: return "read error";
        case OV_ENOTVORBIS: return "not Ogg Vorbis data";
        case OV_EVERSION: return "unsupported Vorbis version";
        case OV_EBADHEADER: return "broken Vorbis header";
        case OV_EFAULT: return "internal decoder fault";
        case OV_EBADLINK: return "broken Ogg stream link";
        case OV_ENOSEEK: return "stream is not seekable";
        case OV_EINVAL: return "invalid stream";
        case OV_HOLE: return "gap in the data";
        default: return "decoding error " + std::to_string(code);
    }
}

// NaN is the one value unequal to itself; it becomes silence here because clamp would let it
// through to the integer conversion. Scaling by 32767 maps -1 to -32767 and 1 to 32767, so both
// ends fit in 16 bits.
int16_t toSample(float v) {
    if (!(v == v)) return 0;
    float s = std::clamp(v, -1.0f, 1.0f) * 32767.0f;
    return static_cast<int16_t>(std::lrint(s));
}

void readTags(OggVorbis_File& vf, ID3Info& tags) {
    vorbis_comment* vc = ov_comment(&vf, -1);
    if (!vc) return;
    struct { const char* key; std::string ID3Info::*field; } keys[] = {
        {"TITLE", &ID3Info::songName}, {"ARTIST", &ID3Info::artist}, {"ALBUM", &ID3Info::album},
        {"COMMENT", &ID3Info::comment}, {"DESCRIPTION", &ID3Info::comment},
        {"GENRE", &ID3Info::genre}, {"DATE", &ID3Info::year}};
    // Entries have the form KEY=value and carry their own length. The key is compared without
    // regard to case and over its full length: "title=Song" has its '=' at 5, the length of TITLE,
    // and yields "Song". An entry with no '=' is skipped.
    for (int i = 0; i < vc->comments; ++i) {
        const char* c = vc->user_comments[i];
        int len = vc->comment_lengths ? vc->comment_lengths[i] : 0;
        if (!c || len <= 0) continue;
        std::string entry(c, static_cast<size_t>(len));
        size_t eq = entry.find('=');
        if (eq == std::string::npos) continue;
        // The first non-empty value wins. COMMENT and DESCRIPTION fill the same field, so
        // whichever the stream lists first is kept.
        for (auto& k : keys) {
            if (eq == std::strlen(k.key) && strncasecmp(entry.c_str(), k.key, eq) == 0 &&
                (tags.*k.field).empty())
                tags.*k.field = entry.substr(eq + 1);
        }
    }
}

}  // namespace

// The library keeps pointers into this object (the source passed to it is a member), so it lives
// on the heap and must not move while vf is open. vf is cleared before the file it reads from is
// closed. opened is set only after a successful open, since a failed one has already cleared vf.
struct VorbisDecoder::Impl {
    OggVorbis_File vf{};
    bool opened = false;
    FileSource file;
    MemorySource memory;
    bool fromFile = false;

    ~Impl() {
        if (opened) ov_clear(&vf);
        if (file.file) std::fclose(file.file);
    }
};

VorbisDecoder::VorbisDecoder() : impl_(std::make_unique<Impl>()) {}
VorbisDecoder::~VorbisDecoder() = default;

std::unique_ptr<VorbisDecoder> VorbisDecoder::openFile(const std::string& path, std::string& error) {
    std::unique_ptr<VorbisDecoder> d(new VorbisDecoder());
    d->impl_->fromFile = true;
    // Regular files only: the decoder hunts for a page header without end on a device.
    int fd = -1;
    try {
        fd = FileSystem::openForReading(path, FileSystem::kBinaryLimit);
    } catch (const FileError& e) {
        error = std::string("cannot open sound file ") + e.what();
        return nullptr;
    }
    // On success the FILE takes over the descriptor, and Impl's destructor closes both, also when
    // open() fails below. Until then the descriptor belongs to this function.
    d->impl_->file.file = ::fdopen(fd, "rb");
    if (!d->impl_->file.file) {
        ::close(fd);
        error = "cannot open sound file \"" + path + "\": " + std::strerror(errno);
        return nullptr;
    }
    if (!d->open(error)) {
        error = "sound file \"" + path + "\": " + error;
        return nullptr;
    }
    return d;
}

std::unique_ptr<VorbisDecoder> VorbisDecoder::openMemory(Bytes bytes, std::string& error) {
    if (!bytes || bytes->empty()) {
        error = "empty sound data";
        return nullptr;
    }
    std::unique_ptr<VorbisDecoder> d(new VorbisDecoder());
    // The decoder holds its share of the bytes, so they outlive the caller's own reference.
    d->impl_->memory.bytes = std::move(bytes);
    if (!d->open(error)) return nullptr;
    return d;
}

bool VorbisDecoder::open(std::string& error) {
    Impl& m = *impl_;
    ov_callbacks cb{};
    void* src;
    if (m.fromFile) {
        // With no close callback the library leaves the source alone, and closing stays with Impl.
        cb = {fileRead, fileSeek, nullptr, fileTell};
        src = &m.file;
    } else {
        cb = {memRead, memSeek, nullptr, memTell};
        src = &m.memory;
    }
    int rc = ov_open_callbacks(src, &m.vf, nullptr, 0, cb);
    if (rc < 0) {
        error = describe(rc);
        return false;
    }
    m.opened = true;
    vorbis_info* info = ov_info(&m.vf, -1);
    if (!info || info->channels < 1) {
        error = "no audio channels";
        return false;
    }
    if (info->channels > kMaxChannels) {
        error = std::to_string(info->channels) + " channels, more than the " + std::to_string(kMaxChannels) +
                " a sound may have (it plays in one or two)";
        return false;
    }
    if (info->rate < kMinRate || info->rate > kMaxRate) {
        error = "unsupported sample rate " + std::to_string(info ? info->rate : 0);
        return false;
    }
    // Two counts are kept: the stream's own, which picks the folding in read(), and the one or two
    // channels the caller gets. Six source channels give 6 and 2.
    sourceChannels_ = info->channels;
    channels_ = info->channels == 1 ? 1 : 2;
    rate_ = static_cast<int>(info->rate);
    // Only a seekable stream can tell its length; otherwise totalFrames_ keeps its -1. Link 0
    // alone is counted, while read() goes on into later links of a chained stream.
    if (ov_seekable(&m.vf)) {
        ogg_int64_t total = ov_pcm_total(&m.vf, 0);
        totalFrames_ = total >= 0 ? total : -1;
    }
    readTags(m.vf, tags_);
    return true;
}

namespace {

// libvorbis (1.3.7) keeps the half-made codebooks of a decoder set-up that failed, and a second
// attempt decodes with them (a division by zero on a crafted file). After such a failure, or a
// state it calls a fault, the stream is not touched again.
bool leavesDecoderBroken(long code) { return code == OV_EBADLINK || code == OV_EFAULT; }

}  // namespace

// The library returns as few frames as one block holds, so the loop goes on until out is full or
// the stream ends. When an error comes after some frames, those are returned first and error_
// already holds the reason; -1 is returned only when nothing was written. out needs room for
// maxFrames * channels() samples.
long VorbisDecoder::read(int16_t* out, long maxFrames) {
    Impl& m = *impl_;
    if (broken_) return -1;
    long written = 0;
    while (written < maxFrames) {
        float** pcm = nullptr;
        int section = 0;
        // The cap of 4096 also keeps the request within int, whatever maxFrames is.
        long n = ov_read_float(&m.vf, &pcm, static_cast<int>(std::min(maxFrames - written, 4096L)),
                               &section);
        if (n == OV_HOLE) continue;  // a gap: skip it, the data after it still plays
        if (n < 0) {
            error_ = describe(static_cast<int>(n));
            broken_ = leavesDecoderBroken(n);
            return written > 0 ? written : -1;
        }
        if (n == 0) break;
        // Later chained links may change the layout; only the first link's layout is played.
        vorbis_info* info = ov_info(&m.vf, -1);
        // This must come before the copying: pcm has one pointer per channel of the current link,
        // so a link with fewer channels would be indexed past its end.
        if (!info || info->channels != sourceChannels_) {
            error_ = "channel layout changes inside the stream";
            return written > 0 ? written : -1;
        }
        int16_t* dst = out + written * channels_;
        if (sourceChannels_ == 1) {
            for (long i = 0; i < n; ++i) dst[i] = toSample(pcm[0][i]);
        } else if (sourceChannels_ == 2 || sourceChannels_ == 4) {
            // Four channels start with front left and front right, so they are copied like stereo
            // and the rear pair is dropped.
            for (long i = 0; i < n; ++i) {
                dst[2 * i] = toSample(pcm[0][i]);
                dst[2 * i + 1] = toSample(pcm[1][i]);
            }
        } else {
            // 3, 5, 6, 7, 8 channels: front left, centre, front right first.
            for (long i = 0; i < n; ++i) {
                // The centre goes to both sides at about 1/sqrt(2), keeping its loudness: left 0.5
                // with centre 0.4 gives 0.5 + 0.283 = 0.783. Sums above 1 are clipped by toSample,
                // and the channels after the third are not mixed in.
                float c = pcm[1][i] * 0.7071f;
                dst[2 * i] = toSample(pcm[0][i] + c);
                dst[2 * i + 1] = toSample(pcm[2][i] + c);
            }
        }
        written += n;
    }
    return written;
}

// In a seekable stream a negative frame means the start. A failed seek sets error_, and latches
// broken_ under the same test as in read().
bool VorbisDecoder::seek(int64_t frame) {
    Impl& m = *impl_;
    if (broken_) return false;
    int rc = ov_seekable(&m.vf) ? ov_pcm_seek(&m.vf, std::max<int64_t>(0, frame))
             : frame == 0         ? ov_raw_seek(&m.vf, 0)
                                  : OV_ENOSEEK;
    if (rc != 0) {
        error_ = describe(rc);
        broken_ = leavesDecoderBroken(rc);
        return false;
    }
    return true;
}

}  // namespace platform
