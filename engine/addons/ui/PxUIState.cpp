/*
 * Runs a screen around one root layout container. create builds the cursor, tooltips and
 * container, loads the layout and then attaches the cursor; update drives the tooltips and any
 * pending rebuild. A resize only arms that rebuild, and reloadUI later swaps the container.
 * Variables set while there is no container wait in _ui_vars until createUI passes them on, and
 * destroy takes the container down before the base state.
 */
#include "engine/addons/ui/PxUIState.h"

#include "engine/PxG.h"
#include "engine/PxSubState.h"
#include "engine/addons/ui/PxUI.h"
#include "engine/addons/ui/PxUICursor.h"
#include "engine/addons/ui/PxUITooltipManager.h"
#include "engine/addons/ui/PxUIStateParts.h"
#include "engine/addons/ui/U.h"
#include "engine/addons/ui/interfaces/IFireTongue.h"

PxUIState::PxUIState(TransitionDataPtr in, TransitionDataPtr out) : PxTransitionableState(std::move(in), std::move(out)) {}

// Goes down to this class first, because the event interface is on another base branch than the
// one shared_from_this returns. The state must already be owned by a shared_ptr, so this can't run
// in a constructor. The weak result keeps the container from owning the state that owns it.
std::weak_ptr<IEventGetter> PxUIState::asEventGetter() {
    return std::static_pointer_cast<IEventGetter>(std::static_pointer_cast<PxUIState>(shared_from_this()));
}

void PxUIState::create() {
    // A _tongue assigned earlier stays in use when no static one is set.
    if (static_tongue) _tongue = static_tongue;
    if (_makeCursor) cursor = createCursor();
    tooltips = std::make_shared<PxUITooltipManager>(std::static_pointer_cast<PxState>(shared_from_this()),
                                                    std::weak_ptr<PxSubState>());
    // The container starts empty so that its text fallback and source name are in place before
    // load builds anything from the document.
    _ui = createUI({}, asEventGetter(), {}, _tongue, std::nullopt);
    add(_ui);
    if (getTextFallback) _ui->getTextFallback = getTextFallback;
    if (!_xml_id.empty()) {
        _ui->sourceName = _xml_id;
        // The true turns a read error that carries a text into a missing layout; the container
        // then stays in the state without being loaded.
        if (rt::Xml document = PxUIStateParts::readLayout(_xml_id, true)) _ui->load(document);
    } else {
        _ui->load({});
    }
    // Must follow both the add and the load: the cursor is drawn over the container and collects
    // the widgets that the load made.
    PxUIStateParts::attachCursor(*this, cursor, _ui);
    tooltips->init();
    PxTransitionableState::create();
    cleanup();
}

void PxUIState::update(double elapsed) {
    PxTransitionableState::update(elapsed);
    if (tooltips) tooltips->update(elapsed);
    // Comes last, so the container is swapped only after the base update and the tooltips have
    // finished with the old one.
    if (PxUIStateParts::rebuildDue(_reload, _reload_countdown)) reloadUI();
}

void PxUIState::cleanup() {
    if (_ui) _ui->cleanup();
}

void PxUIState::_cleanupUIVars() { _ui_vars = nullptr; }

// With a container the value goes straight in. Without one it is kept, and setting the same key
// again replaces the earlier value.
void PxUIState::setUIVariable(const std::string& key, const std::string& value) {
    if (_ui) {
        _ui->setVariable(key, value);
        return;
    }
    if (!_ui_vars) _ui_vars = rt::makeRecord();
    _ui_vars->set(key, value);
}

// _cursorHidden records that the hiding was done here. A cursor that was already invisible leaves
// it false, so closeSubState won't show a cursor that somebody else had hidden.
void PxUIState::openSubState(const PxSubStatePtr& sub) {
    if (cursor && hideCursorOnSubstate && cursor->visible) {
        _cursorHidden = true;
        cursor->set_visible(false);
    }
    PxTransitionableState::openSubState(sub);
}

void PxUIState::closeSubState() {
    if (cursor && hideCursorOnSubstate && _cursorHidden) {
        _cursorHidden = false;
        cursor->set_visible(true);
    }
    PxTransitionableState::closeSubState();
}

// A count of 1 makes the rebuild run at the end of the next update.
void PxUIState::onResize(int32_t width, int32_t height) {
    PxUIStateParts::armRebuild(reload_ui_on_resize, width, height, 1, _reload, _reload_countdown);
}

void PxUIState::forceFocus(bool b, const std::shared_ptr<IPxUIWidget>& thing) { PxUIStateParts::focus(_ui, b, thing); }

void PxUIState::onCursorEvent(const std::string& code, const std::shared_ptr<IPxUIWidget>& target) {
    // The widget interface is not itself an rt::Object, hence the cast. A null target, or one that
    // is no such object, reaches getEvent as a null value.
    auto asObject = std::dynamic_pointer_cast<rt::Object>(target);
    getEvent(code, asObject ? rt::Dynamic(asObject) : rt::Dynamic(), rt::Dynamic(), nullptr);
}

std::string PxUIState::getText(const std::string& flag, const std::optional<std::string>& context,
                               std::optional<bool> safe) {
    return PxUIStateParts::lookupText(_tongue, getTextFallback, flag, context, safe);
}

std::shared_ptr<PxUICursor> PxUIState::createCursor() {
    return PxUIStateParts::cursorFor(std::static_pointer_cast<PxUIState>(shared_from_this()));
}

std::shared_ptr<PxUI> PxUIState::createUI(const rt::Xml& data, std::weak_ptr<IEventGetter> ptr,
                                          std::weak_ptr<PxUI> superIndex, std::shared_ptr<IFireTongue> tongue,
                                          std::optional<std::string> liveFilePath) {
    // Stays empty when no variable was stored, which is different from passing an empty map.
    std::optional<std::map<std::string, std::string>> vars;
    if (_ui_vars) {
        vars.emplace();
        for (const auto& [key, value] : *_ui_vars) (*vars)[key] = value.toString();
    }
    auto ui = PxUI::make(data, std::move(ptr), std::move(superIndex), std::move(tongue), liveFilePath.value_or(""),
                         vars);
    // Stored variables are used up by the container just built.
    _cleanupUIVars();
    return ui;
}

void PxUIState::loadUIFromData(const rt::Xml& data) {
    if (_ui) _ui->load(data);
}

void PxUIState::reloadUI() {
    PxUIStateParts::dropRoot(*this, _ui, false);
    _ui = createUI({}, asEventGetter(), {}, _tongue, std::nullopt);
    add(_ui);
    if (rt::Xml document = U::xml(_xml_id)) _ui->load(document);
    // Also cancels an armed rebuild when reloadUI is called directly, so it doesn't run a second
    // time.
    _reload = false;
    _reload_countdown = 0;
}

void PxUIState::destroy() {
    destroyed = true;
    // The container is destroyed while still a member, then removed and nulled, so the base
    // destroy doesn't meet it again. The null checks let this run on a state whose create never
    // ran.
    PxUIStateParts::dropRoot(*this, _ui, true);
    if (tooltips) {
        tooltips->destroy();
        tooltips = nullptr;
    }
    PxTransitionableState::destroy();
}

RT_REGISTER_CLASS(PxUIState)

void PxUIState::describe(rt::ClassBuilder<PxUIState>& c) {
    c.name("engine.addons.ui.PxUIState").parent<PxTransitionableState>();
    // Both transitions default to null, as in the C++ constructor.
    c.constructor<TransitionDataPtr, TransitionDataPtr>({"TransIn", "TransOut"}, {rt::Dynamic(), rt::Dynamic()});
    c.field("destroyed", &PxUIState::destroyed);
    c.field("cursor", &PxUIState::cursor);
    c.field("hideCursorOnSubstate", &PxUIState::hideCursorOnSubstate);
    c.field("_cursorHidden", &PxUIState::_cursorHidden);
    c.field("tooltips", &PxUIState::tooltips);
    c.field("_xml_id", &PxUIState::_xml_id);
    c.field("_makeCursor", &PxUIState::_makeCursor);
    c.field("_ui_vars", &PxUIState::_ui_vars);
    c.field("_ui", &PxUIState::_ui);
    c.field("reload_ui_on_resize", &PxUIState::reload_ui_on_resize);
    c.field("_reload", &PxUIState::_reload);
    c.field("_reload_countdown", &PxUIState::_reload_countdown);
    c.field("getTextFallback", &PxUIState::getTextFallback);
    c.method("create", &PxUIState::create);
    c.method("update", &PxUIState::update);
    c.method("cleanup", &PxUIState::cleanup);
    c.method("_cleanupUIVars", &PxUIState::_cleanupUIVars);
    c.method("setUIVariable", &PxUIState::setUIVariable);
    c.method("resizeScreen", &PxUIState::resizeScreen);
    c.method("openSubState", &PxUIState::openSubState);
    c.method("closeSubState", &PxUIState::closeSubState);
    c.method("onResize", &PxUIState::onResize);
    c.method("destroy", &PxUIState::destroy);
    c.method("getEvent", &PxUIState::getEvent);
    c.method("getRequest", &PxUIState::getRequest);
    c.method("getText", &PxUIState::getText);
    c.method("createCursor", &PxUIState::createCursor);
    c.method("reloadUI", &PxUIState::reloadUI);
}
