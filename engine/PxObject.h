#pragma once
// A positioned, sized, moving object: arcade motion (velocity, acceleration, drag, limits, angular
// motion), a scroll factor, and the settings arcade collision works with. The box tests, the
// pairwise separation and the world-wide overlap entry points live here as well.
//
// C++ note: the constructor cannot reach a subclass's setters or initVars; a subclass that
// overrides them applies its own construction values in its own constructor.

#include "engine/PxBasic.h"
#include "engine/math/PxPoint.h"
#include "engine/math/PxRect.h"
#include "engine/util/PxAxes.h"
#include "engine/util/PxDirectionFlags.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>

class PxObject;
class PxPath;
using PxObjectPtr = std::shared_ptr<PxObject>;

class PxObject : public PxBasic {
    RT_CLASS(PxObject)

public:
    // The shape of the pair functions (separate, updateTouchingFlags and their halves), which
    // also serve as process callbacks and as a tile map's per-tile callback.
    using PairFunction = bool (*)(const PxObjectPtr&, const PxObjectPtr&);

    static constexpr int32_t LEFT = PxDirectionFlags::LEFT;
    static constexpr int32_t RIGHT = PxDirectionFlags::RIGHT;
    static constexpr int32_t UP = PxDirectionFlags::UP;
    static constexpr int32_t DOWN = PxDirectionFlags::DOWN;
    static constexpr int32_t NONE = PxDirectionFlags::NONE;
    static constexpr int32_t CEILING = PxDirectionFlags::CEILING;
    static constexpr int32_t FLOOR = PxDirectionFlags::FLOOR;
    static constexpr int32_t WALL = PxDirectionFlags::WALL;
    static constexpr int32_t ANY = PxDirectionFlags::ANY;

    // Overlap beyond both objects' movement this frame that separation still resolves.
    static double SEPARATE_BIAS;
    static bool defaultPixelPerfectPosition;
    // Shared work rectangles of the overlap computations: one computation at a time.
    static PxRectPtr _firstSeparatePxRect;
    static PxRectPtr _secondSeparatePxRect;

    explicit PxObject(double x = 0, double y = 0, double width = 0, double height = 0);

    virtual void initVars();
    void initMotionVars();

    void update(double elapsed) override;
    void prefetchFor(bool drawing, int stage) const override;
    void updateMotion(double elapsed);
    void destroy() override;
    std::string toString() const override;

    // ---- box tests ----
    virtual bool overlaps(const PxBasicPtr& objectOrGroup, bool inScreenSpace = false,
                          const PxCameraPtr& camera = nullptr);
    virtual bool overlapsAt(double x, double y, const PxBasicPtr& objectOrGroup,
                            bool inScreenSpace = false, const PxCameraPtr& camera = nullptr);
    virtual bool overlapsPoint(const PxPointPtr& point, bool inScreenSpace = false,
                               const PxCameraPtr& camera = nullptr);
    bool overlapsCallback(const PxBasicPtr& objectOrGroup, double x, double y, bool inScreenSpace,
                          const PxCameraPtr& camera);
    bool overlapsAtCallback(const PxBasicPtr& objectOrGroup, double x, double y, bool inScreenSpace,
                            const PxCameraPtr& camera);
    // A tile map's per-tile pair walk. Plain objects have none; tile maps override it.
    virtual bool overlapsWithCallback(const PxObjectPtr& object, PairFunction callback,
                                      bool flipCallbackParams = false,
                                      const PxPointPtr& position = nullptr);

    // ---- position, bounds and screen ----
    // A subclass that overrides this clears _plainScreenPosition, so drawing goes through it.
    virtual PxPointPtr getScreenPosition(PxPointPtr point = nullptr, const PxCameraPtr& camera = nullptr);
    // getScreenPosition's answer while it is not overridden, written into out; no pooled point
    // and no reference count touched (drawing asks for it for every object every frame).
    void screenPositionInto(PxPoint& out, const PxCameraPtr& camera);
    PxPointPtr getPosition(PxPointPtr point = nullptr) const;
    PxPointPtr getMidpoint(PxPointPtr point = nullptr);
    PxRectPtr getHitbox(PxRectPtr rect = nullptr);
    virtual PxRectPtr getRotatedBounds(PxRectPtr rect = nullptr);
    PxRectPtr getBoundingBox(const PxCameraPtr& camera);
    virtual bool isOnScreen(const PxCameraPtr& camera = nullptr);
    bool isPixelPerfectRender(const PxCameraPtr& camera = nullptr) const;
    bool inWorldBounds() const;
    PxObject& screenCenter(PxAxes axes = PxAxes::XY);

    virtual void reset(double x, double y);
    virtual void setPosition(double x = 0, double y = 0);
    virtual void setSize(double width, double height);
    void hurt(double damage);
    bool isTouching(int32_t directions) const;
    bool justTouched(int32_t directions) const;

    // ---- accessors ----
    virtual double set_x(double value);
    virtual double set_y(double value);
    virtual double set_width(double value);
    virtual double set_height(double value);
    virtual double get_width() const;
    virtual double get_height() const;
    virtual bool set_solid(bool value);
    // Inline: a turning sprite's own setter calls it every frame.
    virtual double set_angle(double value) { return angle = value; }
    virtual bool set_moves(bool value);
    virtual bool set_immovable(bool value);
    virtual bool set_pixelPerfectRender(std::optional<bool> value);
    // Hands the object to the new path and takes it from the old one.
    std::shared_ptr<PxPath> set_path(std::shared_ptr<PxPath> value);
    bool get_solid() const;
    int32_t set_allowCollisions(int32_t value);

    // ---- pairwise overlap and separation ----
    static double computeOverlapX(const PxObjectPtr& object1, const PxObjectPtr& object2,
                                  bool checkMaxOverlap = true);
    static double computeOverlapY(const PxObjectPtr& object1, const PxObjectPtr& object2,
                                  bool checkMaxOverlap = true);
    static bool separate(const PxObjectPtr& object1, const PxObjectPtr& object2);
    static bool separateX(const PxObjectPtr& object1, const PxObjectPtr& object2);
    static bool separateY(const PxObjectPtr& object1, const PxObjectPtr& object2);
    static bool updateTouchingFlags(const PxObjectPtr& object1, const PxObjectPtr& object2);
    static bool updateTouchingFlagsX(const PxObjectPtr& object1, const PxObjectPtr& object2);
    static bool updateTouchingFlagsY(const PxObjectPtr& object1, const PxObjectPtr& object2);

    // Ordered by pass, so each pass reads as few cache lines as it can: what both the update and
    // the draw read, what only the update reads, the cold rest, and last what only the draw
    // reads, so that a sprite's draw fields follow on from it.
    double x = 0;
    double y = 0;
    double angle = 0;

protected:
    // A point of the plain kind, whose setters only store (the exact class: a duplicate type
    // record just takes the calls).
    static bool plainPoint(const PxPoint* p) { return &typeid(*p) == &typeid(PxPoint); }
    // Sets a point, in place when it is of the plain kind; any other kind sees the write.
    static void setPoint(PxPoint& p, double px, double py) {
        if (plainPoint(&p)) {
            p.x = px;
            p.y = py;
        } else {
            p.set(px, py);
        }
    }
    // A subclass that overrides getScreenPosition clears this, so drawing goes through it.
    bool _plainScreenPosition = true;
    // A subclass that overrides isOnScreen clears this, so drawing asks it.
    bool _plainOnScreen = true;
    // A subclass that overrides set_x or set_y clears this, so the motion step calls them.
    bool _plainPosition = true;

public:
    bool moves = true;
    int32_t touching = NONE;
    int32_t wasTouching = NONE;
    double angularVelocity = 0;
    double angularAcceleration = 0;
    double angularDrag = 0;
    double maxAngular = 10000;
    PxPointPtr velocity;
    PxPointPtr acceleration;
    PxPointPtr drag;
    PxPointPtr last;
    // Steers the object while active; destroy leaves it alone.
    std::shared_ptr<PxPath> path;

    PxPointPtr maxVelocity;
    PxPointPtr _point;
    PxRectPtr _rect;
    double width = 0;
    double height = 0;
    double mass = 1;
    double elasticity = 0;
    double health = 1;
    int32_t allowCollisions = ANY;
    bool collisonXDrag = true;
    bool immovable = false;

    std::optional<bool> pixelPerfectRender;
    bool pixelPerfectPosition = true;
    PxPointPtr scrollFactor;

private:
    PxObjectPtr selfObject();
    bool overlapsObject(const PxObject& other, bool inScreenSpace, const PxCameraPtr& camera);
};
