#pragma once
// Static helpers on sprites: vector shapes drawn into a sprite's pixels through one shared
// off-screen canvas, alpha masks, solid fills, keeping a sprite on (or wrapping it around) the
// screen or a camera's view, laying objects out in a row or column, alpha fades, and flicker
// shortcuts. Main thread only: the shared canvas makes the drawing calls non-reentrant.

#include "engine/system/PxAssets.h"
#include "platform/display/BlendMode.h"
#include "platform/display/GraphicsCommands.h"
#include "platform/geom/ColorTransform.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Rectangle.h"
#include "runtime/Function.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Graphics;
class Sprite;
}
class PxCamera;
class PxFlicker;
class PxObject;
class PxPoint;
class PxSprite;

class PxSpriteUtil : public rt::Object {
    RT_CLASS(PxSpriteUtil)

public:
    using SpritePtr = std::shared_ptr<PxSprite>;
    using ObjectPtr = std::shared_ptr<PxObject>;
    using CameraPtr = std::shared_ptr<PxCamera>;

    // Stroke settings; an empty field is "not given". Shared, so that the defaults some calls
    // write back stay visible to the caller.
    struct LineStyle {
        std::optional<double> thickness;
        std::optional<int32_t> color;  // ARGB
        std::optional<bool> pixelHinting;
        std::optional<platform::LineScaleMode> scaleMode;
        std::optional<platform::CapsStyle> capsStyle;
        std::optional<platform::JointStyle> jointStyle;
        std::optional<double> miterLimit;
    };
    // How the canvas is copied into the sprite's pixels.
    struct DrawStyle {
        std::optional<platform::Matrix> matrix;
        std::optional<platform::ColorTransform> colorTransform;
        std::optional<platform::BlendMode> blendMode;
        std::optional<platform::Rectangle> clipRect;
        std::optional<bool> smoothing;
    };
    using LineStyleRecord = std::shared_ptr<LineStyle>;
    using DrawStyleRecord = std::shared_ptr<DrawStyle>;
    // Called as position(object, x, y) by space() instead of setting x and y.
    using PositionFunction = rt::Function;

    static constexpr int32_t WHITE = static_cast<int32_t>(0xFFFFFFFFu);
    static constexpr int32_t ANY_EDGE = 0x1111;

    PxSpriteUtil() = delete;

    // The shared canvas every shape is drawn into before it is copied into a sprite; made on
    // first use and kept for the whole run. Callers may issue their own commands on flashGfx()
    // between beginDraw and endDraw.
    static const std::shared_ptr<platform::Sprite>& flashGfxSprite();
    static platform::Graphics& flashGfx();

    // ---- alpha masks ----
    // Null, changing nothing, when either image cannot be resolved.
    static SpritePtr alphaMask(const SpritePtr& output, const PxAssets::Source& source,
                               const PxAssets::Source& mask);
    static SpritePtr alphaMaskPxSprite(const SpritePtr& sprite, const SpritePtr& mask, const SpritePtr& output);

    // ---- screen and camera edges ----
    static SpritePtr screenWrap(const SpritePtr& sprite, bool left = true, bool right = true, bool top = true,
                                bool bottom = true);
    // A max of 0 or less means the game's size.
    static SpritePtr bound(const SpritePtr& sprite, double minX = 0, double maxX = 0, double minY = 0,
                           double maxY = 0);
    // A null camera is PxG::camera; edges are direction flags.
    static SpritePtr cameraWrap(const SpritePtr& sprite, CameraPtr camera = nullptr, int32_t edges = ANY_EDGE);
    static SpritePtr cameraBound(const SpritePtr& sprite, CameraPtr camera = nullptr, int32_t edges = ANY_EDGE);

    // ---- layout ----
    // Without a spacing on an axis the objects keep their own coordinate on it. An empty list
    // does nothing.
    static void space(const std::vector<ObjectPtr>& objects, double startX, double startY,
                      std::optional<double> horizontalSpacing = std::nullopt,
                      std::optional<double> verticalSpacing = std::nullopt, bool spaceFromBounds = false,
                      const PositionFunction& position = {});

    // ---- drawing ----
    // A fill colour of 0 means no fill at all; a null line style no outline.
    static void beginDraw(int32_t fillColor, const LineStyleRecord& lineStyle = nullptr);
    static SpritePtr endDraw(const SpritePtr& sprite, DrawStyleRecord drawStyle = nullptr);
    static void setLineStyle(const LineStyleRecord& lineStyle);
    // The given record (its thickness and colour filled in when missing) or a new white one.
    static LineStyleRecord getDefaultLineStyle(LineStyleRecord lineStyle = nullptr);
    // Copies the canvas over the sprite's pixels; a sprite without pixels is left alone.
    static SpritePtr updateSpriteGraphic(const SpritePtr& sprite, DrawStyleRecord drawStyle = nullptr);

    // Coordinates are in the sprite's graphic's pixels.
    static SpritePtr drawLine(const SpritePtr& sprite, double startX, double startY, double endX, double endY,
                              LineStyleRecord lineStyle = nullptr, DrawStyleRecord drawStyle = nullptr);
    static SpritePtr drawCurve(const SpritePtr& sprite, double startX, double startY, double controlX,
                               double controlY, double anchorX, double anchorY, int32_t fillColor = 0,
                               LineStyleRecord lineStyle = nullptr, DrawStyleRecord drawStyle = nullptr);
    static SpritePtr drawRect(const SpritePtr& sprite, double x, double y, double width, double height,
                              int32_t fillColor = WHITE, const LineStyleRecord& lineStyle = nullptr,
                              DrawStyleRecord drawStyle = nullptr);
    static SpritePtr drawRoundRect(const SpritePtr& sprite, double x, double y, double width, double height,
                                   double ellipseWidth, double ellipseHeight, int32_t fillColor = WHITE,
                                   const LineStyleRecord& lineStyle = nullptr, DrawStyleRecord drawStyle = nullptr);
    static SpritePtr drawRoundRectComplex(const SpritePtr& sprite, double x, double y, double width, double height,
                                          double topLeftRadius, double topRightRadius, double bottomLeftRadius,
                                          double bottomRightRadius, int32_t fillColor = WHITE,
                                          const LineStyleRecord& lineStyle = nullptr,
                                          DrawStyleRecord drawStyle = nullptr);
    // x or y of -1: the middle of the frame; a radius below 1: half the frame's smaller side.
    static SpritePtr drawCircle(const SpritePtr& sprite, double x = -1, double y = -1, double radius = -1,
                                int32_t fillColor = WHITE, const LineStyleRecord& lineStyle = nullptr,
                                DrawStyleRecord drawStyle = nullptr);
    static SpritePtr drawEllipse(const SpritePtr& sprite, double x, double y, double width, double height,
                                 int32_t fillColor = WHITE, const LineStyleRecord& lineStyle = nullptr,
                                 DrawStyleRecord drawStyle = nullptr);
    // Apex at the top centre, base as wide as the height.
    static SpritePtr drawTriangle(const SpritePtr& sprite, double x, double y, double height,
                                  int32_t fillColor = WHITE, const LineStyleRecord& lineStyle = nullptr,
                                  DrawStyleRecord drawStyle = nullptr);
    // Open path through the vertices (no closing edge); the array is left as it was. No
    // vertices draws nothing.
    static SpritePtr drawPolygon(const SpritePtr& sprite, const std::vector<std::shared_ptr<PxPoint>>& vertices,
                                 int32_t fillColor = WHITE, const LineStyleRecord& lineStyle = nullptr,
                                 DrawStyleRecord drawStyle = nullptr);

    // The whole bitmap of the sprite's graphic (shared with every sprite using it).
    static SpritePtr fill(const SpritePtr& sprite, int32_t color);

    // ---- fades (tweens on the global tween manager) ----
    static SpritePtr fadeIn(const SpritePtr& sprite, double duration = 1, bool resetAlpha = false,
                            const rt::Function& onComplete = {});
    static SpritePtr fadeOut(const SpritePtr& sprite, double duration = 1, const rt::Function& onComplete = {});
    static void alphaTween(const SpritePtr& sprite, double value);

    // ---- flicker shortcuts ----
    static std::shared_ptr<PxFlicker> flicker(const ObjectPtr& object, double duration = 1, double interval = 0.04,
                                              bool endVisibility = true, bool forceRestart = true,
                                              const rt::Function& completionCallback = {},
                                              const rt::Function& progressCallback = {});
    static bool isFlickering(const ObjectPtr& object);
    static ObjectPtr stopFlickering(const ObjectPtr& object);

private:
    static SpritePtr fade(const SpritePtr& sprite, double to, double duration, const rt::Function& onComplete);
};
