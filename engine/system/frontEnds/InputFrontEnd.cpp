/*
 * Keeps the input managers in a shared ordered list and passes each game-loop call on to them in
 * that order. Registration compares managers by class name and refuses a second one of the same
 * name, while replacement swaps an entry in its slot without that check. The forwarding calls walk
 * by index, read the length afresh each time and skip null entries.
 */
#include "engine/system/frontEnds/InputFrontEnd.h"

#include "platform/app/Application.h"
#include "platform/display/Stage.h"
#include "runtime/Class.h"

#include <typeinfo>

// A manager that is no rt::Object, or has no class info, falls back to the typeid name, whose form
// depends on the platform's C++ library.
std::string InputFrontEnd::managerName(const IPxInputManager& manager) {
    if (auto* obj = dynamic_cast<const rt::Object*>(&manager)) {
        if (const rt::ClassInfo* info = obj->classInfo()) return info->simpleName();
    }
    return typeid(manager).name();
}

std::shared_ptr<platform::EventDispatcher> InputFrontEnd::stage() {
    platform::Application* app = platform::Application::current();
    platform::Stage* st = app ? app->stage() : nullptr;
    if (!st) return nullptr;
    // shared_from_this makes the caller a co-owner, which requires the stage to be held by a
    // shared_ptr already.
    return std::static_pointer_cast<platform::EventDispatcher>(st->shared_from_this());
}

bool InputFrontEnd::addManager(const IPxInputManagerPtr& manager) {
    if (!manager) return false;
    const std::string name = managerName(*manager);
    for (const auto& m : list)
        if (m && managerName(*m) == name) return false;
    list.push_back(manager);
    return true;
}

// Only the first match is swapped, and the new manager inherits its place in the call order. A
// null newManager leaves an empty slot that the walks skip.
bool InputFrontEnd::replaceManager(const IPxInputManagerPtr& oldManager, const IPxInputManagerPtr& newManager) {
    for (auto& m : list) {
        if (m == oldManager) {
            m = newManager;
            return true;
        }
    }
    return false;
}

// Indexed walks: a manager may register another one while it is being called.
void InputFrontEnd::update() {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (auto m = list[i]) m->update();
}

void InputFrontEnd::reset() {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (auto m = list[i]) m->reset();
}

void InputFrontEnd::onStateSwitch() {
    if (resetOnStateSwitch) reset();
}

void InputFrontEnd::onFocus() {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (auto m = list[i]) m->onFocus();
}

void InputFrontEnd::onFocusLost() {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (auto m = list[i]) m->onFocusLost();
}

void InputFrontEnd::destroy() {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (auto m = list[i]) m->destroy();
}

rt::Array InputFrontEnd::listValue() const {
    auto a = std::make_shared<rt::ArrayData>();
    // A manager that is not an rt::Object becomes a null value, so indexes in the array still
    // match those in list.
    for (const auto& m : list) a->push_back(rt::Dynamic(std::dynamic_pointer_cast<rt::Object>(m)));
    return a;
}

RT_REGISTER_CLASS(InputFrontEnd)

void InputFrontEnd::describe(rt::ClassBuilder<InputFrontEnd>& c) {
    c.name("engine.system.frontEnds.InputFrontEnd").parent<rt::Object>();
    c.constructor<>();
    c.field("resetOnStateSwitch", &InputFrontEnd::resetOnStateSwitch);
    c.property("list", &InputFrontEnd::listValue);
    c.method("update", &InputFrontEnd::update);
    c.method("reset", &InputFrontEnd::reset);
    c.method("onStateSwitch", &InputFrontEnd::onStateSwitch);
    c.method("onFocus", &InputFrontEnd::onFocus);
    c.method("onFocusLost", &InputFrontEnd::onFocusLost);
    c.method("destroy", &InputFrontEnd::destroy);
}
