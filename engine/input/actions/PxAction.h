#pragma once
// A named game command ("accept", "pause") triggered in a frame when any of its inputs passes.
// The inputs are evaluated at most once per display frame; later checks reuse the result.

#include "engine/input/actions/PxActionInput.h"
#include "engine/util/IPxDestroyable.h"
#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PxAction : public rt::Object, public IPxDestroyable {
    RT_CLASS(PxAction)

public:
    PxAction(PxInputType type, std::string name);

    virtual bool check();
    virtual void update();
    void destroy() override;

    std::shared_ptr<PxAction> addGenericInput(const PxActionInputPtr& input);
    void remove(const PxActionInputPtr& input, bool destroy = false);
    void removeAll(bool destroy = true);
    bool checkExists(const PxActionInputPtr& input) const;
    bool match(const std::shared_ptr<PxAction>& other) const;

    // Inert: no Steam controller is ever present.
    rt::Dynamic getSteamOrigins(const rt::Dynamic& origins) { return origins; }
    int32_t getFirstSteamOrigin() { return 0; }

    std::string toString() const override;

    PxInputType type;
    std::string name;
    int32_t steamHandle = -1;
    bool triggered = false;
    // Null (empty optional) after destroy.
    std::optional<std::vector<PxActionInputPtr>> inputs;
    std::optional<double> _x;
    std::optional<double> _y;
    int32_t _timestamp = 0;
    bool _checked = false;
    bool steamOriginsChanged = false;
};

using PxActionPtr = std::shared_ptr<PxAction>;
