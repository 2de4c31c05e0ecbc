#pragma once
// What the UI state and the UI substate do alike with their root container, cursor, rebuilds
// and text lookup, kept once here; each screen class calls these in its own order.

#include "engine/addons/ui/PxUICursor.h"
#include "engine/addons/ui/interfaces/IPxUIWidget.h"
#include "runtime/Function.h"
#include "runtime/Xml.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class IFireTongue;
class PxState;
class PxUI;

class PxUIStateParts {
public:
    PxUIStateParts() = delete;

    // A layout document by id (under the layout folder), else the id as a path of its own; null
    // when neither exists. With swallowTextErrors a read error carrying a text counts as absent.
    static rt::Xml readLayout(const std::string& id, bool swallowTextErrors);
    // Provider, else fallback, else the flag; the context defaults to "ui", safe to true.
    static std::string lookupText(const std::shared_ptr<IFireTongue>& tongue, const rt::Function& fallback,
                                  const std::string& flag, const std::optional<std::string>& context,
                                  std::optional<bool> safe);
    // A cursor whose events go to owner's onCursorEvent (held weakly).
    template <class Owner>
    static std::shared_ptr<PxUICursor> cursorFor(const std::shared_ptr<Owner>& owner);
    // The cursor drawn over the root container, knowing its widgets, on the first visible one.
    static void attachCursor(PxState& owner, const std::shared_ptr<PxUICursor>& cursor, const std::shared_ptr<PxUI>& ui);
    // The root container out of the members (the list closes up) and destroyed; destroyFirst
    // destroys it before taking it out.
    static void dropRoot(PxState& owner, std::shared_ptr<PxUI>& ui, bool destroyFirst);
    // A pending rebuild counts one update down; true when it is due now.
    static bool rebuildDue(bool reload, int32_t& countdown);
    // After a resize, when rebuilds are on: the scale mode measures, and a rebuild is armed.
    static void armRebuild(bool enabled, int32_t width, int32_t height, int32_t updates, bool& reload,
                           int32_t& countdown);
    static void focus(const std::shared_ptr<PxUI>& ui, bool b, const std::shared_ptr<IPxUIWidget>& thing);
};

template <class Owner>
std::shared_ptr<PxUICursor> PxUIStateParts::cursorFor(const std::shared_ptr<Owner>& owner) {
    return std::make_shared<PxUICursor>(rt::func([self = std::weak_ptr<Owner>(owner)](std::string code, rt::Dynamic target) {
        auto s = self.lock();
        if (!s) return;
        auto obj = target.isObject() ? target.asObject() : nullptr;
        s->onCursorEvent(code, std::dynamic_pointer_cast<IPxUIWidget>(obj));
    }));
}
