#pragma once
// Drives one object along a list of points at a constant speed by setting its velocity each
// update, so the object's own motion step moves it. Runs once forwards or backwards, loops, or
// goes back and forth; can turn the object to its heading or keep it to one axis.

#include "engine/math/PxPoint.h"
#include "engine/util/IPxDestroyable.h"
#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class PxObject;
class PxPath;
using PxPathPtr = std::shared_ptr<PxPath>;
// A node list shared by reference, so a caller may hand the path its own list.
using PxPointList = std::shared_ptr<std::vector<PxPointPtr>>;

class PxPath : public rt::Object, public IPxDestroyable {
    RT_CLASS(PxPath)

public:
    // Mode bits; one direction, optionally with one axis restriction.
    static constexpr int32_t FORWARD = 0x000000;
    static constexpr int32_t BACKWARD = 0x000001;
    static constexpr int32_t LOOP_FORWARD = 0x000010;
    static constexpr int32_t LOOP_BACKWARD = 0x000100;
    static constexpr int32_t YOYO = 0x001000;
    static constexpr int32_t HORIZONTAL_ONLY = 0x010000;
    static constexpr int32_t VERTICAL_ONLY = 0x100000;

    // The object's reference point during an update; shared by every path.
    static PxPoint& _point();

    // The node list is a new list holding the same points as `nodes`.
    explicit PxPath(const PxPointList& nodes = nullptr);

    PxPath* start(const PxPointList& nodes = nullptr, double speed = 100, int32_t mode = FORWARD,
                  bool autoRotate = false, bool nodesAsReference = false);
    PxPath* setProperties(double speed = 100, int32_t mode = FORWARD, bool autoRotate = false);
    PxPath* restart();
    PxPath* reset();
    PxPath* setNode(int32_t index);
    // Moves on to the next node (snapping the object onto the current one first); the new
    // current node, or null when the index lies outside the list.
    PxPointPtr advancePath(bool snap = true);
    void update(double elapsed);
    PxPath* cancel();
    void onEnd();

    PxPath* add(double x, double y);
    PxPath* addAt(double x, double y, int32_t index);
    PxPath* addPoint(const PxPointPtr& node, bool asReference = false);
    PxPath* addPointAt(const PxPointPtr& node, int32_t index, bool asReference = false);
    PxPointPtr remove(const PxPointPtr& node);
    PxPointPtr removeAt(int32_t index);
    PxPointPtr head() const;
    PxPointPtr tail() const;
    // Returns every node to the point pool and lets go of the object and the callback.
    void destroy() override;

    // The list itself; assigning null keeps the old one.
    const PxPointList& get_nodes() const { return _nodes; }
    PxPointList set_nodes(PxPointList value);
    int32_t get_mode() const { return _mode; }
    std::shared_ptr<PxObject> get_object() const { return _object.lock(); }
    // The object's own path setter calls this; the object is held weakly.
    void set_object(const std::shared_ptr<PxObject>& value) { _object = value; }

    double speed = 0;
    // Heading in degrees: 0 up, 90 right, 180 down, -90 left.
    double angle = 0;
    bool autoCenter = true;
    bool active = false;
    // Called with the path at each end it reaches (each wrap or turn of a repeating path).
    rt::Function onComplete;
    int32_t nodeIndex = 0;
    bool finished = false;
    int32_t _mode = FORWARD;
    int32_t _inc = 1;
    bool _autoRotate = false;
    std::optional<bool> _wasObjectImmovable;
    bool _firstUpdate = false;

private:
    PxPointPtr nodeAt(int32_t index) const;
    int32_t count() const;
    void computeReferencePoint(const PxObject& object) const;
    void calculateVelocity(PxObject& object, const PxPoint& node, bool horizontalOnly, bool verticalOnly);
    void insertNode(PxPointPtr node, int32_t index);
    // By-name access sees the list as an array of the same points.
    rt::Array get_nodesArray() const;
    rt::Array set_nodesArray(rt::Array value);

    PxPointList _nodes;
    std::weak_ptr<PxObject> _object;
};
