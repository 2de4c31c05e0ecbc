#pragma once
// A node of the display list: position, scale, rotation, alpha, colour transform, clipping,
// filters, blend mode and shader, plus coordinate conversion and bounds. Events dispatched on a
// display object travel the list: capture from the stage down, the target, then bubbling up.
//
// Coordinates: an object's own space is its content space. With a scrollRect (x, y, w, h) the
// content is clipped to that rectangle and shifted so that its corner (x, y) sits at the
// object's origin.

#include "platform/display/BlendMode.h"
#include "platform/display/IBitmapDrawable.h"
#include "platform/events/EventDispatcher.h"
#include "platform/geom/ColorTransform.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class BitmapData;
class BitmapFilter;
class DisplayObjectContainer;
class Graphics;
class Shader;
class Stage;

// The matrix and colour transform of an object, read and written as one value.
struct Transform {
    Matrix matrix;
    ColorTransform colorTransform;
    Matrix concatenatedMatrix;  // read only: local -> stage
};

class DisplayObject : public EventDispatcher,
                      public IBitmapDrawable,
                      public std::enable_shared_from_this<DisplayObject> {
public:
    DisplayObject();
    ~DisplayObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

    double x() const { return x_; }
    double y() const { return y_; }
    void setX(double v);
    void setY(double v);
    double scaleX() const { return scaleX_; }
    double scaleY() const { return scaleY_; }
    void setScaleX(double v);
    void setScaleY(double v);
    // Degrees, kept within -180 .. 180.
    double rotation() const { return rotation_; }
    void setRotation(double degrees);
    // Kept within 0 .. 1.
    double alpha() const { return alpha_; }
    void setAlpha(double v);
    bool visible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }

    // Size of the bounds in the parent's space; setting scales the object to it. Virtual so a
    // text field resizes its box instead, even when reached through a base pointer.
    virtual double width() const;
    virtual double height() const;
    virtual void setWidth(double v);
    virtual void setHeight(double v);

    // Local matrix (this object in its parent's space).
    const Matrix& matrix() const;
    void setMatrix(const Matrix& m);
    const ColorTransform& colorTransform() const { return colorTransform_; }
    void setColorTransform(const ColorTransform& ct) { colorTransform_ = ct; }
    Transform transform() const;
    void setTransform(const Transform& t);

    const std::optional<Rectangle>& scrollRect() const { return scrollRect_; }
    void setScrollRect(std::optional<Rectangle> r) { scrollRect_ = r; }
    const std::vector<std::shared_ptr<BitmapFilter>>& filters() const { return filters_; }
    void setFilters(std::vector<std::shared_ptr<BitmapFilter>> f) { filters_ = std::move(f); }
    BlendMode blendMode() const { return blendMode_; }
    void setBlendMode(BlendMode m) { blendMode_ = m; }
    const std::shared_ptr<Shader>& shader() const { return shader_; }
    void setShader(std::shared_ptr<Shader> s) { shader_ = std::move(s); }
    // Drawn content is snapped to whole pixels (bitmaps with pixel snapping).
    virtual bool cacheAsBitmap() const { return false; }

    DisplayObjectContainer* parent() const { return parent_; }
    Stage* stage() const { return stage_; }
    // The top-most container of the branch this object is in.
    DisplayObject* root();

    // Content space of this object -> stage space.
    Matrix concatenatedMatrix() const;
    // This object's bounds in the space of targetSpace (null = own space).
    Rectangle getBounds(const DisplayObject* targetSpace) const;
    Rectangle getRect(const DisplayObject* targetSpace) const { return getBounds(targetSpace); }
    // Stage point -> a new point in this object's space, and back.
    Point globalToLocal(const Point& p) const;
    Point localToGlobal(const Point& p) const;
    // The stage pointer position in this object's space (also off the window).
    double mouseX() const;
    double mouseY() const;
    // Whether the stage point lies in the bounds (or, with shapeFlag, on drawn content).
    bool hitTestPoint(double stageX, double stageY, bool shapeFlag = false) const;
    bool hitTestObject(const DisplayObject& other) const;

    bool dispatchEvent(Event& event) override;
    bool willTrigger(const std::string& type) const override;
    using EventDispatcher::dispatchEvent;

    // Paints this object's content and children (not its own transform) into a bitmap.
    void drawInto(BitmapData& target, const Matrix& matrix, const ColorTransform* colorTransform,
                  BlendMode blendMode, const Rectangle* clip, bool smoothing) override;

    // --- renderer and subclass seams
    // Vector or batched content (sprites, shapes).
    virtual Graphics* contentGraphics() const { return nullptr; }
    // Content drawn as one textured rectangle at the origin (bitmaps, text). Null when none.
    virtual BitmapData* contentBitmap(bool& smoothing) const { (void)smoothing; return nullptr; }
    virtual bool isContainer() const { return false; }
    // Bounds of own content (not children) in own space; false when there is none.
    virtual bool contentBounds(Rectangle& out) const;
    // Whether the own-space point lies on drawn content.
    virtual bool hitContent(double lx, double ly, bool shapeFlag) const;
    // The object under a stage point for pointer events, or null.
    virtual DisplayObject* hitTestForPointer(double stageX, double stageY);
    // True for objects that receive pointer events (interactive objects that enable them).
    virtual bool receivesPointer() const { return false; }

    // Local matrix followed by the scroll shift: content space -> parent content space.
    Matrix contentToParent() const;

protected:
    friend class DisplayObjectContainer;
    friend class Stage;
    void setParentInternal(DisplayObjectContainer* p) { parent_ = p; }
    // Walks the branch and tells every object that it joined or left a stage.
    void setStageInternal(Stage* s);
    // Accumulates bounds of content and children transformed by m into r.
    virtual void accumulateBounds(const Matrix& m, Rectangle& r, bool& any) const;

private:
    void updateMatrix() const;
    static bool cornerBounds(const Rectangle& local, const Matrix& m, Rectangle& r, bool& any);

    std::string name_;
    double x_ = 0, y_ = 0, scaleX_ = 1, scaleY_ = 1, rotation_ = 0, alpha_ = 1;
    bool visible_ = true;
    mutable Matrix matrix_;
    mutable bool matrixDirty_ = false;
    ColorTransform colorTransform_;
    std::optional<Rectangle> scrollRect_;
    std::vector<std::shared_ptr<BitmapFilter>> filters_;
    BlendMode blendMode_ = BlendMode::NORMAL;
    std::shared_ptr<Shader> shader_;
    DisplayObjectContainer* parent_ = nullptr;
    Stage* stage_ = nullptr;
};

using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

} // namespace platform
