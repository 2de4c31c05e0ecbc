/*
 * Reaches screens and services of other areas by class name through the runtime's reflection, so
 * their headers are not needed here. A class that cannot be made into a PxState gives a null
 * screen and a trace line, while a call to an unknown class or function is dropped without one.
 */
#include "source/MenuLinks.h"

#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace {
PxStatePtr menuLinksMake(const char* className) {
    const rt::ClassInfo* cls = rt::resolveClass(className);
    auto state = cls ? std::dynamic_pointer_cast<PxState>(rt::createInstance(cls)) : nullptr;
    if (!state) RT_TRACE(std::string("No screen ") + className);
    return state;
}
void menuLinksCall(const char* className, const char* function, std::span<const rt::Dynamic> args) {
    const rt::ClassInfo* cls = rt::resolveClass(className);
    if (!cls) return;
    const rt::Dynamic f = rt::Dynamic(cls).field(function);
    if (f.isFunction()) f.callWith(args);
}
}  // namespace

namespace MenuLinks {

PxStatePtr mainMenu() { return menuLinksMake("MainMenuState"); }
PxStatePtr freeplay() { return menuLinksMake("FreeplayState"); }
void destroyFreeplayVocals() { menuLinksCall("FreeplayState", "destroyFreeplayVocals", {}); }
void changePresence(const std::string& details) {
    // The second argument is passed as an explicit null.
    const rt::Dynamic args[] = {rt::Dynamic(details), rt::Dynamic()};
    menuLinksCall("DiscordClient", "changePresence", args);
}

}  // namespace MenuLinks
