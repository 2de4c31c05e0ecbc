/*
 * Runs a layout container, tooltips and an optional cursor inside a substate. create builds them
 * in a fixed order: cursor, tooltips, container, layout, and then the cursor's list of widgets.
 * Cursor events go through onCursorEvent to getEvent, while the container reports through a weak
 * event sink. A resize arms a countdown that update runs down before reloadUI replaces the
 * container.
 */
#include "engine/addons/ui/PxUISubState.h"

#include "engine/PxG.h"
#include "engine/addons/ui/PxUI.h"
#include "engine/addons/ui/PxUIState.h"
#include "engine/addons/ui/PxUIStateParts.h"
#include "engine/addons/ui/PxUITooltipManager.h"
#include "engine/addons/ui/U.h"
#include "engine/input/mouse/PxMouse.h"

PxUISubState::PxUISubState(uint32_t bgColor) : PxSubState(bgColor) {}

// Works only once a shared_ptr owns the substate, since it starts from shared_from_this. The weak
// result avoids an ownership loop with _ui.
std::weak_ptr<IEventGetter> PxUISubState::asEventGetter() {
    return std::static_pointer_cast<IEventGetter>(std::static_pointer_cast<PxUISubState>(shared_from_this()));
}

void PxUISubState::create() {
    if (PxUIState::static_tongue) _tongue = PxUIState::static_tongue;
    if (_makeCursor) cursor = createCursor();
    // The manager takes either a state or a substate; the empty first argument marks this as the
    // substate case.
    tooltips = std::make_shared<PxUITooltipManager>(std::weak_ptr<PxState>(),
                                                    std::static_pointer_cast<PxSubState>(shared_from_this()));
    _ui = createUI({}, asEventGetter(), {}, _tongue, std::nullopt);
    add(_ui);
    _ui->getTextFallback = getTextFallback;
    if (!_xml_id.empty()) {
        _ui->sourceName = _xml_id;
        // With false, read errors are not swallowed but leave create as exceptions. A layout that
        // is merely absent gives null and skips the load.
        if (rt::Xml document = PxUIStateParts::readLayout(_xml_id, false)) _ui->load(document);
    } else {
        _ui->load({});
    }
    PxUIStateParts::attachCursor(*this, cursor, _ui);
    // Shows the mouse pointer whether or not a widget cursor was made.
    if (PxG::mouse) PxG::mouse->set_visible(true);
    tooltips->init();
    PxSubState::create();
    cleanup();
    // Overwrites any value set on this substate earlier, but only when the parent is a UI state.
    // An expired parent locks to null, fails the cast and leaves the flag alone.
    if (auto parentUI = std::dynamic_pointer_cast<PxUIState>(_parentState.lock()))
        reload_ui_on_resize = parentUI->reload_ui_on_resize;
}

void PxUISubState::update(double elapsed) {
    PxSubState::update(elapsed);
    if (tooltips) tooltips->update(elapsed);
    if (PxUIStateParts::rebuildDue(_reload, _reload_countdown)) reloadUI();
}

void PxUISubState::onResize(int32_t width, int32_t height) {
    // The count of 5 is run down by update: four calls only lower it, and the fifth rebuilds.
    PxUIStateParts::armRebuild(reload_ui_on_resize, width, height, 5, _reload, _reload_countdown);
}

// Reaches the members present at the time of the call as well as the container, so it belongs
// after create; before that there is no container and nothing happens.
void PxUISubState::forceScrollFactor(double sx, double sy) {
    if (!_ui) return;
    _ui->forEach([sx, sy](const PxSpritePtr& m) { m->scrollFactor->set(sx, sy); });
    _ui->scrollFactor->set(sx, sy);
}

void PxUISubState::forceFocus(bool b, const std::shared_ptr<IPxUIWidget>& thing) {
    PxUIStateParts::focus(_ui, b, thing);
}

void PxUISubState::onCursorEvent(const std::string& code, const std::shared_ptr<IPxUIWidget>& target) {
    auto asObject = std::dynamic_pointer_cast<rt::Object>(target);
    // A target that is null or not an rt::Object is passed on as a null value.
    getEvent(code, asObject ? rt::Dynamic(asObject) : rt::Dynamic(), rt::Dynamic());
}

std::string PxUISubState::getText(const std::string& flag, const std::optional<std::string>& context,
                                  std::optional<bool> safe) {
    return PxUIStateParts::lookupText(_tongue, getTextFallback, flag, context, safe);
}

void PxUISubState::cleanup() {
    if (_ui) _ui->cleanup();
}

std::shared_ptr<PxUICursor> PxUISubState::createCursor() {
    return PxUIStateParts::cursorFor(std::static_pointer_cast<PxUISubState>(shared_from_this()));
}

std::shared_ptr<PxUI> PxUISubState::createUI(const rt::Xml& data, std::weak_ptr<IEventGetter> ptr,
                                             std::weak_ptr<PxUI> superIndex, std::shared_ptr<IFireTongue> tongue,
                                             std::optional<std::string> liveFilePath) {
    // No layout variables are handed over here. A missing file path becomes an empty string.
    return PxUI::make(data, std::move(ptr), std::move(superIndex), std::move(tongue), liveFilePath.value_or(""));
}

void PxUISubState::reloadUI() {
    PxUIStateParts::dropRoot(*this, _ui, false);
    _ui = createUI({}, asEventGetter(), {}, _tongue, std::nullopt);
    add(_ui);
    // load is called even without a layout id, with a null document, as create also does for an
    // empty id.
    _ui->load(_xml_id.empty() ? rt::Xml() : U::xml(_xml_id));
    _reload = false;
    _reload_countdown = 0;
}

void PxUISubState::destroy() {
    destroyed = true;
    // The tooltips go first, while the container and its widgets still exist.
    if (tooltips) {
        tooltips->destroy();
        tooltips = nullptr;
    }
    PxUIStateParts::dropRoot(*this, _ui, true);
    PxSubState::destroy();
}

RT_REGISTER_CLASS(PxUISubState)

void PxUISubState::describe(rt::ClassBuilder<PxUISubState>& c) {
    c.name("engine.addons.ui.PxUISubState").parent<PxSubState>();
    c.factory({"BGColor"}, [](std::span<const rt::Dynamic> args) {
        // The detour through int64_t matters for negative numbers: converting -1.0 straight to
        // unsigned is undefined, while this way it wraps to 0xFFFFFFFF. No argument, or a null
        // one, gives 0.
        const uint32_t color =
            args.empty() || args[0].isNull() ? 0u : static_cast<uint32_t>(static_cast<int64_t>(args[0].toNumber()));
        return std::make_shared<PxUISubState>(color);
    });
    c.field("destroyed", &PxUISubState::destroyed);
    c.field("cursor", &PxUISubState::cursor);
    c.field("_makeCursor", &PxUISubState::_makeCursor);
    c.field("tooltips", &PxUISubState::tooltips);
    c.field("_xml_id", &PxUISubState::_xml_id);
    c.field("_ui", &PxUISubState::_ui);
    c.field("reload_ui_on_resize", &PxUISubState::reload_ui_on_resize);
    c.field("_reload", &PxUISubState::_reload);
    c.field("_reload_countdown", &PxUISubState::_reload_countdown);
    c.field("getTextFallback", &PxUISubState::getTextFallback);
    c.method("forceScrollFactor", &PxUISubState::forceScrollFactor);
    c.method("create", &PxUISubState::create);
    c.method("update", &PxUISubState::update);
    c.method("onResize", &PxUISubState::onResize);
    c.method("destroy", &PxUISubState::destroy);
    c.method("getEvent", &PxUISubState::getEvent);
    c.method("getRequest", &PxUISubState::getRequest);
    c.method("getText", &PxUISubState::getText);
    c.method("cleanup", &PxUISubState::cleanup);
    c.method("createCursor", &PxUISubState::createCursor);
    c.method("reloadUI", &PxUISubState::reloadUI);
}
