/*
 * Pairs an on/off answer with two values that the inputs supply. The values live in the base class
 * as _x and _y, are cleared at the start of each check and are filled by a passing analog input.
 * Each add function returns the action itself, so bindings can be chained in one expression.
 */
#pragma once
// The action that also reports an x and a y in the frame, taken from the most recently added
// analog input that passed.

#include "engine/input/actions/PxAction.h"
#include "engine/input/actions/PxActionInputAnalog.h"
#include "runtime/Dynamic.h"

#include <cstdint>
#include <memory>
#include <string>

class PxActionAnalog : public PxAction {
    RT_CLASS(PxActionAnalog)

public:
    explicit PxActionAnalog(std::string name = "", rt::Function callback = {});

    bool check() override;
    void update() override;
    void destroy() override;

    // An empty value reads as 0, so 0 can mean either no motion on the axis or no value taken;
    // look at _x to tell them apart.
    double get_x() const { return _x.value_or(0.0); }
    double get_y() const { return _y.value_or(0.0); }

    std::shared_ptr<PxActionAnalog> add(const PxActionInputAnalogPtr& input);
    std::shared_ptr<PxActionAnalog> addGamepad(int32_t inputID, int32_t trigger,
                                               int32_t axis = PxAnalogAxisRule::ANY_AXIS,
                                               int32_t gamepadID = PxInputDeviceID::FIRST_ACTIVE);
    std::shared_ptr<PxActionAnalog> addMouseMotion(int32_t trigger, int32_t axis = PxAnalogAxisRule::ANY_AXIS,
                                                   int32_t pixelsPerUnit = 10, double deadZone = 0.1,
                                                   bool invertY = false, bool invertX = false);
    std::shared_ptr<PxActionAnalog> addMousePosition(int32_t trigger, int32_t axis = PxAnalogAxisRule::ANY_AXIS);
    std::shared_ptr<PxActionAnalog> addMouseClickAndDragMotion(int32_t buttonID, int32_t trigger,
                                                               int32_t axis = PxAnalogAxisRule::ANY_AXIS,
                                                               int32_t pixelsPerUnit = 10, double deadZone = 0.1,
                                                               bool invertY = false, bool invertX = false);

    std::string toString() const override;

    // Called with the action as its only argument. It may be empty, and destroy empties it.
    rt::Function callback;

private:
    // Needs the action to be owned by a shared_ptr already.
    std::shared_ptr<PxActionAnalog> self();
};

using PxActionAnalogPtr = std::shared_ptr<PxActionAnalog>;
