#pragma once
// A named group of digital and analog actions (one control scheme), updated and switched on and
// off as a whole. Also reads a set object of the action manifest and prints its own JSON form.

#include "engine/input/actions/PxInputDevice.h"
#include "engine/util/IPxDestroyable.h"
#include "runtime/Dynamic.h"
#include "runtime/Function.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PxAction;
class PxActionDigital;
class PxActionAnalog;

class PxActionSet : public rt::Object, public IPxDestroyable {
    RT_CLASS(PxActionSet)

public:
    using DigitalList = std::vector<std::shared_ptr<PxActionDigital>>;
    using AnalogList = std::vector<std::shared_ptr<PxActionAnalog>>;

    explicit PxActionSet(std::optional<std::string> name = std::nullopt, DigitalList digitalActions = {},
                         AnalogList analogActions = {});

    // A new set from one already parsed set object of the action manifest; null for null data
    // or an object without a name. The actions get no inputs, only the given callbacks.
    static std::shared_ptr<PxActionSet> fromJson(const rt::Dynamic& data, const rt::Function& digitalCallback = {},
                                                 const rt::Function& analogCallback = {});

    // False when the action is already in the list of its type.
    bool add(const std::shared_ptr<PxAction>& action);
    // True when the action was in the set; it is destroyed then unless destroy is false.
    bool remove(const std::shared_ptr<PxAction>& action, bool destroy = true);
    // While active: every digital action, then every analog action.
    virtual void update();
    // Destroys every action; the set is finished afterwards.
    void destroy() override;
    // The set's own form (never read back): its fields, each action as {steamHandle, name, type}.
    std::string toJson() const;

    // Adds (or with attach false removes) a Steam input for the controller handle on every
    // action that has a Steam handle.
    void attachSteamController(int32_t handle, bool attach = true);
    void attachSteamControllerSub(int32_t handle, bool attach, PxInputType type, const DigitalList& digital,
                                  const AnalogList& analog);

    bool isDestroyed() const { return destroyed_; }
    // By-name faces of the two lists: null after destroy.
    rt::Dynamic digitalActionsValue() const;
    rt::Dynamic analogActionsValue() const;
    void setDigitalActionsValue(const rt::Dynamic& value);
    void setAnalogActionsValue(const rt::Dynamic& value);

    std::optional<std::string> name;
    DigitalList digitalActions;
    AnalogList analogActions;
    bool active = true;

private:
    // After destroy the lists read as null by name.
    bool destroyed_ = false;
};

using PxActionSetPtr = std::shared_ptr<PxActionSet>;
