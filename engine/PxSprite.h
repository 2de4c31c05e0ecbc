#pragma once
// The engine's drawable object: a PxObject that shows one frame of a shared, cached graphic,
// plays animations over the frames of a collection, and draws itself to its cameras with its
// alpha, tint, blend, scale, rotation, flips, clip rectangle and shader.
//
// C++ note: PxObject's constructor cannot reach this class's initVars; the sprite's own
// constructor makes its helpers after the base has run.

#include "engine/PxObject.h"
#include "engine/graphics/PxGraphicAsset.h"
#include "engine/graphics/frames/PxFrameRef.h"
#include "engine/math/PxMatrix.h"
#include "engine/math/PxPoint.h"
#include "engine/math/PxRect.h"
#include "platform/display/BlendMode.h"
#include "platform/geom/ColorTransform.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform { class BitmapData; }
class PxAnimationController;
class PxFrame;
class PxFramesCollection;
class PxGraphic;
class PxGraphicsShader;
class PxSprite;

using PxSpritePtr = std::shared_ptr<PxSprite>;

class PxSprite : public PxObject {
    RT_CLASS(PxSprite)

public:
    using BitmapDataPtr = std::shared_ptr<platform::BitmapData>;
    using FramePtr = std::shared_ptr<PxFrame>;
    using FramesPtr = std::shared_ptr<PxFramesCollection>;
    using GraphicPtr = std::shared_ptr<PxGraphic>;
    using ShaderPtr = std::shared_ptr<PxGraphicsShader>;
    using Blend = std::optional<platform::BlendMode>;
    using Key = std::optional<std::string>;

    // The image a sprite without any frame shows instead of nothing.
    static constexpr const char* DEFAULT_GRAPHIC = "engine/images/logo/default.png";

    // Flips applied when facing is set to a registered direction.
    struct FacingFlip {
        bool x = false;
        bool y = false;
    };

    explicit PxSprite(double x = 0, double y = 0, const PxGraphicAsset& simpleGraphic = {});
    ~PxSprite() override;

    // ---- life cycle ----
    void initVars() override;
    void destroy() override;
    void update(double elapsed) override;
    void draw() override;
    void prefetchFor(bool drawing, int stage) const override;
    virtual PxSpritePtr clone();

    // ---- graphics and frames ----
    virtual PxSprite& loadGraphicFromSprite(const PxSpritePtr& sprite);
    virtual PxSprite& loadGraphic(const PxGraphicAsset& graphic, bool animated = false, int32_t frameWidth = 0,
                                  int32_t frameHeight = 0, bool unique = false, Key key = {});
    virtual PxSprite& loadRotatedGraphic(const PxGraphicAsset& graphic, int32_t rotations = 16,
                                         int32_t frame = -1, bool antialiasing = false,
                                         bool autoBuffer = false, Key key = {});
    PxSprite& loadRotatedFrame(const FramePtr& frame, int32_t rotations = 16, bool antialiasing = false,
                               bool autoBuffer = false);
    virtual PxSprite& makeGraphic(int32_t width, int32_t height, int32_t color = static_cast<int32_t>(0xFFFFFFFFu),
                                  bool unique = false, Key key = {});
    // Hook run whenever a collection is installed.
    virtual void graphicLoaded() {}
    PxSprite& setFrames(const FramesPtr& frames, bool saveAnimations = true);

    // ---- size, hitbox, origin, offset ----
    virtual void updateHitbox();
    virtual void resetHelpers();
    void setGraphicSize(int32_t width = 0, int32_t height = 0);
    void centerOffsets(bool adjustPosition = false);
    void centerOrigin();
    void resetFrame();
    void resetFrameSize();
    void resetSize();
    void resetSizeFromFrame();
    // Loads the default image when the sprite has no frame to draw.
    void checkEmptyFrame();

    // ---- facing and flips ----
    void setFacingFlip(int32_t direction, bool flipX, bool flipY);
    bool checkFlipX() const;
    bool checkFlipY() const;

    // ---- bounds and screen ----
    PxPointPtr getGraphicMidpoint(PxPointPtr point = nullptr) const;
    PxRectPtr getScreenBounds(PxRectPtr rect = nullptr, PxCameraPtr camera = nullptr);
    PxRectPtr getRotatedBounds(PxRectPtr rect = nullptr) override;
    // (x, y), floored when pixelPerfectPosition, less the camera's scroll times scrollFactor.
    bool isOnScreen(const PxCameraPtr& camera = nullptr) override;

    // ---- animation and angle ----
    void updateAnimation(double elapsed);
    // The sine and cosine of the angle, taken again only once it has changed.
    void updateTrig() {
        if (_angleChanged) takeTrig();
    }

    // ---- drawing ----
    // The matrix and frame height a draw on this camera would place this sprite's current frame
    // with, before fitDrawnQuad: how a neighbour that joins its picture to this one finds it.
    // False when the sprite draws nothing (no frame, or the blit renderer).
    bool drawnQuadOn(PxCamera& camera, platform::Matrix& matrix, double& frameWidth, double& frameHeight);
    void drawSimple(const PxCameraPtr& camera);
    void drawComplex(const PxCameraPtr& camera);
    bool isSimpleRender(const PxCameraPtr& camera = nullptr) const;
    bool isSimpleRenderBlit(const PxCameraPtr& camera = nullptr) const;
    virtual void calcFrame(bool runOnTile = false);
    virtual void drawFrame(bool force = false);
    BitmapDataPtr updateFramePixels();
    virtual void updateColorTransform();
    void setColorTransform(double redMultiplier = 1, double greenMultiplier = 1, double blueMultiplier = 1,
                           double alphaMultiplier = 1, int32_t redOffset = 0, int32_t greenOffset = 0,
                           int32_t blueOffset = 0, int32_t alphaOffset = 0);

    // ---- pixels ----
    // The positions replaced when asked for them; none when nothing was (or could be) replaced.
    virtual std::optional<std::vector<PxPointPtr>> replaceColor(int32_t color, int32_t newColor,
                                                                bool fetchPositions = false);
    virtual bool pixelsOverlapPoint(const PxPointPtr& point, int32_t mask = 0xFF, PxCameraPtr camera = nullptr);
    virtual void stamp(const PxSpritePtr& brush, int32_t x = 0, int32_t y = 0);

    // ---- accessors with side effects ----
    virtual BitmapDataPtr get_pixels() const;
    virtual BitmapDataPtr set_pixels(BitmapDataPtr pixels);
    // For scripts and subclasses; the engine's own callers use showFrameOf.
    virtual FramePtr set_frame(FramePtr value);
    // What set_frame does, without copying the pointer more than once.
    void showFrameOf(const FramePtr& value);
    // The frame change of an animation step: value is one of the frames of `frames`.
    void showCollectionFrame(PxFrame* value);
    FramePtr get_frame() const { return frame.shared(); }
    // "_frame" by name: a shared handle on what is drawn; a write keeps the frame it was given.
    FramePtr get_drawnFrame() const;
    FramePtr set_drawnFrame(FramePtr value);
    virtual int32_t set_facing(int32_t direction);
    virtual double set_alpha(double value);
    virtual int32_t set_color(int32_t value);
    virtual Blend set_blend(Blend value);
    virtual GraphicPtr set_graphic(GraphicPtr value);
    virtual PxRectPtr set_clipRect(PxRectPtr rect);
    virtual FramesPtr set_frames(FramesPtr frames);
    virtual bool set_flipX(bool value);
    virtual bool set_flipY(bool value);
    double set_angle(double value) override;
    bool set_antialiasing(bool value);
    bool set_useFramePixels(bool value);

    int32_t get_frameWidth() const { return frameWidth; }
    int32_t get_frameHeight() const { return frameHeight; }
    int32_t get_numFrames() const { return numFrames; }
    const FramesPtr& get_frames() const { return frames; }
    double get_bakedRotationAngle() const { return bakedRotationAngle; }

    PxSpritePtr selfSprite() { return std::static_pointer_cast<PxSprite>(shared_from_this()); }

    // ---- fields ----
    // Ordered by pass, following on from the object's draw fields: what only the draw reads,
    // what both the draw and the animation step read, what only the step reads or writes, and
    // the cold rest after it.
    PxPointPtr origin;
    PxPointPtr offset;
    PxPointPtr scale;
    std::shared_ptr<platform::ColorTransform> colorTransform;
    ShaderPtr shader;
    BitmapDataPtr framePixels;
    double alpha = 1.0;
    double _sinAngle = 0;
    double _cosAngle = 1;
    // The angle reduced to [0, 360) when the sine and cosine were last taken.
    double _trigTurn = 0;
    double bakedRotationAngle = 0;
    PxMatrix _matrix;
    Blend blend;
    bool useFramePixels = true;
    bool antialiasing = false;
    bool flipX = false;
    bool flipY = false;

    bool dirty = true;
    bool _angleChanged = true;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    std::shared_ptr<PxAnimationController> animation;
    // What is drawn: the frame itself while nothing alters it, else _ownFrame (or _heldFrame).
    // Never outlives those owners: every write of one of them points it again.
    PxFrameRef _frame;
    GraphicPtr _frameGraphic;

    // Borrowed while it is a frame of `frames` (set_frames takes a share before letting go of it).
    PxFrameSlot frame;
    // Keeps alive what _frame shows when no other owner does: a frame written by name, or the
    // last frame left on screen when the frame is cleared with no collection to fall back to.
    FramePtr _heldFrame;
    PxRectPtr clipRect;
    PxPointPtr _halfSize;
    FramesPtr frames;
    int32_t numFrames = 0;
    platform::Rectangle _flashRect;

    // Private copy for a clipped frame or prepared pixels; kept for reuse once made.
    FramePtr _ownFrame;
    GraphicPtr graphic;
    int32_t facing = PxDirectionFlags::RIGHT;
    int32_t color = 0xffffff;
    bool useColorTransform = false;
    int32_t _facingHorizontalMult = 1;
    int32_t _facingVerticalMult = 1;
    platform::Point _flashPoint;
    // Called with the matrix a quad is about to be drawn with: a sprite whose picture must meet a
    // neighbour's exactly moves or stretches its quad here. Frame height is the quad's own.
    virtual void fitDrawnQuad(PxCamera& /*camera*/, platform::Matrix& /*matrix*/, double /*frameHeight*/) {}

    platform::Rectangle _flashRect2;
    platform::Point _flashPointZero;
    std::unordered_map<int32_t, FacingFlip> _facingFlip;

private:
    void makeHelpers();
    void takeTrig();
    // The sprite's own flag when set, else the camera's (PxG::camera when none is given).
    bool pixelPerfectOn(const PxCamera* camera) const;
    // Drops the prepared-pixels graphic and shows the current frame again.
    void rebuildDrawnFrame();
    void dropFrameGraphic();
    // Points _frame at frame, or at a clipped private copy of it.
    void showFrame();
    void showClippedFrame();
    // A null frame given: the collection's first, or nothing new.
    void showNoFrame();
    // frameWidth, frameHeight, _halfSize and _flashRect from the frame's source size.
    void takeFrameSize();
    // What a new, non-null frame sets off.
    void frameChanged();
    // The bounds getScreenBounds gives, written into out with no pooled objects.
    void screenBoundsOn(const PxCamera* camera, PxRect& out);
    // (x, y), floored when pixelPerfectPosition: where bounds and screen position start.
    platform::Point drawnPosition() const;
    // Those bounds from drawnPosition() (bx, by), pixelPerfect being pixelPerfectOn(camera).
    platform::Rectangle screenBoundsOf(const PxCamera* camera, bool pixelPerfect, double bx, double by);
    // _matrix as drawComplex draws the frame with its origin at the screen point (px, py).
    void placeMatrix(double px, double py, bool pixelPerfect, bool prepared);
    // One camera's share of draw() under the tile renderer while neither the screen position
    // nor the on-screen test is overridden: the same test and quad as the general path, with
    // no virtual call and no scratch point or rectangle written.
    void drawQuadOn(PxCamera& camera);
    // The one read of the drawn frame on the draw path.
    PxFrame* drawnFrame() const { return _frame.get(); }
    bool helpersMade_ = false;
};
