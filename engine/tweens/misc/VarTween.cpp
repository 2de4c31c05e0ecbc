/*
 * Moves named properties of an object by reading and writing them through dynamic field access.
 * Setup resolves each path to an owner and a last field name, but leaves the start value unread.
 * The first update past the delay reads the start values, and each step then writes start plus
 * range times scale. Bad containers and broken paths therefore throw during setup, while a missing
 * or non-numeric property throws only once movement begins.
 */
#include "engine/tweens/misc/VarTween.h"

#include "engine/tweens/PxTweenManager.h"
#include "runtime/Error.h"

#include <cmath>
#include <limits>
#include <string_view>

namespace {

std::string quoted(std::string_view s) {
    std::string out = "\"";
    out += s;
    out += '"';
    return out;
}

// A target read as a number: null counts as 0.
double targetValue(const rt::Dynamic& v) { return v.isNull() ? 0.0 : v.toNumber(); }

}  // namespace

VarTween::VarTween(rt::Record options, const PxTweenManagerPtr& manager) : PxTween(std::move(options), manager) {}

VarTween* VarTween::tween(const rt::Dynamic& object, const rt::Dynamic& properties, double tweenDuration) {
    _object = object;
    _properties = properties;
    _propertyInfos.clear();
    duration = tweenDuration;
    start();
    initializeVars();
    return this;
}

void VarTween::initializeVars() {
    if (!rt::isObjectValue(_properties))
        throw rt::Error("Unsupported properties container - use an object containing key/value pairs.");
    // For the key "scale.x" the loop steps from the object to its scale, and what remains is the
    // field "x". The owner is looked up once, so replacing the object's scale later does not
    // redirect the tween.
    for (const std::string& path : _properties.fieldNames()) {
        rt::Dynamic owner = _object;
        std::size_t begin = 0;
        for (std::size_t dot = path.find('.'); dot != std::string::npos; dot = path.find('.', begin)) {
            const std::string_view part(path.data() + begin, dot - begin);
            owner = owner.field(part);
            if (!rt::isObjectValue(owner))
                throw rt::Error("The object does not have the property " + quoted(part) + " in " + quoted(path));
            begin = dot + 1;
        }
        // NaN marks a start value not yet read, and range holds the plain target until then. The
        // target is looked up under the whole path as one key, not by walking nested objects.
        _propertyInfos.push_back({owner, path.substr(begin), std::numeric_limits<double>::quiet_NaN(),
                                  targetValue(_properties.field(path))});
    }
}

void VarTween::setStartValues() {
    for (PropertyInfo& info : _propertyInfos) {
        const rt::Dynamic value = info.object.field(info.field);
        if (value.isNull()) throw rt::Error("The object does not have the property " + quoted(info.field));
        const double number = value.toNumber();
        if (std::isnan(number)) throw rt::Error("The property " + quoted(info.field) + " is not numeric.");
        info.startValue = number;
        // Range changes here from target to distance: a target of 100 with a start of 40 leaves
        // 60. A second pass would subtract again, so this must run once per setup.
        info.range -= number;
    }
}

void VarTween::update(double elapsed) {
    const double delay = executions > 0 ? loopDelay : startDelay;
    // During a delay only the clock advances. Start values stay unread, so changes made to the
    // object before the first run still count.
    if (delay > _secondsSinceStart) {
        PxTween::update(elapsed);
        return;
    }
    // The first entry stands for the whole list. Once it is filled, later runs reuse the same
    // start values and do not read the object again.
    if (!_propertyInfos.empty() && std::isnan(_propertyInfos.front().startValue)) setStartValues();
    PxTween::update(elapsed);
    if (!active) return;
    for (const PropertyInfo& info : _propertyInfos) {
        const double value = info.startValue + info.range * scale;
        // Never hand a property a value that is no number (a target that was none).
        if (std::isnan(value)) continue;
        info.object.setField(info.field, value);
    }
}

bool VarTween::isTweenOf(const rt::Dynamic& object, const rt::Dynamic& field) const {
    if (object == _object && field.isNull()) return true;
    // A nested property matches through its direct owner: for "scale.x" that is the scale object
    // with the field "x", not the root object with the full path.
    for (const PropertyInfo& info : _propertyInfos)
        if (info.object == object && (field.isNull() || (field.isString() && field.asString() == info.field)))
            return true;
    return false;
}

void VarTween::destroy() {
    PxTween::destroy();
    _object = nullptr;
    _properties = nullptr;
    _propertyInfos.clear();
}

RT_REGISTER_CLASS(VarTween)

void VarTween::describe(rt::ClassBuilder<VarTween>& c) {
    c.name("engine.tweens.misc.VarTween").parent<PxTween>();
    c.readOnlyField("_object", &VarTween::_object);
    c.readOnlyField("_properties", &VarTween::_properties);
    c.method("tween", [](VarTween& t, rt::Dynamic o, rt::Dynamic p, double d) {
        t.tween(o, p, d);
        return std::static_pointer_cast<VarTween>(t.shared_from_this());
    });
}
