#pragma once
// The engine's loading screen: a dark blue half-resolution picture (shown at twice its size)
// with a soft light, the logo and its glow, a progress bar, a version-and-percent line, dark
// corners and scan lines, all driven by the loading progress.
//
// GraphicLogoLight and GraphicLogoCorners are its two embedded images (bitmap classes).

#include "engine/system/PxBasePreloader.h"
#include "platform/display/BitmapData.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class Bitmap;
class Sprite;
class TextField;
}
namespace rt { class ClassInfo; }

class PxPreloader : public PxBasePreloader {
public:
    explicit PxPreloader(double minDisplayTime = 0);

    void create() override;
    void update(double percent) override;
    void destroy() override;

    // The text before the percent; PxG.VERSION when not set.
    static std::function<std::string()>& versionText();

    std::shared_ptr<platform::Sprite> _buffer;
    std::shared_ptr<platform::Bitmap> _bmpBar;
    std::shared_ptr<platform::TextField> _text;
    std::shared_ptr<platform::Sprite> _logo;
    std::shared_ptr<platform::Sprite> _logoGlow;
};

// A 64 by 64 round glow of colour 0x006EA1, opaque at the centre and clear at the edges.
class GraphicLogoLight : public platform::BitmapData {
public:
    static const std::string resourceName;
    explicit GraphicLogoLight(int width = 0, int height = 0, bool transparent = true, uint32_t fillColor = 0xFFFFFFFF);
    static const rt::ClassInfo* bitmapClass();
};

// A 64 by 64 dark frame: black, opaque along the edges and at the corners, clear in the middle.
class GraphicLogoCorners : public platform::BitmapData {
public:
    static const std::string resourceName;
    explicit GraphicLogoCorners(int width = 0, int height = 0, bool transparent = true, uint32_t fillColor = 0xFFFFFFFF);
    static const rt::ClassInfo* bitmapClass();
};
