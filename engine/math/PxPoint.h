#pragma once
// The engine's 2D point, pooled: take one with get() or weak(), give it back with put(). A weak
// point goes back by itself after the first operation that consumes it as an argument.

#include "engine/util/IPxPooled.h"
#include "engine/util/PxPool.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <functional>
#include <memory>
#include <string>

namespace platform { struct Point; struct Matrix; }
class PxPoint;
class PxRect;
using PxPointPtr = std::shared_ptr<PxPoint>;
using PxRectPtr = std::shared_ptr<PxRect>;

class PxPoint : public rt::Object, public IPxPooled {
    RT_CLASS(PxPoint)

public:
    static PxPool<PxPoint>& get_pool();
    static const std::shared_ptr<PxPool<PxPoint>>& poolHandle();
    static PxPointPtr get(double x = 0, double y = 0);
    static PxPointPtr weak(double x = 0, double y = 0);

    explicit PxPoint(double x = 0, double y = 0);
    PxPoint(const PxPoint&) = delete;
    PxPoint& operator=(const PxPoint&) = delete;

    // Every coordinate write goes through these, so a subclass sees each change.
    virtual PxPoint& set(double x = 0, double y = 0);
    virtual double set_x(double value);
    virtual double set_y(double value);
    void put() override;
    void putWeak();
    void destroy() override {}

    PxPoint& add(double x = 0, double y = 0);
    PxPoint& addPoint(const PxPointPtr& point);
    PxPoint& addPointWeak(const PxPointPtr& point);
    PxPoint& subtract(double x = 0, double y = 0);
    PxPoint& subtractPoint(const PxPointPtr& point);
    PxPoint& subtractPointWeak(const PxPointPtr& point);
    PxPoint& scale(double k);
    PxPoint& copyFrom(const PxPointPtr& point);
    // A null target takes a point from the pool; the target is never released.
    PxPointPtr copyTo(PxPointPtr point = nullptr) const;

    platform::Point& addToFlash(platform::Point& p) const;
    platform::Point& subtractFromFlash(platform::Point& p) const;
    PxPoint& copyFromFlash(const platform::Point& p);
    platform::Point& copyToFlash(platform::Point& p) const;
    platform::Point copyToFlash() const;

    PxPoint& floor();
    PxPoint& ceil();
    PxPoint& round();

    bool inCoords(double xMin, double yMin, double width, double height) const;
    bool inRect(const PxRect& rect) const;
    double distanceTo(const PxPointPtr& point) const;
    // Fast bearing in degrees: 0 is up (negative y), growing clockwise.
    double angleBetween(const PxPointPtr& point) const;
    PxPoint& rotate(const PxPointPtr& pivot, double degrees);
    PxPoint& transform(const platform::Matrix& matrix);
    bool equals(const PxPointPtr& point) const;
    // A new pooled point with the same coordinates, for use as a vector.
    PxPointPtr toVector() const;
    std::string toString() const override;

    PxPointPtr self();

    double x = 0;
    double y = 0;
    bool _weak = false;
};

// A point that calls back on every write of x or y; never pooled.
class PxCallbackPoint : public PxPoint {
    RT_CLASS(PxCallbackPoint)

public:
    using Callback = std::function<void(PxPoint&)>;

    explicit PxCallbackPoint(Callback setXCallback = nullptr, Callback setYCallback = nullptr,
                             Callback setXYCallback = nullptr);

    PxPoint& set(double x = 0, double y = 0) override;
    double set_x(double value) override;
    double set_y(double value) override;
    void put() override {}
    void destroy() override;

    Callback _setXCallback;
    Callback _setYCallback;
    Callback _setXYCallback;

    // The callbacks as function values, for access by name.
    rt::Function xCallbackValue() const;
    rt::Function yCallbackValue() const;
    rt::Function xyCallbackValue() const;
    void setXCallbackValue(rt::Function f);
    void setYCallbackValue(rt::Function f);
    void setXYCallbackValue(rt::Function f);
};
