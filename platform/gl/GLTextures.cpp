// Textures: a bitmap's texture and its clear and opaque cells, its layer in a pack page, and
// its tinted copy.
#include "platform/gl/GLRendererImpl.h"

#include <cmath>

namespace platform {

// Sorts the texture into square cells of kCell texels, each clear, inked or solid. An empty
// e.inked with zero cell counts means there is no map, which is the result for small textures and
// for those with too few plain cells. px holds w * h texels without row padding, alpha in the top
// byte.
void GLRenderer::Impl::mapClearCells(TextureEntry& e, const uint32_t* px, int w, int h) {
    e.inked.clear();
    e.cellsX = e.cellsY = 0;
    if (static_cast<long>(w) * h < 512L * 512L) return;
    // Rounds up so that a partial cell at the right or bottom edge is counted: were kCell 32, a
    // width of 100 would give 131 / 32 = 4 cells.
    const int cx = (w + kCell - 1) / kCell, cy = (h + kCell - 1) / kCell;
    // Per cell: whether any texel has alpha, and whether every texel's alpha is full.
    std::vector<uint8_t> any(static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy), 0);
    std::vector<uint8_t> full(any.size(), 1);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = px + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        const std::size_t at = static_cast<std::size_t>(y / kCell) * static_cast<std::size_t>(cx);
        for (int c = 0; c < cx; ++c) {
            // A cell already known to have ink and a texel below full alpha cannot change any
            // more, so its remaining rows are skipped.
            if (any[at + c] && !full[at + c]) continue;
            const int x1 = std::min(w, (c + 1) * kCell);
            // The OR has a non-zero top byte if any texel has alpha; the AND keeps 0xFF there only
            // if every texel is opaque. The colour bits mix in too, but the shifts drop them.
            uint32_t some = 0, all = 0xFF000000u;
            for (int x = c * kCell; x < x1; ++x) some |= row[x], all &= row[x];
            if (some >> 24) any[at + c] = 1;
            if (all >> 24 != 0xFF) full[at + c] = 0;
        }
    }
    // A filtered sample near a cell's edge reads the neighbour's texels: a cell counts as inked
    // when any cell around it is, and as solid only when every cell around it is opaque.
    std::vector<uint8_t> grown(any.size(), kClearCell);
    // Counts clear and solid cells together. Of 100 cells, 19 give 95 < 100 and the map is
    // dropped; 20 keep it.
    std::size_t plain = 0;
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x) {
            bool inked = false, solid = true;
            for (int j = y - 1; j <= y + 1; ++j)
                for (int i = x - 1; i <= x + 1; ++i) {
                    if (j < 0 || j >= cy || i < 0 || i >= cx) continue;  // clamped: the edge texels again
                    const std::size_t k = static_cast<std::size_t>(j) * static_cast<std::size_t>(cx) +
                                          static_cast<std::size_t>(i);
                    inked = inked || any[k];
                    solid = solid && full[k];
                }
            // Solid is tested first because a solid cell also counts as inked.
            const uint8_t v = solid ? kSolidCell : inked ? kInkedCell : kClearCell;
            grown[static_cast<std::size_t>(y) * static_cast<std::size_t>(cx) + static_cast<std::size_t>(x)] = v;
            plain += v == kInkedCell ? 0 : 1;
        }
    // Under a fifth clear or opaque: not worth cutting quads for.
    if (plain * 5 < grown.size()) return;
    e.inked = std::move(grown);
    e.cellsX = cx;
    e.cellsY = cy;
}

void GLRenderer::Impl::prepareTextureNow(BitmapData& bd) {
    if (gLiveRenderer) gLiveRenderer->prepare(bd);
}

// Takes the entry back from the bitmap's slot, so it is freed on every path out. GL names are
// deleted only if the entry belongs to the live context: an older context's names are gone, and
// the same numbers may now stand for other textures.
void GLRenderer::Impl::releaseTexture(BitmapData& bd) {
    std::unique_ptr<TextureEntry> e(static_cast<TextureEntry*>(bd.rendererData));
    bd.rendererData = nullptr;
    if (!e || e->generation != gLiveGeneration) return;
    if (e->id) glDeleteTextures(1, &e->id);
    if (e->tinted) {
        if (e->tinted->id) glDeleteTextures(1, &e->tinted->id);
        // The list holds plain pointers, and sweepTints() would follow this one after the entry is
        // freed.
        if (gLiveTinted) std::erase(*gLiveTinted, e.get());
    }
    // Hands the layer back to its page for packedFor() to give out again; the page itself keeps
    // its storage.
    if (e->packPage >= 0 && gLivePacks && static_cast<std::size_t>(e->packPage) < gLivePacks->free.size())
        gLivePacks->free[static_cast<std::size_t>(e->packPage)].push_back(e->packLayer);
}

// Returns the bitmap's entry, made on first use and valid for the current context. A version of
// ~0ull marks contents that have yet to be uploaded, so the next comparison with the bitmap's
// version fails and uploads them.
GLRenderer::Impl::TextureEntry* GLRenderer::Impl::entryOf(BitmapData& bd) {
    auto* e = static_cast<TextureEntry*>(bd.rendererData);
    if (e && e->generation != generation) {
        // Made by a context that no longer exists: nothing of it is there any more, storage
        // included, so the next upload allocates again.
        e->id = 0;
        e->generation = generation;
        e->version = ~0ull;
        e->width = e->height = 0;
        e->packPage = e->packLayer = -1;
        e->packVersion = ~0ull;
        e->tinted.reset();
        e->tintVersion = e->askVersion = ~0ull;
    }
    if (!e) {
        auto owned = std::make_unique<TextureEntry>();
        owned->generation = generation;
        e = owned.release();  // owned by the bitmap's slot; freed by releaseTexture
        bd.rendererData = e;
    }
    return e;
}

// Returns the bitmap's own texture, uploading only when its version or size has changed. The
// texture is left bound only after an upload, so a caller cannot count on the binding.
GLRenderer::Impl::TextureEntry* GLRenderer::Impl::textureFor(BitmapData& bd) {
    TextureEntry* e = entryOf(bd);
    if (!e->id) glGenTextures(1, &e->id);
    if (e->version != bd.version() || e->width != bd.width() || e->height != bd.height()) {
        glBindTexture(GL_TEXTURE_2D, e->id);
        const std::size_t n = static_cast<std::size_t>(bd.width()) * static_cast<std::size_t>(bd.height());
        // The buffer is shared and only grown here, so it may be longer than this bitmap: loops
        // run to n, not to its size.
        if (scratch.size() < n) scratch.resize(n);
        bd.exportPremultiplied(scratch.data());
        // ANDs all texels under an alpha mask; the mask survives whole only if every alpha is 255.
        uint32_t alphas = 0xFF000000u;
        for (std::size_t i = 0; i < n; ++i) alphas &= scratch[i];
        e->opaque = alphas == 0xFF000000u;
        // An opaque texture needs no cell map, and one left from earlier contents would be wrong.
        if (e->opaque) e->inked.clear(), e->cellsX = e->cellsY = 0;
        else mapClearCells(*e, scratch.data(), bd.width(), bd.height());
        uploadScratch(*e, bd.width(), bd.height());
        e->version = bd.version();
        ++stats.textureUploads;
        stats.texelsUploaded += static_cast<int64_t>(n);
        // A song's largest atlas would otherwise keep tens of megabytes here for good;
        // textures up to a screen's size, which may change every frame, keep theirs.
        if (scratch.capacity() > kKeptScratchPixels) std::vector<uint32_t>().swap(scratch);
    }
    return e;
}

// Sends the first w * h texels of scratch to the texture bound at GL_TEXTURE_2D, which must be
// e's. Storage is allocated anew only when the size differs; otherwise the texels are overwritten
// in place.
void GLRenderer::Impl::uploadScratch(TextureEntry& e, int w, int h) {
    const uint32_t* texels = scratch.data();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (e.width != w || e.height != h) {
        // Unsized, so the texels keep the BGRA order they come in: a software rasteriser
        // samples only that order on its fast scanline path (sized RGBA8 is stored RGBA).
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels);
        // Forgets the filter and wrap recorded for the texture, as -1 matches no real setting.
        e.filter = e.wrap = -1;
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, texels);
    }
    e.width = w;
    e.height = h;
    // A fresh number from the shared counter on each upload tells these contents from any earlier
    // ones, even under the same texture name.
    e.serial = ++gTextureSerial;
}

// Bitmaps that go into pack pages get no texture of their own here; their texels are uploaded by
// packedFor().
void GLRenderer::Impl::prepare(BitmapData& bd) {
    if (packing && packable(bd.width(), bd.height())) return;
    textureFor(bd);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Finds the bitmap a layer in a pack page and brings its texels up to date. Returns null when no
// page has room and none can be added; the entry then stays without a layer, so a later call tries
// again. The bitmap must be non-empty and fit a layer, since whole rows of w texels are copied
// into rows gw wide.
GLRenderer::Impl::TextureEntry* GLRenderer::Impl::packedFor(BitmapData& bd) {
    TextureEntry* e = entryOf(bd);
    if (e->packPage < 0) {
        for (std::size_t i = 0; i < packFree.free.size() && e->packPage < 0; ++i)
            if (!packFree.free[i].empty()) {
                e->packPage = static_cast<int>(i);
                e->packLayer = packFree.free[i].back();
                packFree.free[i].pop_back();
            }
        if (e->packPage < 0) {
            if (!growPages()) return nullptr;
            // growPages() adds its free layers to the last page, whether it enlarged that page or
            // appended it.
            const std::size_t last = packPages.size() - 1;
            e->packPage = static_cast<int>(last);
            e->packLayer = packFree.free[last].back();
            packFree.free[last].pop_back();
        }
        // The layer may still hold a former bitmap's texels, so an upload is forced.
        e->packVersion = ~0ull;
    }
    const int w = bd.width(), h = bd.height();
    if (e->packVersion != bd.version() || e->packW != w || e->packH != h) {
        const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        if (scratch.size() < n) scratch.resize(n);
        bd.exportPremultiplied(scratch.data());
        // Room for copies of the edge texels to the right and below, cut off at the layer's
        // border. Without them, a filtered sample at the bitmap's edge would blend in what an
        // earlier bitmap left in the layer.
        const int gw = std::min(kPackW, w + kPackGutter), gh = std::min(kPackH, h + kPackGutter);
        packScratch.resize(static_cast<std::size_t>(gw) * static_cast<std::size_t>(gh));
        for (int y = 0; y < gh; ++y) {
            // Rows past the end repeat the last one: with h = 10 and gh = 12, rows 10 and 11 copy
            // row 9.
            const uint32_t* row = scratch.data() + static_cast<std::size_t>(std::min(y, h - 1)) * static_cast<std::size_t>(w);
            uint32_t* out = packScratch.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(gw);
            std::memcpy(out, row, static_cast<std::size_t>(w) * sizeof(uint32_t));
            std::fill(out + w, out + gw, row[w - 1]);
        }
        glBindTexture(GL_TEXTURE_2D_ARRAY, packPages[static_cast<std::size_t>(e->packPage)]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, e->packLayer, gw, gh, 1, GL_BGRA, GL_UNSIGNED_BYTE,
                        packScratch.data());
        // The serial is kept per page, so a change to one layer marks the whole page as changed.
        packPageSerial[static_cast<std::size_t>(e->packPage)] = ++gTextureSerial;
        e->packVersion = bd.version();
        e->packW = w;
        e->packH = h;
        ++stats.textureUploads;
        stats.texelsUploaded += static_cast<int64_t>(gw) * gh;
    }
    return e;
}

// Allocates a page without filling it: a layer's texels are undefined until uploaded or copied.
// The new page stays bound, which growPages() relies on when it copies layers into it.
GLuint GLRenderer::Impl::makePage(int layers) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D_ARRAY, id);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, kPackW, kPackH, layers, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

// Makes free layers, by enlarging the last page while it is below kPackMostLayers and otherwise by
// adding a page. Returns false once kMaxPackPages is reached.
bool GLRenderer::Impl::growPages() {
    const std::size_t last = packPages.empty() ? 0 : packPages.size() - 1;
    if (!packPages.empty() && packPageLayers[last] < kPackMostLayers) {
        const int old = packPageLayers[last];
        // Grows by half, but by no less than the first size. Were that 8 and the most 64, a page
        // would go 8, 16, 24, 36, 54, 64.
        const int layers = std::min(kPackMostLayers, old + std::max(kPackFirstLayers, old / 2));
        flush();  // the batch may sample the old texture
        const GLuint id = makePage(layers);
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        // A texture's storage cannot be extended in place, so each old layer is attached for
        // reading and copied into the bound new page.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        for (int l = 0; l < old; ++l) {
            glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, packPages[last], 0, l);
            glCopyTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, l, 0, 0, kPackW, kPackH);
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, currentFbo());
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &packPages[last]);
        // The new texture takes the old one's index and its layers keep their numbers, so the page
        // and layer stored in existing entries stay right.
        packPages[last] = id;
        packPageFilter[last] = 0;
        packPageLayers[last] = layers;
        packPageSerial[last] = ++gTextureSerial;
        // Pushed from high to low because layers are taken from the back: growing from 8 to 16
        // hands out layer 8 first.
        for (int l = layers - 1; l >= old; --l) packFree.free[last].push_back(l);
        return true;
    }
    if (packPages.size() >= kMaxPackPages) return false;
    // The page, filter, layer count, serial and free list vectors share one index, so each gets an
    // element here.
    packPages.push_back(makePage(kPackFirstLayers));
    packPageFilter.push_back(0);
    packPageLayers.push_back(kPackFirstLayers);
    packPageSerial.push_back(++gTextureSerial);
    std::vector<int> layers;
    for (int l = kPackFirstLayers - 1; l >= 0; --l) layers.push_back(l);
    packFree.free.push_back(std::move(layers));
    return true;
}

// Returns a copy of the texture with a colour transform worked into its texels, or null if there
// is none to use this time. key holds four multipliers (red, green, blue, alpha), then four
// offsets on a 0 to 255 scale. The entry must already match the bitmap: its size and version are
// used for the bitmap's texels.
GLRenderer::Impl::TextureEntry* GLRenderer::Impl::tintedFor(BitmapData& bd, TextureEntry& e, const float* key) {
    const long texels = static_cast<long>(e.width) * e.height;
    if (!raster.tintedCopies() || texels < kMinTintTexels || texels > kMaxTintTexels) return nullptr;
    // Factors within 0 to 1 and no offsets can be applied to premultiplied values directly.
    // Anything else needs the plain colours, which equal the premultiplied ones only where alpha
    // is full, hence the test for an opaque texture.
    bool multiplies = key[4] == 0 && key[5] == 0 && key[6] == 0 && key[7] == 0;
    for (int k = 0; k < 4; ++k) multiplies = multiplies && key[k] >= 0 && key[k] <= 1;
    if (!multiplies && !e.opaque) return nullptr;
    const auto sameKey = [key](const float* other) { return std::equal(key, key + 8, other); };
    if (e.tinted && e.tinted->id && e.tintVersion == e.version && sameKey(e.tintKey)) {
        e.tintUsed = frameNumber;
        return e.tinted.get();
    }
    // A new key, new contents or a frame without a request starts the wait again. Asked in frames
    // 10 and 11, the copy is made in 11; asked in 10 and 12, the count restarts at 12.
    if (!sameKey(e.askKey) || e.askVersion != e.version || e.askLast + 1 < frameNumber) {
        std::copy(key, key + 8, e.askKey);
        e.askVersion = e.version;
        e.askFirst = e.askLast = frameNumber;
        return nullptr;
    }
    e.askLast = frameNumber;
    if (e.askFirst == frameNumber) return nullptr;  // a transform that lasts one frame is not worth a copy
    // A texel's channels map one by one: a multiply scales the premultiplied values, and on an
    // opaque texture the transform sees each channel alone.
    uint8_t lr[256], lg[256], lb[256], la[256];
    const auto byte = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    // The source alpha is 1 on an opaque texture, so one output alpha serves all texels. The
    // multiply branch does not use it.
    const double outA = std::clamp(double(key[3]) + key[7] / 255.0, 0.0, 1.0);
    for (int x = 0; x < 256; ++x) {
        const double c = x / 255.0;
        if (multiplies) {
            // The colour is scaled by the alpha factor as well, to stay premultiplied: 200 with
            // both factors at 0.5 becomes 50.
            lr[x] = byte(c * key[0] * key[3]);
            lg[x] = byte(c * key[1] * key[3]);
            lb[x] = byte(c * key[2] * key[3]);
            la[x] = byte(c * key[3]);
        } else {
            // The colour is clamped before it is premultiplied. A value of 100 with offset 50,
            // factor 1 and output alpha 0.5 gives 150 * 0.5 = 75.
            lr[x] = byte(std::clamp(key[4] / 255.0 + c * key[0], 0.0, 1.0) * outA);
            lg[x] = byte(std::clamp(key[5] / 255.0 + c * key[1], 0.0, 1.0) * outA);
            lb[x] = byte(std::clamp(key[6] / 255.0 + c * key[2], 0.0, 1.0) * outA);
            la[x] = byte(outA);
        }
    }
    const std::size_t n = static_cast<std::size_t>(texels);
    if (scratch.size() < n) scratch.resize(n);
    // Exported afresh, since scratch is shared and may hold another bitmap's texels or have been
    // released.
    bd.exportPremultiplied(scratch.data());
    for (std::size_t i = 0; i < n; ++i) {
        const uint32_t px = scratch[i];
        scratch[i] = uint32_t(la[px >> 24]) << 24 | uint32_t(lr[(px >> 16) & 0xFF]) << 16 |
                     uint32_t(lg[(px >> 8) & 0xFF]) << 8 | lb[px & 0xFF];
    }
    // A new key reuses the former copy's texture, so at an unchanged size no storage is allocated.
    if (!e.tinted) e.tinted = std::make_unique<TextureEntry>();
    TextureEntry& t = *e.tinted;
    t.generation = generation;
    if (!t.id) glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    uploadScratch(t, e.width, e.height);
    t.version = e.version;
    t.opaque = e.opaque && la[255] == 255;
    // Alpha kept as it was: the clear and solid cells are where they were.
    const bool sameAlpha = multiplies && key[3] == 1;
    t.inked = sameAlpha ? e.inked : std::vector<uint8_t>();
    t.cellsX = sameAlpha ? e.cellsX : 0;
    t.cellsY = sameAlpha ? e.cellsY : 0;
    std::copy(key, key + 8, e.tintKey);
    e.tintVersion = e.version;
    e.tintUsed = frameNumber;
    if (std::find(tintedEntries.begin(), tintedEntries.end(), &e) == tintedEntries.end()) tintedEntries.push_back(&e);
    ++stats.tintsMade;
    stats.texelsUploaded += static_cast<int64_t>(n);
    if (scratch.capacity() > kKeptScratchPixels) std::vector<uint32_t>().swap(scratch);
    return &t;
}

// Runs every 60th frame and deletes copies unused for more than kTintIdleFrames. An entry whose
// copy is already gone is just taken off the list.
void GLRenderer::Impl::sweepTints() {
    if (frameNumber % 60 != 0) return;
    std::erase_if(tintedEntries, [this](TextureEntry* e) {
        if (e->tinted && frameNumber - e->tintUsed <= kTintIdleFrames) return false;
        if (e->tinted && e->tinted->id) glDeleteTextures(1, &e->tinted->id);
        e->tinted.reset();
        e->tintVersion = ~0ull;
        return true;
    });
}

} // namespace platform
