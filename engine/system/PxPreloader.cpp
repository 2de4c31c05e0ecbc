/*
 * Builds the loading picture once in create, then animates it from a single number, the loading
 * progress. create halves the stage size into _width and _height, sizes its layers from those two
 * values and stacks them in one sprite scaled by two. update stretches the bar, rewrites the text
 * and picks the alphas of the logo, its glow and the whole picture by percent range. The two
 * images are computed on first use, kept as shared constant pixels and copied into each bitmap.
 */
#include "engine/system/PxPreloader.h"

#include "engine/system/PxAssets.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/text/TextField.h"
#include "platform/system/Random.h"
#include "platform/text/TextFormat.h"
#include "runtime/Num.h"
#include "runtime/Reflect.h"

#include <algorithm>
#include <cmath>
#include <vector>

const std::string GraphicLogoLight::resourceName = "__ASSET__:bitmap_engine_system__PxPreloader_GraphicLogoLight";
const std::string GraphicLogoCorners::resourceName = "__ASSET__:bitmap_engine_system__PxPreloader_GraphicLogoCorners";

namespace {

constexpr int kImageSize = 64;

// Smooth ramp from 0 at edge0 to 1 at edge1, held there outside them. The edges must differ, since
// their distance is the divisor. Halfway, 0.25 * 2 gives 0.5.
double smoothstep(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Both images are computed, not shipped: colour plus an alpha shaped by where the pixel lies
// (u, v from -1 to 1 across the image).
std::vector<uint32_t> shapedImage(uint32_t rgb, double (*alphaAt)(double u, double v)) {
    std::vector<uint32_t> argb(std::size_t(kImageSize) * kImageSize);
    for (int y = 0; y < kImageSize; ++y)
        for (int x = 0; x < kImageSize; ++x) {
            // The half samples pixel centres, which keeps the image symmetric: column 0 gives 0.5
            // / 32 - 1 = -0.984 and column 63 gives 0.984.
            const double u = (x + 0.5) / (kImageSize / 2.0) - 1, v = (y + 0.5) / (kImageSize / 2.0) - 1;
            const auto a = static_cast<uint32_t>(std::lround(255 * std::clamp(alphaAt(u, v), 0.0, 1.0)));
            argb[std::size_t(y) * kImageSize + x] = (a << 24) | (rgb & 0xFFFFFF);
        }
    return argb;
}

const std::vector<uint32_t>& lightPixels() {
    static const std::vector<uint32_t> pixels =
        shapedImage(0x006EA1, [](double u, double v) { return 1 - smoothstep(0, 1, std::sqrt(u * u + v * v)); });
    return pixels;
}

const std::vector<uint32_t>& cornerPixels() {
    // A rounded square distance: about 1 along the edges, above it toward the corners.
    static const std::vector<uint32_t> pixels = shapedImage(0x000000, [](double u, double v) {
        // The frame starts to show at distance 0.45 and is full at 1. The middle of an edge, at
        // about 0.984, gets alpha 254; a corner, at about 1.17, is clamped to 255.
        return smoothstep(0.45, 1.0, std::pow(std::pow(u, 4) + std::pow(v, 4), 0.25));
    });
    return pixels;
}

// The facade's version record (PxG.VERSION) as text; empty when the facade has none.
std::string engineVersionText() {
    const rt::ClassInfo* facade = rt::findClass("engine.PxG");
    // Looked up by name at run time, so an unregistered facade gives a null value and then empty
    // text.
    const rt::Dynamic version = facade ? facade->getStatic("VERSION") : rt::Dynamic();
    return version.isNull() ? std::string() : version.toString();
}

const rt::ClassInfo* const lightClass = GraphicLogoLight::bitmapClass();
const rt::ClassInfo* const cornersClass = GraphicLogoCorners::bitmapClass();

}  // namespace

// The image brings its own alpha channel, whatever transparency is asked for.
GraphicLogoLight::GraphicLogoLight(int, int, bool, uint32_t fillColor)
    : BitmapData(0, 0, true, fillColor) {
    // The cached pixels are constant and shared, so each instance gives up a copy of its own. The
    // base starts at 0 by 0 and takes its real size here; the width and height arguments are
    // ignored.
    std::vector<uint32_t> copy = lightPixels();
    adoptPixels(kImageSize, kImageSize, std::move(copy));
}

const rt::ClassInfo* GraphicLogoLight::bitmapClass() {
    static const rt::ClassInfo* const cls = PxAssets::registerBitmapClass(
        typeid(GraphicLogoLight), "engine.system._PxPreloader.GraphicLogoLight",
        [] { return std::make_shared<GraphicLogoLight>(); });
    return cls;
}

// The image brings its own alpha channel, whatever transparency is asked for.
GraphicLogoCorners::GraphicLogoCorners(int, int, bool, uint32_t fillColor)
    : BitmapData(0, 0, true, fillColor) {
    std::vector<uint32_t> copy = cornerPixels();
    adoptPixels(kImageSize, kImageSize, std::move(copy));
}

const rt::ClassInfo* GraphicLogoCorners::bitmapClass() {
    static const rt::ClassInfo* const cls = PxAssets::registerBitmapClass(
        typeid(GraphicLogoCorners), "engine.system._PxPreloader.GraphicLogoCorners",
        [] { return std::make_shared<GraphicLogoCorners>(); });
    return cls;
}

PxPreloader::PxPreloader(double minDisplay) : PxBasePreloader(minDisplay) {}

std::function<std::string()>& PxPreloader::versionText() {
    static std::function<std::string()> text;
    return text;
}

void PxPreloader::create() {
    PxAssets::registerFonts();

    _buffer = platform::Sprite::create();
    _buffer->setScaleX(2);
    _buffer->setScaleY(2);
    addChild(_buffer);
    // Half the stage, to match the scale of two above: 800 by 600 gives 400 by 300. Without a
    // stage both are 0. Every layer below reads them.
    const platform::Stage* s = stage();
    _width = s ? rt::toInt(s->stageWidth() / 2.0) : 0;
    _height = s ? rt::toInt(s->stageHeight() / 2.0) : 0;

    _buffer->addChild(platform::Bitmap::create(platform::BitmapData::create(_width, _height, false, 0x00345E)));

    _buffer->addChild(createBitmap(lightClass, [this](const std::shared_ptr<platform::Bitmap>& light) {
        light->setWidth(_height);
        light->setHeight(_height);
        light->setX((_width - light->width()) / 2);
        light->setSmoothing(true);
    }));

    // One pixel wide, so that scaleX in update is the width in pixels. Seven tall at _height - 11,
    // it ends 4 pixels above the bottom.
    _bmpBar = platform::Bitmap::create(platform::BitmapData::create(1, 7, false, 0x5F6AFF));
    _bmpBar->setX(4);
    _bmpBar->setY(_height - 11);
    _buffer->addChild(_bmpBar);

    _text = platform::TextField::create();
    _text->setDefaultTextFormat(platform::TextFormat(PxAssets::FONT_DEFAULT, 8, 0x5F6AFF));
    _text->setEmbedFonts(true);
    _text->setSelectable(false);
    _text->setMultiline(false);
    _text->setX(2);
    _text->setY(_bmpBar->y() - 11);
    _text->setWidth(200);
    _buffer->addChild(_text);

    auto makeLogo = [this] {
        // Logo and glow share scale and place, so they lie exactly on top of each other. A _height
        // of 240 gives 240 / 8 * 0.04 = 1.2, set first because centring reads the resulting size.
        auto logo = platform::Sprite::create();
        PxAssets::drawLogo(logo->graphics());
        logo->setScaleX(_height / 8.0 * 0.04);
        logo->setScaleY(_height / 8.0 * 0.04);
        logo->setX((_width - logo->width()) * 0.5);
        logo->setY((_height - logo->height()) * 0.5);
        return logo;
    };
    _logo = makeLogo();
    _buffer->addChild(_logo);
    _logoGlow = makeLogo();
    _logoGlow->setBlendMode(platform::BlendMode::SCREEN);
    _buffer->addChild(_logoGlow);

    _buffer->addChild(createBitmap(cornersClass, [this](const std::shared_ptr<platform::Bitmap>& corners) {
        corners->setWidth(_width);
        corners->setHeight(_height);
        corners->setSmoothing(true);
    }));

    auto lines = platform::BitmapData::create(_width, _height, false, 0xFFFFFF);
    for (int y = 0; y < _height; y += 2)
        for (int x = 0; x < _width; ++x) lines->setPixel(x, y, 0x000000);
    auto scanLines = platform::Bitmap::create(lines);
    scanLines->setBlendMode(platform::BlendMode::OVERLAY);
    scanLines->setAlpha(0.25);
    _buffer->addChild(scanLines);

    PxBasePreloader::create();
}

void PxPreloader::update(double percent) {
    if (!_buffer) return;
    // Leaves 4 pixels at each side when full: a _width of 320 gives 156 at half progress and 312
    // at the end.
    _bmpBar->setScaleX(percent * (_width - 8));
    const auto& version = versionText();
    _text->setText((version ? version() : engineVersionText()) + " " + rt::intToText(rt::toInt(percent * 100)) + "%");

    // The glow flickers from 0.1 to 0.15 and the logo from 0.2 to 0.25, with a new random alpha on
    // each update; then the logo is solid while the glow grows. Between 0.7 and 0.8 no branch
    // applies, so the last alphas stay.
    if (percent < 0.1) {
        _logoGlow->setAlpha(0);
        _logo->setAlpha(0);
    } else if (percent < 0.15) {
        _logoGlow->setAlpha(platform::random());
        _logo->setAlpha(0);
    } else if (percent < 0.2) {
        _logoGlow->setAlpha(0);
        _logo->setAlpha(0);
    } else if (percent < 0.25) {
        _logoGlow->setAlpha(0);
        _logo->setAlpha(platform::random());
    } else if (percent < 0.7) {
        _logoGlow->setAlpha((percent - 0.45) / 0.45);
        _logo->setAlpha(1);
    } else if (percent > 0.8 && percent < 0.9) {
        _logoGlow->setAlpha(1 - (percent - 0.8) / 0.1);
        _logo->setAlpha(0);
    } else if (percent > 0.9) {
        _buffer->setAlpha(1 - (percent - 0.9) / 0.1);
    }
}

void PxPreloader::destroy() {
    // All other layers are children of _buffer, so removing it takes the whole picture away, and
    // the null _buffer makes later updates return at once.
    if (_buffer) removeChild(_buffer.get());
    _buffer = nullptr;
    _bmpBar = nullptr;
    _text = nullptr;
    _logo = nullptr;
    _logoGlow = nullptr;
}
