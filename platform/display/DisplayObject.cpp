/*
 * Keeps the placement, clipping and event routing of one display list node. The placement setters
 * only mark the local matrix stale; matrix() rebuilds it on demand and contentToParent() puts the
 * scroll shift in front of it. Coordinate conversion and bounds build on that step, chained
 * through the raw parent_ pointers up to the root. Events take the same chain: the ancestors are
 * collected first, visited downwards, and for a bubbling event upwards again. The stage pointer
 * spreads through a branch by setStageInternal(), which sends the stage events as it goes.
 */
#include "platform/display/DisplayObject.h"

#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Stage.h"
#include "platform/gl/SoftwareCompositor.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;

// a followed by b.
Matrix concatM(Matrix a, const Matrix& b) {
    a.concat(b);
    return a;
}
} // namespace

DisplayObject::DisplayObject() = default;
DisplayObject::~DisplayObject() = default;

void DisplayObject::setX(double v) {
    x_ = v;
    matrixDirty_ = true;
}
void DisplayObject::setY(double v) {
    y_ = v;
    matrixDirty_ = true;
}
void DisplayObject::setScaleX(double v) {
    scaleX_ = v;
    matrixDirty_ = true;
}
void DisplayObject::setScaleY(double v) {
    scaleY_ = v;
    matrixDirty_ = true;
}

// fmod keeps the sign of its input, so the remainder lies between -360 and 360 and one correction
// is enough: 270 becomes -90, 540 becomes 180. Infinite and NaN values are stored as given.
void DisplayObject::setRotation(double degrees) {
    if (std::isfinite(degrees)) {
        degrees = std::fmod(degrees, 360.0);
        if (degrees > 180.0) degrees -= 360.0;
        else if (degrees < -180.0) degrees += 360.0;
    }
    rotation_ = degrees;
    matrixDirty_ = true;
}

// NaN is caught first because std::clamp would hand it back unchanged.
void DisplayObject::setAlpha(double v) {
    alpha_ = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
}

// The x axis becomes (cos, sin) times scaleX_, the y axis (-sin, cos) times scaleY_: with rotation
// 90 and scaleX 2, a is about 0 and b is 2.
void DisplayObject::updateMatrix() const {
    if (!matrixDirty_) return;
    matrixDirty_ = false;
    double s = 0, c = 1;
    if (rotation_ != 0) {
        const double r = rotation_ * kDegToRad;
        s = std::sin(r);
        c = std::cos(r);
    }
    matrix_.setTo(c * scaleX_, s * scaleX_, -s * scaleY_, c * scaleY_, x_, y_);
}

const Matrix& DisplayObject::matrix() const {
    updateMatrix();
    return matrix_;
}

// The matrix is kept as given, skew included, but a later placement setter rebuilds it from the
// values read back here, which cannot express skew. A mirrored matrix has a negative determinant
// and the sign goes to scaleY_: a=-1, b=0, c=0, d=1 reads back as scaleX 1, scaleY -1, rotation
// 180.
void DisplayObject::setMatrix(const Matrix& m) {
    matrix_ = m;
    matrixDirty_ = false;
    x_ = m.tx;
    y_ = m.ty;
    scaleX_ = std::sqrt(m.a * m.a + m.b * m.b);
    scaleY_ = std::sqrt(m.c * m.c + m.d * m.d);
    if (m.determinant() < 0) scaleY_ = -scaleY_;
    rotation_ = (m.a == 0 && m.b == 0) ? 0.0 : std::atan2(m.b, m.a) * kRadToDeg;
}

Transform DisplayObject::transform() const {
    return {matrix(), colorTransform_, concatenatedMatrix()};
}

void DisplayObject::setTransform(const Transform& t) {
    setMatrix(t.matrix);
    colorTransform_ = t.colorTransform;
}

DisplayObject* DisplayObject::root() {
    DisplayObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

// The scroll shift comes first so that it is measured in content units, then scaled and rotated
// with the rest. With a scrollRect at (10, 20), the content point (10, 20) moves to (0, 0) and
// lands at (x, y) in the parent.
Matrix DisplayObject::contentToParent() const {
    Matrix m;
    if (scrollRect_) m.translate(-scrollRect_->x, -scrollRect_->y);
    m.concat(matrix());
    return m;
}

Matrix DisplayObject::concatenatedMatrix() const {
    Matrix m = contentToParent();
    for (const DisplayObject* p = parent_; p; p = p->parent_) m.concat(p->contentToParent());
    return m;
}

// All four corners count because rotation or skew can put any of them at an extreme. While any is
// false the box replaces r, so the zeros of an untouched r do not pull the result towards the
// origin.
bool DisplayObject::cornerBounds(const Rectangle& local, const Matrix& m, Rectangle& r, bool& any) {
    const Point pts[4] = {m.transformPoint({local.x, local.y}),
                          m.transformPoint({local.x + local.width, local.y}),
                          m.transformPoint({local.x, local.y + local.height}),
                          m.transformPoint({local.x + local.width, local.y + local.height})};
    double x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
    for (const auto& p : pts) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    if (!any) {
        r = {x0, y0, x1 - x0, y1 - y0};
        any = true;
    } else {
        // The far edges are worked out before r.x and r.y move, since the width counts from the
        // old origin. Merging 0..10 with -5..4 gives far edge 10, origin -5, width 15.
        const double rx1 = std::max(r.x + r.width, x1), ry1 = std::max(r.y + r.height, y1);
        r.x = std::min(r.x, x0);
        r.y = std::min(r.y, y0);
        r.width = rx1 - r.x;
        r.height = ry1 - r.y;
    }
    return true;
}

bool DisplayObject::contentBounds(Rectangle&) const { return false; }

void DisplayObject::accumulateBounds(const Matrix& m, Rectangle& r, bool& any) const {
    Rectangle local;
    if (contentBounds(local)) cornerBounds(local, m, r, any);
}

// Going up to the root and back down through the target's inverse links two nodes without a search
// for a common ancestor. A scrollRect replaces the content's extent, even where the content is
// smaller. With nothing to measure, the result is an empty rectangle where the origin lands.
Rectangle DisplayObject::getBounds(const DisplayObject* targetSpace) const {
    // own content space -> target content space
    Matrix m;
    if (targetSpace && targetSpace != this) {
        Matrix inv = targetSpace->concatenatedMatrix();
        inv.invert();
        m = concatM(concatenatedMatrix(), inv);
    }
    Rectangle r;
    bool any = false;
    if (scrollRect_) {
        cornerBounds({scrollRect_->x, scrollRect_->y, scrollRect_->width, scrollRect_->height}, m, r, any);
    } else {
        accumulateBounds(m, r, any);
    }
    if (!any) {
        const Point o = m.transformPoint({0, 0});
        return {o.x, o.y, 0, 0};
    }
    return r;
}

// Measured through the matrix to the parent, so rotation counts: content 100 by 50 turned by 90
// degrees reports a width of 50.
double DisplayObject::width() const {
    Rectangle r;
    bool any = false;
    const Matrix m = contentToParent();
    if (scrollRect_) cornerBounds({scrollRect_->x, scrollRect_->y, scrollRect_->width, scrollRect_->height}, m, r, any);
    else accumulateBounds(m, r, any);
    return any ? r.width : 0.0;
}

double DisplayObject::height() const {
    Rectangle r;
    bool any = false;
    const Matrix m = contentToParent();
    if (scrollRect_) cornerBounds({scrollRect_->x, scrollRect_->y, scrollRect_->width, scrollRect_->height}, m, r, any);
    else accumulateBounds(m, r, any);
    return any ? r.height : 0.0;
}

namespace {
// Bounds in own space scaled only by the object's own scale, for the width/height setters.
Rectangle unscaledBounds(const DisplayObject& o) {
    if (o.scrollRect()) return *o.scrollRect();
    return o.getBounds(&o);
}
} // namespace

// The size is taken in the object's own space, so the quotient is the new scale itself: content
// 100 wide set to 250 gets scaleX 2.5. Zero width leaves the scale alone, which avoids a division
// by zero.
void DisplayObject::setWidth(double v) {
    const double w = unscaledBounds(*this).width;
    if (w != 0) setScaleX(v / w);
}

void DisplayObject::setHeight(double v) {
    const double h = unscaledBounds(*this).height;
    if (h != 0) setScaleY(v / h);
}

Point DisplayObject::globalToLocal(const Point& p) const {
    Matrix inv = concatenatedMatrix();
    inv.invert();
    return inv.transformPoint(p);
}

Point DisplayObject::localToGlobal(const Point& p) const {
    return concatenatedMatrix().transformPoint(p);
}

double DisplayObject::mouseX() const {
    if (!stage_) return 0;
    return globalToLocal({stage_->pointerX(), stage_->pointerY()}).x;
}

double DisplayObject::mouseY() const {
    if (!stage_) return 0;
    return globalToLocal({stage_->pointerX(), stage_->pointerY()}).y;
}

// The left and top edges belong to the box, the right and bottom ones do not, so a point on the
// border between two touching boxes hits just one.
bool DisplayObject::hitContent(double lx, double ly, bool) const {
    Rectangle r;
    return contentBounds(r) && lx >= r.x && ly >= r.y && lx < r.x + r.width && ly < r.y + r.height;
}

bool DisplayObject::hitTestPoint(double sx, double sy, bool shapeFlag) const {
    if (!shapeFlag) {
        const Rectangle b = getBounds(stage_ ? static_cast<const DisplayObject*>(stage_) : nullptr);
        return b.width > 0 && b.height > 0 && sx >= b.x && sy >= b.y && sx < b.x + b.width && sy < b.y + b.height;
    }
    const Point l = globalToLocal({sx, sy});
    if (scrollRect_ && !(l.x >= scrollRect_->x && l.y >= scrollRect_->y &&
                         l.x < scrollRect_->x + scrollRect_->width && l.y < scrollRect_->y + scrollRect_->height))
        return false;
    return hitContent(l.x, l.y, true);
}

bool DisplayObject::hitTestObject(const DisplayObject& other) const {
    const DisplayObject* space = stage_ ? static_cast<const DisplayObject*>(stage_) : nullptr;
    return getBounds(space).intersects(other.getBounds(space));
}

// Whether this object takes pointer events is not asked here; the calling container looks for a
// receiver from the hit upwards.
DisplayObject* DisplayObject::hitTestForPointer(double sx, double sy) {
    if (!visible_) return nullptr;
    const Point l = globalToLocal({sx, sy});
    if (scrollRect_ && !(l.x >= scrollRect_->x && l.y >= scrollRect_->y &&
                         l.x < scrollRect_->x + scrollRect_->width && l.y < scrollRect_->y + scrollRect_->height))
        return nullptr;
    return hitContent(l.x, l.y, false) ? this : nullptr;
}

// REMOVED_FROM_STAGE goes out while stage_ is still set and ADDED_TO_STAGE once the new one is, so
// listeners of both can use stage(). A parent hears before its children. Moving straight from one
// stage to another sends just ADDED_TO_STAGE. The first test ends a repeat visit to an object that
// already has this stage.
void DisplayObject::setStageInternal(Stage* s) {
    if (stage_ == s) return;
    Stage* old = stage_;
    if (old && !s) {
        Event e(Event::REMOVED_FROM_STAGE);
        dispatchEvent(e);
    }
    stage_ = s;
    if (s && old != s) {
        Event e(Event::ADDED_TO_STAGE);
        dispatchEvent(e);
    }
    if (isContainer()) {
        // Copy: a listener may change the child list.
        auto kids = static_cast<DisplayObjectContainer*>(this)->children();
        for (auto& k : kids)
            if (k->parent_ == this) k->setStageInternal(s);
    }
}

bool DisplayObject::willTrigger(const std::string& type) const {
    for (const DisplayObject* o = this; o; o = o->parent_)
        if (o->hasEventListener(type)) return true;
    return false;
}

bool DisplayObject::dispatchEvent(Event& event) {
    beginDispatch(event);
    // The path is fixed when the dispatch starts; ancestors are kept alive for its length.
    constexpr int kInline = 32;
    DisplayObject* inlinePath[kInline];
    std::vector<DisplayObject*> heapPath;
    int n = 0;
    for (DisplayObject* p = parent_; p; p = p->parent_) {
        if (n < kInline) inlinePath[n] = p;
        else {
            // The 33rd ancestor copies the inline entries over first, so path is one continuous
            // array in either case, parent first and root last.
            if (heapPath.empty()) heapPath.assign(inlinePath, inlinePath + kInline);
            heapPath.push_back(p);
        }
        ++n;
    }
    DisplayObject** path = heapPath.empty() ? inlinePath : heapPath.data();
    std::vector<std::shared_ptr<DisplayObject>> keep;
    if (n > 0) {
        keep.reserve(static_cast<std::size_t>(n) + 1);
        for (int i = 0; i < n; ++i) keep.push_back(path[i]->weak_from_this().lock());
    }
    // The target needs the same hold, as a listener may drop the last outside reference to it.
    auto self = weak_from_this().lock();

    for (int i = n - 1; i >= 0 && !event.isPropagationStopped(); --i)
        path[i]->invokeListeners(event, EventPhase::CAPTURING_PHASE);
    if (!event.isPropagationStopped()) invokeListeners(event, EventPhase::AT_TARGET);
    if (event.bubbles())
        for (int i = 0; i < n && !event.isPropagationStopped(); ++i)
            path[i]->invokeListeners(event, EventPhase::BUBBLING_PHASE);
    setCurrentTarget(event, nullptr);
    setPhase(event, EventPhase::NONE);
    return !event.isDefaultPrevented();
}

void DisplayObject::drawInto(BitmapData& target, const Matrix& matrix, const ColorTransform* colorTransform,
                             BlendMode blendMode, const Rectangle* clip, bool smoothing) {
    SoftwareCompositor::drawObject(*this, target, matrix, colorTransform, blendMode, clip, smoothing);
}

} // namespace platform
