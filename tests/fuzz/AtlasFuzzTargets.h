// Body of the atlas fuzz target, shared by the libFuzzer entry and the corpus test in the normal
// suite. The first input byte picks the format, the rest is the description. A reader may refuse
// input with rt::Error; anything else is a fault, raised as FuzzFault: another exception, a
// refused read that leaves an atlas behind, or an accepted one with a region outside the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine/PxG.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/graphics/frames/PxFrame.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "platform/display/BitmapData.h"
#include "runtime/Error.h"
#include "runtime/Trace.h"

namespace fuzz {

struct AtlasFault : std::logic_error {
    using std::logic_error::logic_error;
};

inline void atlas(const uint8_t* data, size_t size) {
    if (size == 0) return;
    // Refusals trace a line each; keep them off the output, and give the sink back after.
    struct QuietTraces {
        rt::TraceSink old = rt::setTraceSink([](const std::string&) {});
        ~QuietTraces() { rt::setTraceSink(old); }
    } quiet;
    const int format = data[0] % 5;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    BitmapFrontEnd& cache = PxG::bitmap();
    cache.reset();
    const auto image = platform::BitmapData::create(32, 32, true, 0xFF336699);
    PxAtlasFramesPtr frames;
    try {
        switch (format) {
            case 0: frames = PxAtlasFrames::fromSparrow(image, text); break;
            case 1: frames = PxAtlasFrames::fromSpriteSheetPacker(image, text); break;
            case 2: frames = PxAtlasFrames::fromLibGdx(image, text); break;
            case 3: frames = PxAtlasFrames::fromTexturePackerXml(image, text); break;
            default: frames = PxAtlasFrames::fromTexturePackerJson(image, rt::Dynamic(text)); break;
        }
    } catch (const rt::Error&) {
        const PxGraphicPtr g = cache.get(cache.findKeyForBitmap(image));
        if (g && PxAtlasFrames::findFrame(g)) throw AtlasFault("a refused atlas stayed cached");
        cache.reset();
        return;
    } catch (const std::exception& e) {
        throw AtlasFault(std::string("unexpected exception: ") + e.what());
    }
    if (!frames) throw AtlasFault("no atlas for a valid image and a description");
    for (const PxFramePtr& f : frames->frames) {
        const PxRect& r = *f->frame;
        if (!(r.x >= 0 && r.y >= 0 && r.width >= 0 && r.height >= 0 && r.x + r.width <= 32 && r.y + r.height <= 32))
            throw AtlasFault("region outside the image: " + r.toString());
        // Paint only frames of a sane stated size; the painter must cope with the rest too.
        if (f->sourceSize->x * f->sourceSize->y < 4096.0) (void)f->paint();
    }
    cache.reset();
}

}  // namespace fuzz
