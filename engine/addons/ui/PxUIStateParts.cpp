/*
 * Holds the steps shared by the UI state and substate. It keeps no state of its own: the container
 * pointer, rebuild flag and countdown belong to the caller and are changed through references.
 */
#include "engine/addons/ui/PxUIStateParts.h"

#include "engine/PxG.h"
#include "engine/PxState.h"
#include "engine/addons/ui/PxUI.h"
#include "engine/addons/ui/U.h"
#include "engine/addons/ui/interfaces/IFireTongue.h"
#include "engine/system/scaleModes/BaseScaleMode.h"
#include "runtime/Error.h"

rt::Xml PxUIStateParts::readLayout(const std::string& id, bool swallowTextErrors) {
    auto read = [&](bool asPath) -> rt::Xml {
        try {
            return asPath ? U::xml(id, std::string("xml"), true, std::string("")) : U::xml(id);
        } catch (const rt::Error& e) {
            // A swallowed error on the first read still lets the second read, by path, go ahead; a
            // rethrown one ends the lookup at once.
            if (!swallowTextErrors || !e.value().isString()) throw;
            return {};
        }
    };
    rt::Xml document = read(false);
    return document ? document : read(true);
}

std::string PxUIStateParts::lookupText(const std::shared_ptr<IFireTongue>& tongue, const rt::Function& fallback,
                                       const std::string& flag, const std::optional<std::string>& context,
                                       std::optional<bool> safe) {
    const std::string ctx = context.value_or("ui");
    const bool isSafe = safe.value_or(true);
    if (tongue) return tongue->get(flag, ctx, isSafe);
    if (fallback) return fallback(flag, ctx, isSafe).toString();
    return flag;
}

void PxUIStateParts::attachCursor(PxState& owner, const std::shared_ptr<PxUICursor>& cursor,
                                  const std::shared_ptr<PxUI>& ui) {
    if (!cursor || !ui) return;
    owner.add(cursor);
    cursor->addWidgetsFromUI(ui);
    cursor->findVisibleLocation(0);
}

void PxUIStateParts::dropRoot(PxState& owner, std::shared_ptr<PxUI>& ui, bool destroyFirst) {
    if (!ui) return;
    if (destroyFirst) ui->destroy();
    owner.remove(ui, true);
    // Either way ui holds a reference until the last line, so the container outlives its removal.
    if (!destroyFirst) ui->destroy();
    ui = nullptr;
}

bool PxUIStateParts::rebuildDue(bool reload, int32_t& countdown) {
    // A count of 5 gives true on the fifth call. At zero nothing is due, even if the flag is still
    // set.
    if (!reload || countdown <= 0) return false;
    return --countdown == 0;
}

void PxUIStateParts::armRebuild(bool enabled, int32_t width, int32_t height, int32_t updates, bool& reload,
                                int32_t& countdown) {
    if (!enabled) return;
    if (PxG::scaleMode) PxG::scaleMode->onMeasure(width, height);
    // Another resize before the rebuild starts the count afresh, so a run of resizes ends in one
    // rebuild.
    countdown = updates;
    reload = true;
}

void PxUIStateParts::focus(const std::shared_ptr<PxUI>& ui, bool b, const std::shared_ptr<IPxUIWidget>& thing) {
    // With b false the focus is cleared, whatever thing is.
    if (ui) ui->set_focus(b ? thing : nullptr);
}
