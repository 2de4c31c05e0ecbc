#pragma once
// Moves numeric properties of an object, named by field paths ("scale.x"), from the values they
// hold when the run begins to targets, writing through the properties' setters.

#include "engine/tweens/PxTween.h"

#include <string>
#include <vector>

class VarTween : public PxTween {
    RT_CLASS(VarTween)

public:
    // One property being moved: its owner, its name, and start and range once known.
    struct PropertyInfo {
        rt::Dynamic object;
        std::string field;
        double startValue;
        double range;
    };

    explicit VarTween(rt::Record options = nullptr, const PxTweenManagerPtr& manager = nullptr);

    VarTween* tween(const rt::Dynamic& object, const rt::Dynamic& properties, double duration);
    void update(double elapsed) override;
    bool isTweenOf(const rt::Dynamic& object, const rt::Dynamic& field) const override;
    void destroy() override;

    rt::Dynamic _object;
    rt::Dynamic _properties;
    std::vector<PropertyInfo> _propertyInfos;

private:
    void initializeVars();
    void setStartValues();
};
