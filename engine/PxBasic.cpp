/*
 * Numbers each engine object, keeps its life flags and finds the cameras it draws to. kill(),
 * revive() and destroy() change flags through the virtual setters, so a subclass that overrides a
 * setter sees those changes too. Camera lookups try the object's own list first and then the
 * shared default one. describe() offers the same flags and calls by name.
 */
#include "engine/PxBasic.h"

#include "runtime/Num.h"

int32_t PxBasic::idEnumerator = 0;

// Returns the pointer itself by reference, so a caller can swap the whole list and not just its
// contents. It starts as an empty list, not null.
PxCameraList& PxBasic::defaultCameras() {
    static PxCameraList list = std::make_shared<std::vector<PxCameraPtr>>();
    return list;
}

// The ID is copied before the counter moves on, so the first object gets 0.
PxBasic::PxBasic() : ID(idEnumerator) { idEnumerator = rt::addInt(idEnumerator, 1); }

// alive keeps its value here, unlike in kill(). Dropping the list sends later camera lookups to
// the defaults.
void PxBasic::destroy() {
    set_exists(false);
    _cameras = nullptr;
}

void PxBasic::kill() {
    set_alive(false);
    set_exists(false);
}

void PxBasic::revive() {
    set_alive(true);
    set_exists(true);
}

void PxBasic::update(double) {}
void PxBasic::draw() {}

// Asks for the line holding the last byte of the base part, as its fields can run past the first
// line.
void PxBasic::prefetchFor(bool, int stage) const {
    if (stage == 0) __builtin_prefetch(reinterpret_cast<const char*>(this) + sizeof(PxBasic) - 1);
}

bool PxBasic::set_visible(bool value) { return visible = value; }
bool PxBasic::set_active(bool value) { return active = value; }
bool PxBasic::set_exists(bool value) { return exists = value; }
bool PxBasic::set_alive(bool value) { return alive = value; }

// An own list that is empty falls through to the defaults here, whereas get_cameras() returns it
// as it is. The result is null when neither list has a camera.
PxCameraPtr PxBasic::get_camera() const {
    if (_cameras && !_cameras->empty()) return _cameras->front();
    const PxCameraList& defaults = defaultCameras();
    if (defaults && !defaults->empty()) return defaults->front();
    return nullptr;
}

// Replaces slot 0 in place and keeps the other cameras. Objects that were given the same list
// through set_cameras() see the change too.
PxCameraPtr PxBasic::set_camera(PxCameraPtr value) {
    if (!_cameras) {
        _cameras = std::make_shared<std::vector<PxCameraPtr>>(1, value);
    } else {
        if (_cameras->empty()) _cameras->resize(1);
        (*_cameras)[0] = value;
    }
    return value;
}

PxCameraList PxBasic::get_cameras() const { return _cameras ? _cameras : defaultCameras(); }

PxCameraList PxBasic::set_cameras(PxCameraList value) { return _cameras = std::move(value); }

std::string PxBasic::toString() const {
    std::string out = "(active: ";
    out += rt::boolToText(active);
    out += " | visible: ";
    out += rt::boolToText(visible);
    out += " | alive: ";
    out += rt::boolToText(alive);
    out += " | exists: ";
    out += rt::boolToText(exists);
    out += ")";
    return out;
}

RT_REGISTER_CLASS(PxBasic)

// The camera properties join the by-name surface with the camera class, which they need.
void PxBasic::describe(rt::ClassBuilder<PxBasic>& c) {
    c.name("engine.PxBasic").parent<rt::Object>();
    c.constructor<>();
    c.field("ID", &PxBasic::ID);
    c.property("active", &PxBasic::active, &PxBasic::set_active);
    c.property("visible", &PxBasic::visible, &PxBasic::set_visible);
    c.property("alive", &PxBasic::alive, &PxBasic::set_alive);
    c.property("exists", &PxBasic::exists, &PxBasic::set_exists);
    c.field("engineType", &PxBasic::engineType);
    c.staticField("idEnumerator", &PxBasic::idEnumerator);
    c.method("destroy", [](PxBasic& b) { b.destroy(); });
    c.method("kill", [](PxBasic& b) { b.kill(); });
    c.method("revive", [](PxBasic& b) { b.revive(); });
    c.method("update", [](PxBasic& b, double elapsed) { b.update(elapsed); });
    c.method("draw", [](PxBasic& b) { b.draw(); });
    c.method("toString", [](PxBasic& b) { return b.toString(); });
    c.method("set_active", [](PxBasic& b, bool v) { return b.set_active(v); });
    c.method("set_visible", [](PxBasic& b, bool v) { return b.set_visible(v); });
    c.method("set_alive", [](PxBasic& b, bool v) { return b.set_alive(v); });
    c.method("set_exists", [](PxBasic& b, bool v) { return b.set_exists(v); });
}
