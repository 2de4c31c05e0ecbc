/*
 * Creates the debugger overlay the first time it is shown, updates its tools after each game
 * update, and takes it all down again. Showing and hiding go through set_visible, which reuses the
 * existing overlay. destroyOverlay returns to the unbuilt state, from which the next show builds
 * afresh.
 */
#include "engine/system/frontEnds/DebuggerFrontEnd.h"

#include "engine/PxG.h"
#include "engine/system/debug/DebuggerIcons.h"
#include "engine/system/debug/PxDebugger.h"
#include "engine/system/debug/Tooltip.h"
#include "engine/system/debug/TooltipOverlay.h"
#include "engine/system/debug/interaction/Interaction.h"
#include "engine/system/debug/watch/Watch.h"
#include "engine/system/frontEnds/SignalFrontEnd.h"
#include "engine/util/PxStringUtil.h"
#include "platform/display/Stage.h"

DebuggerFrontEnd::DebuggerFrontEnd() = default;

int32_t DebuggerFrontEnd::set_precision(int32_t value) {
    precision_ = value;
    // The precision is copied into a static of PxStringUtil, so it applies to the whole program.
    PxStringUtil::debugPrecision = value;
    return value;
}

bool DebuggerFrontEnd::set_drawDebug(bool value) {
    if (drawDebug != value) drawDebug = value;
    return value;
}

bool DebuggerFrontEnd::set_visible(bool value) {
    // Setting the current value again sends no signal and builds nothing.
    if (visible == value) return value;
    visible = value;
    // With no stage yet, overlay stays null although visible is now true and the signal still goes
    // out. The next change from hidden to shown tries again.
    if (visible && !overlay) buildOverlay();
    if (overlay) overlay->setVisible(visible);
    visibilityChanged->dispatch0();
    return value;
}

void DebuggerFrontEnd::buildOverlay() {
    platform::Stage* stage = PxG::get_stage();
    if (!stage) return;
    overlay = std::make_shared<PxDebugger>();
    stage->addChild(overlay);
    auto tooltips = std::make_shared<platform::Sprite>();
    interaction = std::make_shared<Interaction>(overlay);
    overlay->addChild(interaction);
    watchWindow = std::make_shared<Watch>("Watch", std::make_shared<GraphicWatch>(0, 0), 250, 120);
    watchWindow->reposition(2, 200);
    overlay->addChild(watchWindow);
    // Tooltips go above the windows; the tools made theirs before this container existed.
    overlay->addChild(tooltips);
    Tooltip::init(tooltips);
    // Adopts the tooltips made before the container was known, such as those of the tools built
    // above. Ones that already have a parent stay where they are.
    for (const auto& t : Tooltip::_tooltips)
        if (!t->parent()) tooltips->addChild(t);
    // The slot captures this, so destroyOverlay must disconnect it before this object goes away.
    // The returned handle is kept for that purpose.
    if (PxG::signals) updateFn_ = PxG::signals->postUpdate.add([this] { update(); });
}

void DebuggerFrontEnd::update() {
    // The slot stays connected while the overlay is hidden; this check makes those calls idle.
    if (!visible || !overlay) return;
    if (interaction) interaction->update();
    if (watchWindow) watchWindow->update();
}

void DebuggerFrontEnd::destroyOverlay() {
    // Disconnecting comes first so that no further update reaches tools that are being destroyed.
    // The null checks let this run when nothing was built.
    if (updateFn_ && PxG::signals) PxG::signals->postUpdate.remove(updateFn_);
    updateFn_ = {};
    if (interaction) interaction->destroy();
    if (watchWindow) watchWindow->destroy();
    interaction = nullptr;
    watchWindow = nullptr;
    if (overlay) {
        overlay->removeChildren();
        if (auto* p = overlay->parent()) p->removeChild(overlay.get());
        overlay = nullptr;
    }
    Tooltip::init(nullptr);
    // Written directly, not through set_visible, so visibilityChanged is not sent.
    visible = false;
}

RT_REGISTER_CLASS(DebuggerFrontEnd)

void DebuggerFrontEnd::describe(rt::ClassBuilder<DebuggerFrontEnd>& c) {
    using D = rt::Dynamic;
    c.name("engine.system.frontEnds.DebuggerFrontEnd").parent<rt::Object>();
    c.constructor<>();
    c.property("precision", &DebuggerFrontEnd::get_precision, &DebuggerFrontEnd::set_precision);
    c.field("toggleKeys", &DebuggerFrontEnd::toggleKeys);
    c.property("drawDebug", &DebuggerFrontEnd::drawDebug, &DebuggerFrontEnd::set_drawDebug);
    c.field("drawDebugChanged", &DebuggerFrontEnd::drawDebugChanged);
    c.field("visibilityChanged", &DebuggerFrontEnd::visibilityChanged);
    // Reads go straight to the member, but writes pass through set_visible, so an assignment from
    // a script also builds the overlay and sends the signal.
    c.property("visible", &DebuggerFrontEnd::visible, &DebuggerFrontEnd::set_visible);
    c.method("set_precision", &DebuggerFrontEnd::set_precision);
    c.method("set_drawDebug", &DebuggerFrontEnd::set_drawDebug);
    c.method("set_visible", &DebuggerFrontEnd::set_visible);
    // By name the arguments are taken loosely; bitmaps and layouts are not script values.
    c.method("track", [](DebuggerFrontEnd&, D, D) {});
    c.method("setLayout", [](DebuggerFrontEnd&, D) {});
    c.method("resetLayout", &DebuggerFrontEnd::resetLayout);
    c.method("addButton", [](DebuggerFrontEnd&, D, D, D, D, D) { return D(); });
    c.method("removeButton", [](DebuggerFrontEnd&, D, D) {});
    c.method("addTrackerProfile", [](DebuggerFrontEnd&, D) {});
}
