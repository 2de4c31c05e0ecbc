/*
 * Evaluates an action by asking its inputs, at most once per game tick. On a new tick check walks
 * the list, calls update and then check on each live input, and keeps the outcome in _checked and
 * triggered. The action passes itself to the inputs, so analog ones can leave their values in _x
 * and _y. The other methods edit the list, which is null after destroy and is created again by the
 * next add.
 */
#include "engine/input/actions/PxAction.h"

#include "engine/PxG.h"
#include "engine/PxGame.h"

#include <algorithm>

PxAction::PxAction(PxInputType type, std::string name)
    : type(type), name(std::move(name)), inputs(std::vector<PxActionInputPtr>{}) {}

bool PxAction::check() {
    _x.reset();
    _y.reset();
    // With no game the tick reads 0, the starting value of _timestamp, so a fresh action then
    // answers false without running an input.
    const int32_t ticks = PxG::game ? PxG::game->ticks : 0;
    if (ticks == _timestamp) {
        triggered = _checked;
        return _checked;
    }
    // Stored before the loop, so an input that checks this action again in the same tick gets the
    // result so far instead of recursing.
    _timestamp = ticks;
    _checked = false;
    // From the end, so destroyed inputs splice out in place and the newest input answers first.
    for (std::size_t i = inputs ? inputs->size() : 0; i-- > 0;) {
        if (!inputs || i >= inputs->size()) continue;  // an input shrank the list while it ran
        // The copied pointer keeps the input alive if its own update takes it off the list.
        PxActionInputPtr input = (*inputs)[i];
        if (!input || input->destroyed) {
            inputs->erase(inputs->begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Runs for older inputs even after a newer one passed, so their state keeps up with the
        // frame.
        input->update();
        // An update that destroyed the input (or its action) leaves nothing sound to check.
        if (!input->destroyed && input->check(this)) _checked = true;
    }
    triggered = _checked;
    return _checked;
}

void PxAction::update() { check(); }

std::shared_ptr<PxAction> PxAction::addGenericInput(const PxActionInputPtr& input) {
    if (!inputs) inputs.emplace();
    if (input && !checkExists(input)) inputs->push_back(input);
    return std::static_pointer_cast<PxAction>(shared_from_this());
}

// With destroy set, the input is destroyed even if it was not in the list.
void PxAction::remove(const PxActionInputPtr& input, bool destroy) {
    if (!input) return;
    if (inputs) {
        auto it = std::find(inputs->begin(), inputs->end(), input);
        if (it != inputs->end()) inputs->erase(it);
    }
    if (destroy) input->destroy();
}

// Each input leaves the list before its destroy runs, so code called from there no longer finds
// it.
void PxAction::removeAll(bool destroy) {
    while (inputs && !inputs->empty()) {
        PxActionInputPtr input = std::move(inputs->back());
        inputs->pop_back();
        if (destroy && input) input->destroy();
    }
}

bool PxAction::checkExists(const PxActionInputPtr& input) const {
    return inputs && std::find(inputs->begin(), inputs->end(), input) != inputs->end();
}

// Type and inputs do not count: a digital and an analog action with the same name and steamHandle
// -1 match.
bool PxAction::match(const std::shared_ptr<PxAction>& other) const {
    return other && name == other->name && steamHandle == other->steamHandle;
}

void PxAction::destroy() {
    if (inputs) {
        for (std::size_t i = 0; inputs && i < inputs->size(); ++i) {
            PxActionInputPtr input = (*inputs)[i];
            if (input) input->destroy();
        }
        if (inputs) inputs->clear();
    }
    inputs.reset();
}

std::string PxAction::toString() const { return "PxAction(" + pxEnumName(type) + ") name:" + name; }

RT_REGISTER_CLASS(PxAction)

void PxAction::describe(rt::ClassBuilder<PxAction>& c) {
    c.name("engine.input.actions.PxAction").parent<rt::Object>();
    c.constructor<PxInputType, std::string>({"type", "name"});
    c.field("type", &PxAction::type);
    c.field("name", &PxAction::name);
    c.field("steamHandle", &PxAction::steamHandle);
    c.field("triggered", &PxAction::triggered);
    c.field("inputs", &PxAction::inputs);
    c.field("_x", &PxAction::_x);
    c.field("_y", &PxAction::_y);
    c.field("_timestamp", &PxAction::_timestamp);
    c.field("_checked", &PxAction::_checked);
    c.field("steamOriginsChanged", &PxAction::steamOriginsChanged);
    c.method("check", &PxAction::check);
    c.method("update", &PxAction::update);
    c.method("destroy", &PxAction::destroy);
    c.method("addGenericInput", &PxAction::addGenericInput);
    c.method("remove", &PxAction::remove);
    // A null argument means true, as the C++ default does.
    c.method("removeAll", [](PxAction& self, const rt::Dynamic& destroy) {
        self.removeAll(destroy.isNull() || destroy.isTruthy());
    });
    c.method("checkExists", &PxAction::checkExists);
    c.method("match", &PxAction::match);
    c.method("getSteamOrigins", &PxAction::getSteamOrigins);
    c.method("getFirstSteamOrigin", &PxAction::getFirstSteamOrigin);
    c.method("toString", &PxAction::toString);
}
