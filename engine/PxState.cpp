/*
 * Runs one screen of the game together with the chain of substates opened on it. openSubState and
 * closeSubState only record a request; tryUpdate walks down the subState links, updates each level
 * that may run, and has resetSubState swap the old substate for the requested one. Drawing goes
 * down the same chain by recursion, and destroy takes the chain apart along with the open and
 * close signals.
 */
#include "engine/PxState.h"

#include "engine/PxG.h"
#include "engine/PxSubState.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "engine/system/frontEnds/InputFrontEnd.h"
#include "platform/app/FrameLog.h"
#include "runtime/Class.h"
#include "runtime/Num.h"

PxState::PxState(int32_t maxSize) : PxTypedGroup<PxBasic>(maxSize) {}

PxState::~PxState() = default;

// The current substate stays in place until resetSubState runs. A second request made before then
// replaces the first.
void PxState::openSubState(const PxSubStatePtr& sub) {
    _requestSubStateReset = true;
    _requestedSubState = sub;
}

// With nothing in _requestedSubState, resetSubState moves null into subState, and that is the
// close.
void PxState::closeSubState() { _requestSubStateReset = true; }

bool PxState::switchTo(const PxStatePtr&) { return true; }

void PxState::onResize(int32_t, int32_t) {}

uint32_t PxState::get_bgColor() const { return PxG::cameras ? PxG::cameras->get_bgColor() : 0xFF000000u; }

uint32_t PxState::set_bgColor(uint32_t value) {
    // The value is returned even when there are no cameras to take it; a read would then still
    // give opaque black.
    if (PxG::cameras) PxG::cameras->set_bgColor(value);
    return value;
}

PxState::SubStateSignal& PxState::get_subStateOpened() {
    if (!_subStateOpened) _subStateOpened = std::make_unique<SubStateSignal>();
    return *_subStateOpened;
}

PxState::SubStateSignal& PxState::get_subStateClosed() {
    if (!_subStateClosed) _subStateClosed = std::make_unique<SubStateSignal>();
    return *_subStateClosed;
}

void PxState::tryUpdate(double elapsed) {
    // Each level is held while it runs: an update may drop the last hold on a level below.
    const std::shared_ptr<rt::Object> keepTop = weak_from_this().lock();
    PxState* level = this;
    PxStatePtr hold;
    while (level) {
        // With persistentUpdate off and a substate open, this level is skipped and only the levels
        // below it run.
        if (level->persistentUpdate || !level->subState) level->update(elapsed);
        // Checked even when the update was skipped, so a paused level can still lose its substate.
        // A request made on this level by a substate's update waits for the next pass, as the walk
        // has already gone by.
        if (level->_requestSubStateReset) {
            level->_requestSubStateReset = false;
            level->resetSubState();
        }
        // Read after the reset, so a substate opened just now gets its first update in this same
        // pass.
        hold = level->subState;
        level = hold.get();
    }
}

void PxState::resetSubState() {
    // Applying the request settles it, also when called directly: a request left pending would
    // close the substate again at the next pass.
    _requestSubStateReset = false;
    // The local copy keeps the substate alive through its callbacks. Listeners run before destroy,
    // so they still see it whole.
    if (PxSubStatePtr closing = subState) {
        if (closing->closeCallback) closing->closeCallback();
        if (_subStateClosed) _subStateClosed->dispatch(closing);
        if (destroySubStates) closing->destroy();
    }
    subState = std::move(_requestedSubState);
    _requestedSubState = nullptr;
    const rt::ClassInfo* info = subState ? subState->classInfo() : nullptr;
    platform::FrameLog::fromEnvironment().mark("substate", info ? std::string_view(info->simpleName()) : "none");
    if (PxSubStatePtr opened = subState) {
        // Input is told of a switch only when this level stops updating under the substate.
        if (!persistentUpdate && PxG::inputs) PxG::inputs->onStateSwitch();
        // Set before create, so create can already reach the parent.
        opened->_parentState = std::static_pointer_cast<PxState>(weak_from_this().lock());
        // A substate kept by destroySubStates being false can be opened again without a second
        // create.
        if (!opened->_created) {
            opened->_created = true;
            opened->create();
        }
        if (opened->openCallback) opened->openCallback();
        if (_subStateOpened) _subStateOpened->dispatch(opened);
    }
}

void PxState::draw() {
    if (persistentDraw || !subState) PxTypedGroup<PxBasic>::draw();
    if (PxSubStatePtr sub = subState) sub->draw();
}

void PxState::destroy() {
    if (_subStateOpened) {
        _subStateOpened->destroy();
        _subStateOpened = nullptr;
    }
    if (_subStateClosed) {
        _subStateClosed->destroy();
        _subStateClosed = nullptr;
    }
    // The link is cleared first, so code run by the substate's destroy finds no open substate
    // here.
    if (PxSubStatePtr sub = std::move(subState)) {
        subState = nullptr;
        sub->destroy();
    }
    PxTypedGroup<PxBasic>::destroy();
}

RT_REGISTER_CLASS(PxState)

void PxState::describe(rt::ClassBuilder<PxState>& c) {
    c.name("engine.PxState").parent<PxTypedGroupBase>();
    c.factory({"maxSize"}, [](std::span<const rt::Dynamic> args) {
        const int32_t size = args.empty() || args[0].isNull() ? 0 : rt::toInt(args[0].toNumber());
        return std::make_shared<PxState>(size);
    });
    c.field("persistentUpdate", &PxState::persistentUpdate);
    c.field("persistentDraw", &PxState::persistentDraw);
    c.field("destroySubStates", &PxState::destroySubStates);
    c.property("bgColor", &PxState::get_bgColor, &PxState::set_bgColor);
    // A raw write by name skips resetSubState, so no callback, signal or create runs.
    c.field("subState", &PxState::subState);
    c.field("_requestedSubState", &PxState::_requestedSubState);
    c.field("_requestSubStateReset", &PxState::_requestSubStateReset);
    c.property("subStateOpened", &PxState::subStateOpenedSignal);
    c.property("subStateClosed", &PxState::subStateClosedSignal);
    c.method("get_subStateOpened", [](PxState& s) { return s.get_subStateOpened().signal(); });
    c.method("get_subStateClosed", [](PxState& s) { return s.get_subStateClosed().signal(); });
    c.method("create", [](PxState& s) { s.create(); });
    c.method("openSubState", [](PxState& s, PxSubStatePtr sub) { s.openSubState(sub); });
    c.method("closeSubState", [](PxState& s) { s.closeSubState(); });
    c.method("resetSubState", [](PxState& s) { s.resetSubState(); });
    c.method("tryUpdate", [](PxState& s, double elapsed) { s.tryUpdate(elapsed); });
    c.method("switchTo", [](PxState& s, PxStatePtr next) { return s.switchTo(next); });
    c.method("onFocusLost", [](PxState& s) { s.onFocusLost(); });
    c.method("onFocus", [](PxState& s) { s.onFocus(); });
    c.method("onResize", [](PxState& s, int32_t w, int32_t h) { s.onResize(w, h); });
    c.method("get_bgColor", [](PxState& s) { return s.get_bgColor(); });
    c.method("set_bgColor", [](PxState& s, uint32_t v) { return s.set_bgColor(v); });
}
