/*
 * A layout container that keeps its widgets, groups, modes, definitions and variables in indexes
 * by name. Lookups try the container's own index first and, when recursive, the parent
 * container's. Events and requests from a container go to its owner, while the static versions go
 * to the innermost open state. setMode() runs the steps of a named mode over the indexed widgets,
 * and focus on a drop-down holds back the other clickable widgets. Owner and parent are held
 * weakly, so each use locks them and copes with their being gone.
 */
#include "engine/addons/ui/PxUI.h"

#include "engine/PxG.h"
#include "engine/PxState.h"
#include "engine/PxSubState.h"
#include "engine/addons/ui/U.h"
#include "engine/addons/ui/interfaces/IFireTongue.h"
#include "engine/addons/ui/interfaces/IPxUIClickable.h"
#include "engine/addons/ui/interfaces/IPxUIState.h"
#include "engine/addons/ui/interfaces/IPxUIWidget.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/text/PxText.h"
#include "runtime/Reflect.h"

#include <algorithm>
#include <cctype>

std::map<std::string, PxUI::WidgetLoader>& PxUI::widgetLoaders() {
    // A local static is built on the first call, so loaders can be registered during static
    // initialisation without depending on the order of source files.
    static std::map<std::string, WidgetLoader> loaders;
    return loaders;
}

PxUI::PxUI(std::weak_ptr<IEventGetter> ptr, std::weak_ptr<PxUI> superIndex, std::shared_ptr<IFireTongue> tongue,
           const std::string&, const std::optional<std::map<std::string, std::string>>& vars)
    : PxUIGroup(0, 0), _ptr_tongue(std::move(tongue)), _ptr(std::move(ptr)), _superIndexUI(std::move(superIndex)) {
    if (vars) _variable_index = *vars;
}

PxUIPtr PxUI::make(const rt::Xml& data, std::weak_ptr<IEventGetter> ptr, std::weak_ptr<PxUI> superIndex,
                   std::shared_ptr<IFireTongue> tongue, const std::string& liveFilePath,
                   const std::optional<std::map<std::string, std::string>>& vars) {
    // Loading waits until a shared_ptr owns the container, because shared_from_this(), as used by
    // _onFinishLoad(), does not work inside a constructor. Null data gives an empty container.
    auto ui = std::make_shared<PxUI>(std::move(ptr), std::move(superIndex), std::move(tongue), liveFilePath, vars);
    if (data) ui->load(data);
    return ui;
}

// ---- events ----

void PxUI::getEvent(const std::string& name, const rt::Dynamic& sender, const rt::Dynamic& data,
                    const rt::Array& params) {
    // The owner hears the event first. Without one the event ends here, and nested containers do
    // not get it either.
    auto owner = _ptr.lock();
    if (!owner) return;
    owner->getEvent(name, sender, data, params);
    // A nested container hands the event up to this one while this one is still passing it
    // down: it has gone up, it does not go round again.
    if (name != "post_load" || _inPostLoad) return;
    _inPostLoad = true;
    // Only the nested containers registered here; one that owns this container is never among
    // them, so the event cannot come back round.
    std::vector<PxUIPtr> nested;
    // Collected before the calls, because a handler may add or remove assets and that would upset
    // a loop running over the index.
    for (const auto& [key, widget] : _asset_index)
        if (auto ui = std::dynamic_pointer_cast<PxUI>(widget); ui && ui.get() != this && ui.get() != owner.get())
            nested.push_back(ui);
    for (const PxUIPtr& ui : nested) ui->getEvent("post_load", sender, data);
    _inPostLoad = false;
}

rt::Dynamic PxUI::getRequest(const std::string& name, const rt::Dynamic& sender, const rt::Dynamic& data,
                             const rt::Array& params) {
    if (auto owner = _ptr.lock()) return owner->getRequest(name, sender, data, params);
    return {};
}

std::shared_ptr<IPxUIState> PxUI::getLeafUIState() {
    // Walks down the chain of sub-states: with a dialog open over a menu over a game state, the
    // dialog is asked. The answer is null if that innermost state does not implement IPxUIState,
    // even when one above it does.
    std::shared_ptr<PxState> state = PxG::get_state();
    while (state && state->subState) state = state->subState;
    return std::dynamic_pointer_cast<IPxUIState>(state);
}

void PxUI::event(const std::string& name, const rt::Dynamic& sender, const rt::Dynamic& data,
                 const rt::Array& params) {
    // Without a UI state at the end of the chain the event is dropped; request() answers an empty
    // value in the same case.
    if (auto leaf = getLeafUIState()) leaf->getEvent(name, sender, data, params);
}

rt::Dynamic PxUI::request(const std::string& name, const rt::Dynamic& sender, const rt::Dynamic& data,
                          const rt::Array& params) {
    if (auto leaf = getLeafUIState()) return leaf->getRequest(name, sender, data, params);
    return {};
}

void PxUI::forceFocus(bool b, const std::shared_ptr<IPxUIWidget>& thing) {
    if (auto leaf = getLeafUIState()) leaf->forceFocus(b, thing);
}

std::shared_ptr<IFireTongue> PxUI::__getTongue() {
    if (auto leaf = getLeafUIState()) return leaf->get_tongue();
    return nullptr;
}

bool PxUI::get_isRoot() const {
    auto owner = _ptr.lock();
    auto leaf = getLeafUIState();
    // The two pointers come from different interfaces, so the leaf is cast to the owner's type
    // first. Base parts of one object may lie at different addresses.
    return owner && leaf && dynamic_cast<IEventGetter*>(leaf.get()) == owner.get();
}

void PxUI::_onFinishLoad() {
    if (auto owner = _ptr.lock()) owner->getEvent("finish_load", rt::Dynamic(shared_from_this()), rt::Dynamic());
}

// ---- registry ----

bool PxUI::addAsset(const PxSpritePtr& widget, const std::string& key, const std::string& groupName, bool recursive) {
    // A taken key is refused and the first widget stays; replaceAsset() is the way to swap it. A
    // group name that is not found does not fail: the widget goes straight into this container and
    // the answer is still true.
    if (!widget || _asset_index.count(key)) return false;
    PxUIGroupPtr group = groupName.empty() ? nullptr : getGroup(groupName, recursive);
    if (group)
        group->add(widget);
    else
        add(widget);
    _asset_index[key] = widget;
    return true;
}

PxSpritePtr PxUI::getAsset(const std::string& key, bool recursive) const {
    // The nearest container wins, so a widget here hides one with the same key in a parent.
    if (auto it = _asset_index.find(key); it != _asset_index.end()) return it->second;
    if (recursive)
        if (auto parent = _superIndexUI.lock()) return parent->getAsset(key, recursive);
    return nullptr;
}

bool PxUI::hasAsset(const std::string& key, bool recursive) const {
    if (_asset_index.count(key)) return true;
    if (recursive)
        if (auto parent = _superIndexUI.lock()) return parent->hasAsset(key, recursive);
    return false;
}

std::vector<PxSpritePtr> PxUI::getAllAssets() const {
    std::vector<PxSpritePtr> all;
    for (const auto& [key, widget] : _asset_index) all.push_back(widget);
    return all;
}

std::vector<std::string> PxUI::getAssetKeys() const {
    std::vector<std::string> keys;
    for (const auto& [key, widget] : _asset_index) keys.push_back(key);
    return keys;
}

PxUIGroupPtr PxUI::getGroup(const std::string& key, bool recursive) const {
    // An entry without a group counts as missing, so the search moves on to the parent.
    if (auto it = _group_index.find(key); it != _group_index.end() && it->second) return it->second;
    if (recursive)
        if (auto parent = _superIndexUI.lock()) return parent->getGroup(key, recursive);
    return nullptr;
}

PxUIGroupPtr PxUI::getAssetGroup(const std::string& key, PxSpritePtr widget) const {
    // The key matters just when no widget is given. The search covers this container's named
    // groups, so null can also mean that the widget sits directly in the container.
    if (!widget) {
        if (key.empty()) return nullptr;
        widget = getAsset(key);
        if (!widget) return nullptr;
    }
    for (const auto& [name, group] : _group_index)
        if (group && group->hasThis(widget)) return group;
    return nullptr;
}

rt::Xml PxUI::getMode(const std::string& key, bool recursive) const {
    if (auto it = _mode_index.find(key); it != _mode_index.end() && it->second) return it->second;
    if (recursive)
        if (auto parent = _superIndexUI.lock()) return parent->getMode(key, recursive);
    return {};
}

rt::Xml PxUI::getDefinition(const std::string& key, bool recursive) const {
    // A plain key is tried before its "include:" form. For "btn" the order is "btn" here, then
    // "btn" and "include:btn" in the parent, then "include:btn" here. The test for the prefix ends
    // the recursion, as the second round already carries it.
    if (auto it = _definition_index.find(key); it != _definition_index.end() && it->second) return it->second;
    if (recursive)
        if (auto parent = _superIndexUI.lock())
            if (rt::Xml found = parent->getDefinition(key, recursive)) return found;
    if (key.find("include:") == std::string::npos) return getDefinition("include:" + key, recursive);
    return {};
}

std::optional<std::string> PxUI::getVariable(const std::string& key, bool recursive) const {
    // A variable stored as an empty string counts as found; nullopt is kept for a key that no
    // searched container has.
    if (_variable_index)
        if (auto it = _variable_index->find(key); it != _variable_index->end()) return it->second;
    if (recursive)
        if (auto parent = _superIndexUI.lock()) return parent->getVariable(key, recursive);
    return std::nullopt;
}

void PxUI::setVariable(const std::string& key, const std::string& value) {
    // Writes to this container alone. A parent's variable of the same name is hidden from lookups
    // here but keeps its value.
    if (!_variable_index) _variable_index.emplace();
    (*_variable_index)[key] = value;
}

std::shared_ptr<PxSprite> PxUI::getPxText(const std::string& key, bool recursive) const {
    PxSpritePtr widget = getAsset(key, recursive);
    // A widget that exists under the key but is not a text also gives null.
    return dynamic_cast<PxText*>(widget.get()) ? widget : nullptr;
}

std::optional<std::vector<PxSpritePtr>> PxUI::getAssetsWithTag(const std::string& tag) const {
    auto it = _tag_index.find(tag);
    // nullopt means that no names are recorded under the tag. Names whose widget has since been
    // removed are skipped, so the list can also be present and empty.
    if (it == _tag_index.end() || it->second.empty()) return std::nullopt;
    std::vector<PxSpritePtr> found;
    for (const std::string& id : it->second)
        if (PxSpritePtr widget = getAsset(id)) found.push_back(widget);
    return found;
}

void PxUI::_addTags(const std::vector<std::string>& tags, const std::string& name) {
    for (const std::string& tag : tags) {
        std::vector<std::string>& names = _tag_index[tag];
        // A name is listed once per tag, or getAssetsWithTag() would return the same widget twice.
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
}

namespace pxui_registry {
void showOne(PxSprite& thing, bool show, std::optional<bool> active) {
    thing.set_visible(show);
    // Unless told otherwise, active follows visibility, so a hidden widget also stops updating.
    // showThing() differs: it leaves active alone when none is given.
    thing.set_active(active.value_or(show));
}
}  // namespace pxui_registry

void PxUI::showAsset(const std::string& key, bool show, std::optional<bool> active) {
    if (auto it = _asset_index.find(key); it != _asset_index.end() && it->second)
        pxui_registry::showOne(*it->second, show, active);
}

void PxUI::showGroup(const std::string& key, bool show, std::optional<bool> active) {
    if (PxUIGroupPtr group = getGroup(key, false)) pxui_registry::showOne(*group, show, active);
}

void PxUI::showThing(const std::string& key, bool show, std::optional<bool> active) {
    auto one = [&](const std::string& part) {
        // An asset takes precedence over a group of the same name, and an unknown name is passed
        // over silently.
        PxSpritePtr thing = getAsset(part);
        if (!thing) thing = getGroup(part);
        if (!thing) return;
        thing->set_visible(show);
        if (active) thing->set_active(*active);
    };
    if (key.find(',') != std::string::npos) {
        size_t start = 0;
        while (true) {
            const size_t comma = key.find(',', start);
            // Parts are not trimmed: "a,b" reaches a and b, while "a, b" looks for a name that
            // begins with a space.
            one(key.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    } else if (key == "*") {
        // Goes through a copy of this container's own keys. Skipping an asset that is itself named
        // "*" keeps the call from recursing without end.
        for (const std::string& name : getAssetKeys())
            if (name != "*") showThing(name, show, active);
    } else {
        one(key);
    }
}

bool PxUI::toggleShow(const std::string& key) {
    // Answers the new visibility. False can therefore mean that the thing is now hidden or that
    // nothing has this key.
    if (auto it = _asset_index.find(key); it != _asset_index.end() && it->second) {
        it->second->set_visible(!it->second->visible);
        return it->second->visible;
    }
    if (PxUIGroupPtr group = getGroup(key, false)) {
        group->set_visible(!group->visible);
        return group->visible;
    }
    return false;
}

PxSpritePtr PxUI::removeAsset(const std::string& key, bool destroyIt) {
    PxSpritePtr widget = getAsset(key, false);
    if (widget) {
        // Taken out of its group before the key is erased. Tags keep the name, which
        // getAssetsWithTag() tolerates. The caller gets the widget back unless it was destroyed
        // here.
        replaceInGroup(widget, nullptr, true);
        _asset_index.erase(key);
    }
    if (destroyIt && widget) {
        widget->destroy();
        return nullptr;
    }
    return widget;
}

PxSpritePtr PxUI::replaceAsset(const std::string& key, const PxSpritePtr& replacement, bool centerX, bool centerY,
                               bool destroyOld) {
    PxSpritePtr old = getAsset(key, false);
    if (!old || !replacement) return nullptr;
    // The replacement takes over the old place, or shares its centre on request: with the old one
    // at 100 and 50 wide, a widget 30 wide lands at 100 + (50 - 30) * 0.5 = 110.
    replacement->set_x(centerX ? old->x + (old->get_width() - replacement->get_width()) * 0.5 : old->x);
    replacement->set_y(centerY ? old->y + (old->get_height() - replacement->get_height()) * 0.5 : old->y);
    // The new widget takes the same slot in the member list, which keeps its place in the drawing
    // order.
    replaceInGroup(old, replacement, false);
    _asset_index[key] = replacement;
    if (destroyOld) {
        old->destroy();
        // Null is also the answer for an unknown key, so with destroyOld set the result does not
        // tell success from failure.
        return nullptr;
    }
    return old;
}

namespace pxui_registry {
// Writes one slot of a group's member list; a removal goes through the group so its member
// count and bounds stay true.
bool replaceIn(PxSpriteGroup& group, const PxSpritePtr& original, const PxSpritePtr& replacement, bool splice) {
    const auto& members = group.get_members();
    if (!members) return false;
    for (PxBasicPtr& slot : *members) {
        if (slot.get() != original.get()) continue;
        if (replacement)
            slot = replacement;
        else if (splice)
            group.remove(original, true);
        else
            slot = nullptr;
        // Leaving at once matters after a removal, because the list has changed under the running
        // loop.
        return true;
    }
    return false;
}
}  // namespace pxui_registry

void PxUI::replaceInGroup(const PxSpritePtr& original, const PxSpritePtr& replacement, bool splice) {
    if (!original) return;
    // Named groups are searched before the container itself, and the first one that holds the
    // widget ends the search.
    for (const auto& [name, group] : _group_index)
        if (group && pxui_registry::replaceIn(*group, original, replacement, splice)) return;
    pxui_registry::replaceIn(*this, original, replacement, splice);
}

void PxUI::sendToFront(const std::string& key, bool recursive) {
    // Later members are drawn over earlier ones, so the front is the end of the list.
    if (PxSpritePtr widget = getAsset(key, recursive)) _sendTo(widget, 1);
}

void PxUI::sendToBack(const std::string& key, bool recursive) {
    if (PxSpritePtr widget = getAsset(key, recursive)) _sendTo(widget, -1);
}

void PxUI::_sendTo(const PxSpritePtr& widget, int32_t direction) {
    if (!widget || (direction != -1 && direction != 1)) return;
    // A raw pointer is enough here: _group_index goes on holding the group, and the container
    // itself can stand in when the widget is a direct member.
    PxSpriteGroup* group = getAssetGroup("", widget).get();
    if (!group) {
        if (!hasThis(widget)) return;
        group = this;
    }
    const auto& members = group->get_members();
    if (!members) return;
    auto it = std::find_if(members->begin(), members->end(),
                           [&](const PxBasicPtr& m) { return m.get() == widget.get(); });
    if (it == members->end()) return;
    // The copy keeps the widget alive between erase and insert. Moving it inside the list avoids a
    // remove and add, which would take it out of the group for a moment.
    PxBasicPtr held = *it;
    members->erase(it);
    if (direction < 0)
        members->insert(members->begin(), held);
    else
        members->push_back(held);
}

void PxUI::setMode(const std::string& modeName, const std::string& target) {
    // Asking for the current mode does nothing, so a mode is not applied twice in a row. The name
    // is stored before the steps run, so a step that leads back here with the same name also
    // returns.
    if (modeName == _curr_mode) return;
    rt::Xml mode = getMode(modeName);
    _curr_mode = modeName;
    if (!target.empty()) {
        // With a target, the steps run in the nested container and not here. The empty target
        // tells it to apply the mode to itself.
        if (auto nested = std::dynamic_pointer_cast<PxUI>(getAsset(target))) nested->setMode(modeName, "");
        return;
    }
    if (!mode) return;
    for (const rt::Xml& raw : mode.elements()) {
        guarded(raw, "mode step", [&] {
            // Conditionals come first, since they can change the node that the load test then
            // judges.
            rt::Xml node = applyNodeConditionals(raw);
            if (!_loadTest(node)) return;
            const std::string activeText = U::xml_str(node, "active");
            // Left unset when the step has no active attribute, so a hide step changes visibility
            // and leaves the widget's active flag as it is.
            std::optional<bool> active;
            if (!activeText.empty()) active = U::xml_bool(node, "active");
            const std::string name = node.name();
            if (name == "show")
                showThing(U::xml_name(node), true, active);
            else if (name == "hide")
                showThing(U::xml_name(node), false, active);
            else if (name == "align")
                _alignThing(node);
            else if (name == "change")
                _changeThing(node);
            else if (name == "position") {
                if (PxSpritePtr widget = getAsset(U::xml_name(node))) _loadPosition(node, widget);
            }
        });
    }
}

void PxUI::addToCleanup(const std::string& key) {
    // Keys are collected only while the list exists, and each one once. After cleanup() has
    // dropped the list, further keys are ignored.
    if (_assetsToCleanUp && std::find(_assetsToCleanUp->begin(), _assetsToCleanUp->end(), key) == _assetsToCleanUp->end())
        _assetsToCleanUp->push_back(key);
}

void PxUI::addToScaledAssets(const std::string& key) {
    if (_scaledAssets && std::find(_scaledAssets->begin(), _scaledAssets->end(), key) == _scaledAssets->end())
        _scaledAssets->push_back(key);
}

void PxUI::cleanup() {
    if (_assetsToCleanUp) {
        // Removes the collected bitmaps from the cache. It has to run before destroy(), which
        // empties the key list without touching the cache.
        BitmapFrontEnd& cache = PxG::bitmap();
        for (const std::string& key : *_assetsToCleanUp) cache.removeByKey(key);
    }
    _assetsToCleanUp.reset();
    _scaledAssets.reset();
}

double PxUI::thisWidth() const { return PxG::width; }
double PxUI::thisHeight() const { return PxG::height; }

int32_t PxUI::screenWidth() const {
    // A widget named "screen" replaces the real screen size for the layout, cut to whole pixels:
    // 800.7 gives 800. thisWidth() and thisHeight() do not look at it.
    if (hasAsset("screen")) return static_cast<int32_t>(getAsset("screen")->get_width());
    return PxG::width;
}

double PxUI::screenHeight() const {
    if (hasAsset("screen")) return static_cast<int32_t>(getAsset("screen")->get_height());
    return PxG::height;
}

rt::Xml PxUI::unparentXML(const rt::Xml& element) { return U::unparentXML(element); }

// ---- focus ----

std::shared_ptr<IPxUIWidget> PxUI::set_focus(std::shared_ptr<IPxUIWidget> widget) {
    // The old widget loses focus before the new one gains it. The other way round, leaving one
    // drop-down would lift the suppression that the next had just set.
    if (focus) onFocusLost(focus);
    focus = std::move(widget);
    if (focus) onFocus(focus);
    return focus;
}

namespace pxui_registry {
bool isDropDown(const IPxUIWidget* widget) {
    auto* clickable = dynamic_cast<const IPxUIClickable*>(widget);
    return clickable && clickable->get_isDropDownMenu();
}
}  // namespace pxui_registry

void PxUI::onFocus(const std::shared_ptr<IPxUIWidget>& widget) {
    if (!pxui_registry::isDropDown(widget.get())) return;
    PxSpritePtr spare = std::dynamic_pointer_cast<PxSprite>(widget);
    // While a drop-down has focus the other clickable widgets skip their updates, so a press on
    // its open list does not also work a button behind it.
    forEach([&](const PxSpritePtr& m) { setWidgetSuppression(m, spare, true); });
}

void PxUI::onFocusLost(const std::shared_ptr<IPxUIWidget>& widget) {
    if (!pxui_registry::isDropDown(widget.get())) return;
    // Lifts the suppression from every clickable the walk reaches, so no exception is passed.
    forEach([&](const PxSpritePtr& m) { setWidgetSuppression(m, nullptr, false); });
}

void PxUI::setWidgetSuppression(const PxSpritePtr& widget, const PxSpritePtr& except, bool suppressed) {
    if (!widget) return;
    if (auto* clickable = dynamic_cast<IPxUIClickable*>(widget.get())) {
        // Just the drop-down that has focus is spared; other drop-downs are held back like
        // buttons. A clickable widget ends the walk here, even if it is a group too, while plain
        // groups are searched to the bottom.
        if (!(clickable->get_isDropDownMenu() && widget == except)) clickable->set_skipButtonUpdate(suppressed);
        return;
    }
    if (auto* group = dynamic_cast<PxUIGroup*>(widget.get()))
        group->forEach([&](const PxSpritePtr& m) { setWidgetSuppression(m, except, suppressed); });
}

// ---- text and fonts ----

std::shared_ptr<IFireTongue> PxUI::set_tongue(std::shared_ptr<IFireTongue> tongue) {
    _ptr_tongue = std::move(tongue);
    _tongueSet(*this, _ptr_tongue);
    return _ptr_tongue;
}

void PxUI::_tongueSet(const PxSpriteGroup& group, const std::shared_ptr<IFireTongue>& tongue) {
    const auto& members = group.get_members();
    if (!members) return;
    for (const PxBasicPtr& m : *members) {
        // A container is also a group, so it has to be tested first. As a mere group its members
        // would be visited, but its own tongue pointer would stay the old one.
        if (auto ui = std::dynamic_pointer_cast<PxUI>(m))
            ui->set_tongue(tongue);
        else if (auto sub = std::dynamic_pointer_cast<PxUIGroup>(m))
            _tongueSet(*sub, tongue);
    }
}

std::string PxUI::getText(const std::string& flag, const std::string& context, bool safe,
                          const std::string& code) const {
    // The tongue comes first, then the fallback function, then the flag itself, which is returned
    // without the format code. A null answer from the fallback becomes an empty string.
    if (_ptr_tongue) return formatFromCode(_ptr_tongue->get(flag, context, safe), code);
    if (getTextFallback) {
        rt::Dynamic answer = getTextFallback(flag, context, safe);
        return formatFromCode(answer.isNull() ? std::string() : answer.toString(), code);
    }
    return flag;
}

std::string PxUI::formatFromCode(const std::string& text, const std::string& code) {
    if (code == "fu") return U::FU(text);
    if (code == "fu_") return U::FU_(text);
    std::string out = text;
    // Works byte by byte, which suits plain ASCII letters. The unsigned char parameter matters,
    // since tolower and toupper are undefined for negative values. An unknown code leaves the text
    // unchanged.
    if (code == "l") std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    if (code == "u") std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
    return out;
}

std::string PxUI::font(const std::string& name, const std::string& style, const std::string& extension) {
    std::string n = name;
    // Being static, this asks the tongue of the innermost state and not that of a particular
    // container; without one the name is used as given.
    if (auto tongue = __getTongue()) n = tongue->getFont(n);
    return U::font(n, style, extension);
}

int32_t PxUI::fontSize(const std::string& name, int32_t size) {
    if (auto tongue = __getTongue()) return tongue->getFontSize(name, size);
    return size;
}

std::string PxUI::fontStr(const std::string& name, const std::string& style) {
    std::string n = name;
    if (auto tongue = __getTongue()) n = tongue->getFont(n);
    std::string s = style;
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    // Folds the accepted spellings into one letter: b for bold, i for italic, z for both.
    // "verdana" with "Bold" becomes "assets/fonts/verdanab", without an extension, provided that
    // no tongue changes the name. An unknown style adds nothing.
    std::string suffix;
    if (s == "b" || s == "bold")
        suffix = "b";
    else if (s == "bi" || s == "z" || s == "bold-italic" || s == "boldi" || s == "bolditalic" || s == "ib" ||
             s == "ibold" || s == "italic-bold" || s == "italicbold")
        suffix = "z";
    else if (s == "i" || s == "italic")
        suffix = "i";
    // Tests the start of the name alone, so a path that already has the folder does not get it
    // twice.
    if (n.rfind("assets/fonts/", 0) != 0) n = "assets/fonts/" + n;
    return n + suffix;
}

// ---- frame and teardown ----

void PxUI::update(double elapsed) {
    if (do_safe_input_delay) {
        // Holds back the widgets' updates until the delay has passed. With a delay of 0.1 and
        // frames of 0.04, the frames at 0.04 and 0.08 return, and the one at 0.12 goes on to
        // update. The counter is not reset here, so whoever turns the delay on again has to zero
        // it.
        _safe_input_delay_elapsed += PxG::elapsed;
        if (_safe_input_delay_elapsed > safe_input_delay_time)
            do_safe_input_delay = false;
        else
            return;
    }
    PxUIGroup::update(elapsed);
}

void PxUI::destroy() {
    // A second call does nothing. The indexes let go of their widgets first; the member list still
    // holds them until the base class's destroy() at the end.
    if (_destroyed) return;
    _destroyed = true;
    for (auto& [tag, names] : _tag_index) names.clear();
    _group_index.clear();
    _asset_index.clear();
    _tag_index.clear();
    _definition_index.clear();
    _variable_index.reset();
    _mode_index.clear();
    _mode_order.clear();
    _indexed = false;
    _ptr.reset();
    _superIndexUI.reset();
    _ptr_tongue = nullptr;
    // Assigned directly, not through set_focus(), so no suppression walk runs over widgets that
    // are about to go.
    focus = nullptr;
    getTextFallback = rt::Function();
    for (auto& list : cursorLists) list.clear();
    cursorLists.clear();
    hasCursorLists = false;
    // Emptied, not dropped: what reads them later finds nothing rather than nothing at all.
    _failure_checks.reset();
    if (_assetsToCleanUp) _assetsToCleanUp->clear();
    if (_scaledAssets) _scaledAssets->clear();
    _data = rt::Xml();
    PxUIGroup::destroy();
}

std::string PxUI::_traceName() const {
    if (!sourceName.empty()) return "layout \"" + sourceName + "\"";
    // A nested container without a source name reports its parent's layout; its own name is used
    // when there is no parent to ask.
    if (auto parent = _superIndexUI.lock()) return parent->_traceName();
    if (name) return "layout \"" + *name + "\"";
    return "layout";
}

RT_REGISTER_CLASS(PxUI)

void PxUI::describe(rt::ClassBuilder<PxUI>& c) {
    c.name("engine.addons.ui.PxUI").parent<PxUIGroup>();
    c.factory({"data", "ptr", "superIndex", "tongue", "liveFilePath", "vars"}, [](std::span<const rt::Dynamic> a) {
        std::optional<std::map<std::string, std::string>> vars;
        // The argument count is checked before the type, so trailing arguments may be left out.
        if (a.size() > 5 && a[5].isRecord()) {
            vars.emplace();
            for (const auto& [k, v] : *a[5].asRecord()) (*vars)[k] = v.toString();
        }
        std::weak_ptr<PxUI> parent;
        if (a.size() > 2 && a[2].isObject()) parent = a[2].asObject<PxUI>();
        return PxUI::make(rt::Xml(), std::weak_ptr<IEventGetter>(), parent, nullptr,
                          a.size() > 4 && a[4].isString() ? a[4].asString() : "", vars);
    });
    c.field("do_safe_input_delay", &PxUI::do_safe_input_delay);
    c.field("safe_input_delay_time", &PxUI::safe_input_delay_time);
    c.field("failed", &PxUI::failed);
    c.field("failed_by", &PxUI::failed_by);
    c.field("getTextFallback", &PxUI::getTextFallback);
    c.field("loaded", &PxUI::loaded);
    c.field("_curr_mode", &PxUI::_curr_mode);
    c.field("_postLoaded", &PxUI::_postLoaded);
    c.field("_pointX", &PxUI::_pointX);
    c.field("_pointY", &PxUI::_pointY);
    c.field("_safe_input_delay_elapsed", &PxUI::_safe_input_delay_elapsed);
    c.property("currMode", &PxUI::get_currMode, &PxUI::set_currMode);
    c.property("isRoot", &PxUI::get_isRoot);
    // The statics, for scripts and tools that reach the container by its class name.
    const auto list = [](const rt::Dynamic& d) { return d.isArray() ? d.asArray() : rt::Array(); };
    const auto text = [](const rt::Dynamic& d, const std::string& fallback) {
        return d.isString() ? d.asString() : fallback;
    };
    c.staticFunction("event", [list](std::string name, rt::Dynamic sender, rt::Dynamic data, rt::Dynamic params) {
        PxUI::event(name, sender, data, list(params));
    });
    c.staticFunction("request", [list](std::string name, rt::Dynamic sender, rt::Dynamic data, rt::Dynamic params) {
        return PxUI::request(name, sender, data, list(params));
    });
    c.staticFunction("forceFocus", [](bool on, rt::Dynamic widget) {
        PxUI::forceFocus(on, widget.isObject() ? std::dynamic_pointer_cast<IPxUIWidget>(widget.asObject()) : nullptr);
    });
    c.staticFunction("fontStr", [text](std::string name, rt::Dynamic style) { return PxUI::fontStr(name, text(style, "")); });
    c.staticFunction("fontSize", [](std::string name, int32_t size) { return PxUI::fontSize(name, size); });
    c.staticFunction("font", [text](std::string name, rt::Dynamic style, rt::Dynamic extension) {
        return PxUI::font(name, text(style, ""), text(extension, ".ttf"));
    });
    c.staticFunction("_delta", [](PxSpritePtr widget, double dx, double dy) { PxUI::_delta(widget, dx, dy); });
    c.staticFunction("_center", [](PxSpritePtr widget, rt::Dynamic x, rt::Dynamic y) {
        // An axis that is not given as a boolean counts as true, so a call with just the widget
        // centres it both ways.
        return PxUI::_center(widget, x.isBool() ? x.asBool() : true, y.isBool() ? y.asBool() : true);
    });
    c.staticFunction("sortParams", [](int32_t a, int32_t b) { return PxUI::sortParams(a, b); });
    c.method("setVariable", &PxUI::setVariable);
    c.method("setMode", &PxUI::setMode);
    // The script version takes no active argument, so it changes visibility alone.
    c.method("showThing", [](PxUI& ui, std::string key, bool show) { ui.showThing(key, show); });
    c.method("toggleShow", &PxUI::toggleShow);
    c.method("hasAsset", &PxUI::hasAsset);
    c.method("getAsset", &PxUI::getAsset);
    c.method("screenWidth", &PxUI::screenWidth);
    c.method("screenHeight", &PxUI::screenHeight);
    c.method("formatFromCode", [](PxUI&, std::string text, std::string code) { return PxUI::formatFromCode(text, code); });
    c.method("cleanup", &PxUI::cleanup);
    c.method("destroy", &PxUI::destroy);
}
