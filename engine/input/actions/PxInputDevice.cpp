/*
 * Registers the enums and device classes for use by name, and converts between enum values and
 * their names. Both directions rely on an enumerator's number being its index in the registered
 * name list.
 */
#include "engine/input/actions/PxInputDevice.h"

#include "runtime/Error.h"

// The names must stay in the order of the enum declarations. GAMEPAD has the value 4 and its name
// sits at index 4; a name inserted in only one place would shift all later ones.
RT_REGISTER_ENUM(PxInputType, "engine.input.actions.PxInputType", "DIGITAL", "ANALOG")
RT_REGISTER_ENUM(PxInputDevice, "engine.input.actions.PxInputDevice", "UNKNOWN", "MOUSE", "MOUSE_WHEEL", "KEYBOARD",
                 "GAMEPAD", "STEAM_CONTROLLER", "IPXINPUT_OBJECT", "OTHER", "ANDROID", "ALL", "NONE")
RT_REGISTER_ENUM(ResetPolicy, "engine.input.actions.ResetPolicy", "NONE", "ALL_SETS", "DEFAULT_SET_ONLY")

namespace {

// An unregistered enum or a value outside the list gives an empty name. A negative value turns
// into a huge index and fails the same range check. The static string keeps the returned reference
// valid.
template <class E>
const std::string& nameOf(E v) {
    static const std::string none;
    const rt::EnumInfo* info = rt::enumOf<E>();
    const auto i = static_cast<std::size_t>(v);
    if (!info || i >= info->constructors().size()) return none;
    return info->constructors()[i].name;
}

}  // namespace

const std::string& pxEnumName(PxInputType v) { return nameOf(v); }
const std::string& pxEnumName(PxInputDevice v) { return nameOf(v); }
const std::string& pxEnumName(ResetPolicy v) { return nameOf(v); }

// The name is checked before the arguments, so an unknown name given with arguments reports the
// name. The kind must not be null.
rt::EnumValue pxCreateEnum(const rt::EnumInfo* kind, std::string_view name, std::span<const rt::Dynamic> args) {
    const int index = kind->indexOf(name);
    if (index < 0) throw rt::Error("Invalid enum constructor for " + kind->simpleName() + ": " + std::string(name));
    if (!args.empty()) throw rt::Error("Invalid enum arg count for " + kind->simpleName() + "." + std::string(name));
    return kind->value(index);
}

PxInputDeviceObject::PxInputDeviceObject(PxInputDevice device, int32_t id, std::string model)
    : device(device), id(id), model(std::move(model)) {}

// GAMEPAD with id 0 and model "pad" gives {device:GAMEPAD,id:0,model:pad}; the model is inserted
// unescaped.
std::string PxInputDeviceObject::toString() const {
    return "{device:" + pxEnumName(device) + ",id:" + std::to_string(id) + ",model:" + model + "}";
}

RT_REGISTER_CLASS(PxInputDeviceID)

void PxInputDeviceID::describe(rt::ClassBuilder<PxInputDeviceID>& c) {
    c.name("engine.input.actions.PxInputDeviceID").parent<rt::Object>();
    c.constant("ALL", ALL);
    c.constant("FIRST_ACTIVE", FIRST_ACTIVE);
    c.constant("NONE", NONE);
}

RT_REGISTER_CLASS(PxInputDeviceObject)

void PxInputDeviceObject::describe(rt::ClassBuilder<PxInputDeviceObject>& c) {
    c.name("engine.input.actions.PxInputDeviceObject").parent<rt::Object>();
    c.constructor<PxInputDevice, int32_t, std::string>({"device", "id", "model"}, {std::string()});
    c.field("device", &PxInputDeviceObject::device);
    c.field("id", &PxInputDeviceObject::id);
    c.field("model", &PxInputDeviceObject::model);
    c.method("toString", &PxInputDeviceObject::toString);
}
