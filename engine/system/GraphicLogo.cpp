#include "engine/system/GraphicLogo.h"

#include "engine/system/PxAssets.h"
#include "platform/display/Sprite.h"

#include <memory>
#include <vector>

const std::string GraphicLogo::resourceName = "__ASSET__:bitmap_engine_system_GraphicLogo";

namespace {
constexpr int kSize = 100;

// Rasterised once from the vector logo: the embedded image is ours, drawn, not shipped.
const std::vector<uint32_t>& logoPixels() {
    static const std::vector<uint32_t> pixels = [] {
        platform::Sprite shape;
        PxAssets::drawLogo(shape.graphics());
        auto bmp = platform::BitmapData::create(kSize, kSize, true, 0);
        bmp->draw(shape, nullptr, nullptr, platform::BlendMode::NORMAL, nullptr, true);
        return std::vector<uint32_t>(bmp->data(), bmp->data() + kSize * kSize);
    }();
    return pixels;
}

const rt::ClassInfo* const registeredGraphicLogo = GraphicLogo::bitmapClass();
}  // namespace

// The image brings its own alpha channel, whatever transparency is asked for.
GraphicLogo::GraphicLogo(int, int, bool, uint32_t fillColor) : BitmapData(0, 0, true, fillColor) {
    std::vector<uint32_t> copy = logoPixels();
    adoptPixels(kSize, kSize, std::move(copy));
}

const rt::ClassInfo* GraphicLogo::bitmapClass() {
    static const rt::ClassInfo* const cls = PxAssets::registerBitmapClass(
        typeid(GraphicLogo), "engine.system.GraphicLogo", [] { return std::make_shared<GraphicLogo>(); });
    return cls;
}
