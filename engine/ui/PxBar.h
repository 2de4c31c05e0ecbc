#pragma once
// A sprite that shows a value between a minimum and a maximum as a filled part over an empty
// part, growing in one of eight directions in a fixed number of steps. It can poll a named
// member of a parent object every update and follow the parent's position. Solid and gradient
// images are shared between bars through the bitmap cache under text keys.
//
// Tile mode: the empty image is the sprite's own frame; the filled image is a second frame
// collection, clipped into one reused frame on each change and drawn on top. Blit mode: the
// bar composes its own pixels from two private bitmaps.

#include "engine/PxSprite.h"
#include "engine/ui/PxBarFillDirection.h"
#include "runtime/Function.h"

#include <cstdint>
#include <memory>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

class PxImageFrame;
using PxImageFramePtr = std::shared_ptr<PxImageFrame>;

class PxBar : public PxSprite {
    RT_CLASS(PxBar)

public:
    using Colors = std::vector<uint32_t>;

    // The constructor's ten arguments as a create-by-name call gives them (missing ones default).
    struct Args {
        double x, y;
        PxBarFillDirection direction;
        int32_t width, height;
        rt::Dynamic parentRef;
        std::string variable;
        double min, max;
        bool showBorder;
        static Args from(std::span<const rt::Dynamic> args);
        static std::vector<std::string> names() {
            return {"x", "y", "direction", "width", "height", "parentRef", "variable", "min", "max", "showBorder"};
        }
        template <class B>
        std::shared_ptr<B> make() const {
            return std::make_shared<B>(x, y, direction, width, height, parentRef, variable, min, max, showBorder);
        }
    };

    // Throws rt::Error when max is not above min.
    PxBar(double x = 0, double y = 0, PxBarFillDirection direction = PxBarFillDirection::LEFT_TO_RIGHT,
          int32_t width = 100, int32_t height = 10, rt::Dynamic parentRef = {}, std::string variable = "",
          double min = 0, double max = 100, bool showBorder = false);

    // ---- range and value ----
    // Throws rt::Error "PxBar: max cannot be less than or equal to min" and changes nothing.
    void setRange(double min, double max);
    double set_value(double newValue);
    double get_value() const { return value; }
    double get_percent() const;
    double set_percent(double newPct);
    int32_t set_numDivisions(int32_t n);
    PxBarFillDirection set_fillDirection(PxBarFillDirection direction);

    // ---- parent binding ----
    void setParent(rt::Dynamic parentRef, std::string variable, bool track = false, int32_t offsetX = 0,
                   int32_t offsetY = 0);
    void trackParent(int32_t offsetX, int32_t offsetY);
    void stopTrackingParent(int32_t posX, int32_t posY);
    void updateValueFromParent();
    // Null callbacks keep the ones set before.
    void setCallbacks(rt::Function onEmpty, rt::Function onFilled, bool killOnEmpty = false);

    // ---- images (each answers the bar) ----
    PxBar& createFilledBar(int32_t empty, int32_t fill, bool showBorder = false,
                           int32_t border = static_cast<int32_t>(0xFFFFFFFFu));
    PxBar& createColoredEmptyBar(int32_t empty, bool showBorder = false,
                                 int32_t border = static_cast<int32_t>(0xFFFFFFFFu));
    PxBar& createColoredFilledBar(int32_t fill, bool showBorder = false,
                                  int32_t border = static_cast<int32_t>(0xFFFFFFFFu));
    PxBar& createGradientBar(const Colors& empty, const Colors& fill, int32_t chunkSize = 1, int32_t rotation = 180,
                             bool showBorder = false, int32_t border = static_cast<int32_t>(0xFFFFFFFFu));
    PxBar& createGradientEmptyBar(const Colors& empty, int32_t chunkSize = 1, int32_t rotation = 180,
                                  bool showBorder = false, int32_t border = static_cast<int32_t>(0xFFFFFFFFu));
    PxBar& createGradientFilledBar(const Colors& fill, int32_t chunkSize = 1, int32_t rotation = 180,
                                   bool showBorder = false, int32_t border = static_cast<int32_t>(0xFFFFFFFFu));
    PxBar& createImageBar(const PxGraphicAsset& empty = {}, const PxGraphicAsset& fill = {},
                          int32_t emptyBackground = static_cast<int32_t>(0xFF000000u),
                          int32_t fillBackground = static_cast<int32_t>(0xFF00FF00u));
    PxBar& createImageEmptyBar(const PxGraphicAsset& empty, int32_t emptyBackground = static_cast<int32_t>(0xFF000000u));
    PxBar& createImageFilledBar(const PxGraphicAsset& fill, int32_t fillBackground = static_cast<int32_t>(0xFF00FF00u));
    PxImageFramePtr get_frontFrames() const;
    PxImageFramePtr set_frontFrames(PxImageFramePtr frames);
    PxImageFramePtr get_backFrames() const;
    PxImageFramePtr set_backFrames(PxImageFramePtr frames);

    // ---- redrawing ----
    void updateBar();
    void updateEmptyBar();
    void updateFilledBar();

    void update(double elapsed) override;
    void draw() override;
    void destroy() override;
    BitmapDataPtr set_pixels(BitmapDataPtr pixels) override;
    std::string toString() const override;

    // The cache keys of the solid and gradient images.
    static std::string colorKey(int32_t color);
    std::string solidKey(const char* part, int32_t color, bool showBorder, int32_t border) const;
    std::string gradientKey(const Colors& colors, int32_t chunkSize, int32_t rotation, bool showBorder,
                            int32_t border) const;

    bool fixedPosition = true;
    double pxPerPercent = 0;
    PxPointPtr positionOffset;
    bool killOnEmpty = false;
    double value = 0;
    double min = 0;
    double max = 100;
    double range = 100;
    double pct = 1;
    int32_t numDivisions = 100;
    rt::Function emptyCallback;
    rt::Function filledCallback;
    rt::Dynamic parent;
    std::optional<std::string> parentVariable;
    int32_t barWidth = 100;
    int32_t barHeight = 10;
    PxImageFramePtr frontFrames;
    PxBarFillDirection fillDirection = PxBarFillDirection::LEFT_TO_RIGHT;
    bool _fillHorizontal = true;
    FramePtr _frontFrame;
    PxRectPtr _filledPxRect;
    BitmapDataPtr _emptyBar;
    std::optional<platform::Rectangle> _emptyBarRect;
    BitmapDataPtr _filledBar;
    std::optional<platform::Point> _zeroOffset;
    platform::Rectangle _filledBarRect;
    platform::Point _filledBarPoint;
    int32_t _maxPercent = 100;
    // The graphic of frontFrames, held in use while the bar shows it.
    GraphicPtr _frontGraphic;

private:
    // The bitmap of a solid part, with a one-pixel border when asked.
    BitmapDataPtr solidBitmap(int32_t color, bool showBorder, int32_t border) const;
    BitmapDataPtr gradientBitmap(const Colors& colors, int32_t chunkSize, int32_t rotation, bool showBorder,
                                 int32_t border) const;
    // Tile mode: the cached graphic under key, made by make() when missing.
    PxImageFramePtr cachedFrames(const std::string& key, const std::function<BitmapDataPtr()>& make) const;
    // The empty or filled part from the image under key: the cached frames in tile mode, a
    // private bitmap in blit mode.
    void showPart(bool filled, const std::string& key, const std::function<BitmapDataPtr()>& make);
    void setEmptyBitmap(BitmapDataPtr bitmap);
    void setFilledBitmap(BitmapDataPtr bitmap);
    // Blit mode: a private transparent bitmap of the bar's size when the sprite has none of it.
    void ensureOwnPixels();
    double parentNumber(const char* member) const;
};
using PxBarPtr = std::shared_ptr<PxBar>;
