#pragma once
// One view onto the game world: where it sits on the game screen, which part of the world it
// shows (scroll, zoom about its centre), what it follows, its timed screen effects (flash, fade,
// shake), and the per-frame draw stack that batches every sprite's drawing into draw items
// (tile mode) or paints into a bitmap (blit).

#include "engine/PxBasic.h"
#include "engine/math/PxMatrix.h"
#include "engine/math/PxPoint.h"
#include "engine/math/PxRect.h"
#include "engine/util/PxAxes.h"
#include "platform/display/BlendMode.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"
#include "runtime/Dynamic.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Bitmap;
class BitmapData;
class DisplayObject;
class Graphics;
class Sprite;
struct ColorTransform;
}
class PxDrawBaseItem;
class PxDrawQuadsItem;
class PxDrawTrianglesItem;
class PxFrame;
class PxGraphic;
class PxGraphicsShader;
class PxObject;

enum class PxCameraFollowStyle { LOCKON, PLATFORMER, TOPDOWN, TOPDOWN_TIGHT, SCREEN_BY_SCREEN, NO_DEAD_ZONE };

class PxCamera : public PxBasic {
    RT_CLASS(PxCamera)

public:
    using Blend = std::optional<platform::BlendMode>;
    using QuadsItemPtr = std::shared_ptr<PxDrawQuadsItem>;
    using TrianglesItemPtr = std::shared_ptr<PxDrawTrianglesItem>;

    // ---- values the engine facade owns; the facade keeps these in step with its own ----
    // Stage pixels per game pixel, per axis.
    static PxPoint& stageScale();
    inline static int32_t updateFramerate = 60;
    // The game's zoom given at start.
    inline static double gameInitialZoom = 1.0;
    // The camera front end's background colour; opaque black when not set.
    inline static std::function<uint32_t()> frontEndBgColor;
    // Dispatched whenever a camera's size or scale changes.
    inline static std::function<void(PxCamera&)> cameraResized;

    // Zoom of a camera created or set with zoom 0.
    static double defaultZoom;
    static PxCameraList& get_defaultCameras();
    static PxCameraList set_defaultCameras(PxCameraList value);

    // Free lists shared by every camera, chained through nextTyped.
    static std::shared_ptr<PxDrawBaseItem> _storageTilesHead;
    static std::shared_ptr<PxDrawBaseItem> _storageTrianglesHead;
    // Scratch objects of blit-mode triangle drawing.
    static PxPoint& renderPoint();
    static PxRect& renderRect();
    static std::vector<double>& drawVertices();
    static const std::shared_ptr<platform::Sprite>& trianglesSprite();

    PxCamera(int32_t X = 0, int32_t Y = 0, int32_t Width = 0, int32_t Height = 0, double Zoom = 0);
    ~PxCamera() override;

    void destroy() override;
    void update(double elapsed) override;
    bool set_visible(bool value) override;
    void onResize();

    // ---- position, size, zoom ----
    double get_x() const { return x; }
    double get_y() const { return y; }
    double set_x(double v);
    double set_y(double v);
    void setPosition(double X = 0, double Y = 0);
    int32_t get_width() const { return width; }
    int32_t get_height() const { return height; }
    int32_t set_width(int32_t v);
    int32_t set_height(int32_t v);
    void setSize(int32_t Width = 0, int32_t Height = 0);
    double get_zoom() const { return zoom; }
    double set_zoom(double z);
    void setScale(double X, double Y);
    double set_angle(double a);
    double set_alpha(double a);
    uint32_t set_color(uint32_t c);
    bool set_antialiasing(bool b);
    PxRectPtr getViewRect(PxRectPtr rect = nullptr) const;

    // ---- scroll and follow ----
    void setScrollBounds(std::optional<double> MinX, std::optional<double> MaxX, std::optional<double> MinY,
                         std::optional<double> MaxY);
    void setScrollBoundsRect(double X = 0, double Y = 0, double Width = 0, double Height = 0,
                             bool UpdateWorld = false);
    void updateScroll();
    void follow(std::shared_ptr<PxObject> Target, std::optional<PxCameraFollowStyle> Style = std::nullopt,
                std::optional<double> Lerp = std::nullopt);
    void updateFollow();
    void focusOn(PxPointPtr point);
    void snapToTarget();
    double set_followLerp(double v);
    PxCamera& copyFrom(const PxCamera& Camera);

    // ---- placement ----
    void calcOffsetX();
    void calcOffsetY();
    void updateFlashOffset();
    void updateFlashSpritePosition();
    void updateScrollRect();
    void updateInternalSpritePositions();
    void updateBlitMatrix();

    // ---- drawing ----
    void copyPixels(PxFrame* frame, platform::BitmapData* pixels, const platform::Rectangle* sourceRect,
                    const platform::Point& destPoint, const platform::ColorTransform* transform = nullptr,
                    Blend blend = std::nullopt, bool smoothing = false,
                    const std::shared_ptr<PxGraphicsShader>& shader = nullptr);
    void drawPixels(PxFrame* frame, platform::BitmapData* pixels, const PxMatrix& matrix,
                    const platform::ColorTransform* transform = nullptr, Blend blend = std::nullopt,
                    bool smoothing = false, const std::shared_ptr<PxGraphicsShader>& shader = nullptr);
    void drawTriangles(const std::shared_ptr<PxGraphic>& graphic, const std::vector<double>& vertices,
                       const std::vector<int>& indices, const std::vector<double>& uvtData,
                       const std::vector<int32_t>* colors = nullptr, PxPointPtr position = nullptr,
                       Blend blend = std::nullopt, bool repeat = false, bool smoothing = false);
    PxDrawQuadsItem& startQuadBatch(const std::shared_ptr<PxGraphic>& graphic, bool colored,
                                    bool hasColorOffsets = false, Blend blend = std::nullopt, bool smooth = false,
                                    const std::shared_ptr<PxGraphicsShader>& shader = nullptr);
    PxDrawTrianglesItem& startTrianglesBatch(const std::shared_ptr<PxGraphic>& graphic, bool smoothing = false,
                                             bool isColored = false, Blend blend = std::nullopt);
    PxDrawTrianglesItem& getNewDrawTrianglesItem(const std::shared_ptr<PxGraphic>& graphic, bool smooth = false,
                                                 bool isColored = false, Blend blend = std::nullopt);
    void clearDrawStack();
    void render();
    // Paints a colour over the whole view: the background at the start of a frame, the flash
    // and fade overlays at its end.
    void fill(uint32_t Color, bool BlendAlpha = true, double FxAlpha = 1.0, platform::Graphics* graphics = nullptr);
    void checkResize();

    // ---- screen effects (durations in seconds of game time) ----
    // Ignored while a flash is visible unless forced.
    void flash(uint32_t Color = 0xFFFFFFFF, double Duration = 1, rt::Function OnComplete = {}, bool Force = false);
    // Ignored while a fade runs unless forced; a finished fade-out keeps covering the view.
    void fade(uint32_t Color = 0xFF000000, double Duration = 1, bool FadeIn = false, rt::Function OnComplete = {},
              bool Force = false);
    // Replaces a running shake unless Force is false.
    void shake(double Intensity = 0.05, double Duration = 0.5, rt::Function OnComplete = {}, bool Force = true,
               PxAxes Axes = PxAxes::XY);
    // Ends flash and shake and clears the fade overlay, calling no callback.
    void stopFX();
    // The flash, then the fade over it; once per frame after the batches are drawn.
    void drawFX();
    void updateFlash(double elapsed);
    void updateFade(double elapsed);
    void updateShake(double elapsed);
    void completeFade();

    // ---- view tests and transforms ----
    bool containsPoint(const PxPointPtr& point, double width = 0, double height = 0) const;
    bool containsRect(const PxRectPtr& rect) const;
    // Whether any of r lies within the view.
    bool containsBounds(const platform::Rectangle& r) const {
        return r.x + r.width > viewOffsetX && r.x < viewOffsetWidth && r.y + r.height > viewOffsetY &&
               r.y < viewOffsetHeight;
    }
    PxPoint& transformPoint(PxPoint& point) const;
    PxPoint& transformVector(PxPoint& vector) const;
    PxRect& transformRect(PxRect& rect) const;
    platform::DisplayObject& transformObject(platform::DisplayObject& object) const;

    // ---- fields ----
    double x = 0;
    double y = 0;
    double scaleX = 0;
    double scaleY = 0;
    double totalScaleX = 0;
    double totalScaleY = 0;
    std::optional<PxCameraFollowStyle> style;
    std::shared_ptr<PxObject> target;
    PxPointPtr targetOffset;
    double followLerp = 1;
    PxRectPtr deadzone;
    std::optional<double> minScrollX;
    std::optional<double> maxScrollX;
    std::optional<double> minScrollY;
    std::optional<double> maxScrollY;
    PxPointPtr scroll;
    std::shared_ptr<platform::BitmapData> buffer;
    uint32_t bgColor = 0xFF000000;
    bool useBgAlphaBlending = false;
    std::shared_ptr<platform::Sprite> flashSprite;
    bool pixelPerfectRender = false;
    int32_t width = 0;
    int32_t height = 0;
    double zoom = 0;
    double viewOffsetX = 0;
    double viewOffsetY = 0;
    double viewOffsetWidth = 0;
    double viewOffsetHeight = 0;
    double viewWidth = 0;
    double viewHeight = 0;
    PxMatrix _blitMatrix;
    bool _useBlitMatrix = false;
    double alpha = 1;
    double angle = 0;
    uint32_t color = 0xFFFFFFFF;
    bool antialiasing = false;
    PxPointPtr followLead;
    bool filtersEnabled = true;
    platform::Rectangle _flashRect;
    platform::Point _flashPoint;
    PxPointPtr _flashOffset;
    uint32_t _fxFlashColor = 0;
    double _fxFlashDuration = 0;
    rt::Function _fxFlashComplete;
    // The flash runs while this is above 0.
    double _fxFlashAlpha = 0;
    uint32_t _fxFadeColor = 0;
    double _fxFadeDuration = 0;
    bool _fxFadeIn = false;
    rt::Function _fxFadeComplete;
    bool _fxFadeCompleted = true;
    double _fxFadeAlpha = 0;
    // Amplitude as a share of the camera's width and height.
    double _fxShakeIntensity = 0;
    // The shake runs while this is above 0.
    double _fxShakeDuration = 0;
    rt::Function _fxShakeComplete;
    PxAxes _fxShakeAxes = PxAxes::XY;
    PxPointPtr _lastTargetPosition;
    PxPointPtr _scrollTarget;
    PxPointPtr _point;
    double initialZoom = 1;
    std::shared_ptr<platform::BitmapData> _fill;
    std::shared_ptr<platform::Bitmap> _flashBitmap;
    std::shared_ptr<platform::Sprite> _scrollRect;
    PxRectPtr _bounds;
    std::shared_ptr<platform::Sprite> canvas;
    PxMatrix _helperMatrix;
    platform::Point _helperPoint;
    std::shared_ptr<PxDrawBaseItem> _currentDrawItem;
    std::shared_ptr<PxDrawBaseItem> _headOfDrawStack;
    std::shared_ptr<PxDrawBaseItem> _headTiles;
    std::shared_ptr<PxDrawBaseItem> _headTriangles;

private:
    // drawPixels on the blitting renderer; out of line so the batching path stays lean.
    void drawPixelsBlit(platform::BitmapData* pixels, const PxMatrix& matrix, Blend blend, bool smoothing);
    // The open quad batch when it takes these settings (its graphic is checked by the caller).
    PxDrawQuadsItem* openQuadBatch(bool colored, bool hasColorOffsets, Blend blend, bool smooth,
                                   const std::shared_ptr<PxGraphicsShader>& shader) const;

    // Links a newly started item at the end of the draw stack.
    void pushItem(const std::shared_ptr<PxDrawBaseItem>& item);
    // The display object that carries the camera's alpha and tint in the current render mode.
    platform::DisplayObject* tintTarget() const;
    // One overlay of drawFX: the colour's own alpha (255 when it is 0) times the effect's.
    void drawOverlay(uint32_t color, double effectAlpha);
};

using PxCameraPtr = std::shared_ptr<PxCamera>;
