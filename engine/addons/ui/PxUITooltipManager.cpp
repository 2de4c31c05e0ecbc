/*
 * Watches a list of things for hovering and shows one shared bubble for whichever entry has been
 * hovered long enough. A button is watched directly; anything else gets an invisible hit area that
 * joins the owning state and follows the thing about. Each update() syncs these areas, counts
 * hover time per entry and calls show() or hide(), which also add the bubble to the owner and
 * remove it. The index of the showing entry, current, ties these together: it is -1 when nothing
 * shows and must be kept in step with the list. init() takes the default style from the owner's UI
 * definitions, so those have to be loaded first.
 */
#include "engine/addons/ui/PxUITooltipManager.h"

#include "engine/PxG.h"
#include "engine/PxState.h"
#include "engine/PxSubState.h"
#include "engine/addons/ui/PxUI.h"
#include "engine/addons/ui/PxUIState.h"
#include "engine/addons/ui/PxUISubState.h"
#include "engine/input/mouse/PxMouse.h"

#include <algorithm>

// Gives a thing without mouse state of its own something to hover. The graphic is a single fully
// transparent pixel that resize() stretches to the thing's size.
PxUITooltipHitArea::PxUITooltipHitArea() : PxUIWidgetFace<PxSprite>(0, 0) {
    makeGraphic(1, 1, 0);
    broadcastToPxUI = false;
}

void PxUITooltipHitArea::resize(double w, double h) {
    set_width(std::max(0.0, w));
    set_height(std::max(0.0, h));
}

void PxUITooltipHitArea::update(double elapsed) {
    PxSprite::update(elapsed);
    // The last result is saved before the new test, so the two flags differ only on the update in
    // which the mouse enters or leaves. A hidden area counts as not hovered.
    _wasOver = _over;
    _over = visible && PxG::mouse && PxG::mouse->overlaps(std::static_pointer_cast<PxBasic>(shared_from_this()));
}

RT_REGISTER_CLASS(PxUITooltipHitArea)
void PxUITooltipHitArea::describe(rt::ClassBuilder<PxUITooltipHitArea>& c) {
    c.name("engine.addons.ui.PxUITooltipHitArea").parent<PxSprite>();
}

PxUITooltipEntry::PxUITooltipEntry(PxSpritePtr button, PxUITooltipInfoPtr info, PxObjectPtr object)
    : obj(std::move(object)), btn(std::move(button)), data(std::move(info)) {
    if (data) {
        // Written into the caller's record. A negative delay means the entry has no wait of its
        // own and the manager's delay alone decides.
        if (!data->delay) data->delay = -1;
        if (!data->moving) data->moving = false;
    }
}

void PxUITooltipEntry::destroy() {
    count = 0;
    obj = nullptr;
    btn = nullptr;
    // This empties the record itself, not just the entry's pointer to it, so a record shared with
    // another entry loses its anchor and style there too.
    if (data) {
        data->anchor = nullptr;
        data->style = nullptr;
    }
    data = nullptr;
}

PxUITooltipManager::PxUITooltipManager(std::weak_ptr<PxState> st, std::weak_ptr<PxSubState> sub)
    : state(std::move(st)) {
    // The substate is kept only when there is no live state, so the manager has a single owner.
    if (!state.lock()) subState = std::move(sub);
    tooltip = std::make_shared<PxUITooltip>(100, 50);
    defaultAnchor = tooltip->anchor ? tooltip->anchor->clone() : nullptr;
    // A copy, so the default does not share the style record held by the bubble.
    defaultStyle = PxUITooltip::cloneStyle(tooltip->style);
}

// The owner is held weakly, so this may return null once it is gone; callers check before adding
// or removing.
std::shared_ptr<PxState> PxUITooltipManager::holder() const {
    if (auto s = state.lock()) return s;
    return subState.lock();
}

bool PxUITooltipManager::isButton(const PxObjectPtr& object) {
    return dynamic_cast<IPxUIButton*>(object.get()) != nullptr;
}

void PxUITooltipManager::init() {
    // Set even if no UI or definition is found; the defaults copied in the constructor then stay
    // in force.
    initialized = true;
    std::shared_ptr<PxState> owner = holder();
    std::shared_ptr<PxUI> ui;
    if (auto s = std::dynamic_pointer_cast<PxUIState>(owner)) ui = s->_ui;
    else if (auto sub = std::dynamic_pointer_cast<PxUISubState>(owner)) ui = sub->_ui;
    if (!ui) return;
    rt::Xml def = ui->getDefinition("default:tooltip");
    if (!def) return;
    ui->guarded(def, "default tooltip", [&] {
        PxUITooltipInfoPtr info = ui->_loadTooltipData(def);
        // The default keeps its unset fields, while the bubble gets a copy with the gaps filled.
        // Records take the default when first shown, so a later init() does not restyle those
        // already shown.
        defaultStyle = PxUITooltip::cloneStyle(info->style);
        tooltip->set_style(PxUITooltip::styleFix(PxUITooltip::cloneStyle(info->style), nullptr));
    });
}

void PxUITooltipManager::add(const PxObjectPtr& object, const PxUITooltipInfoPtr& data) {
    if (!object || destroyed) return;
    if (isButton(object)) {
        auto button = std::dynamic_pointer_cast<PxSprite>(object);
        // Adding a known thing again swaps its record and restarts the hover count instead of
        // making a second entry, so the entry's index, enabled and sticky flags are kept.
        if (int32_t at = findBtn(button); at >= 0) {
            list[size_t(at)]->data = data;
            list[size_t(at)]->count = 0;
            return;
        }
        list.push_back(std::make_shared<PxUITooltipEntry>(button, data, nullptr));
        return;
    }
    auto lay = [&](PxSprite& hit) {
        hit.set_x(object->x);
        hit.set_y(object->y);
        if (auto* r = dynamic_cast<IResizable*>(&hit)) r->resize(object->get_width(), object->get_height());
        // update() later follows position, size and visibility, but not the scroll factor; a
        // change to that needs another add().
        hit.scrollFactor->set(object->scrollFactor->x, object->scrollFactor->y);
    };
    if (int32_t at = findObj(object); at >= 0) {
        auto& entry = list[size_t(at)];
        entry->data = data;
        entry->count = 0;
        if (entry->btn) lay(*entry->btn);
        return;
    }
    auto hit = std::make_shared<PxUITooltipHitArea>();
    lay(*hit);
    // The area tests the mouse only in its own update(), so it has to belong to the owner to
    // notice hovering.
    if (auto owner = holder()) owner->add(hit);
    list.push_back(std::make_shared<PxUITooltipEntry>(hit, data, object));
}

void PxUITooltipManager::remove(const PxObjectPtr& object) {
    const int32_t at = isButton(object) ? findBtn(std::dynamic_pointer_cast<PxSprite>(object)) : findObj(object);
    if (at < 0) return;
    // Hidden before the erase, while the index still names this entry. hide() sets current to -1,
    // so the shift below then does nothing.
    if (at == current) hide(at);
    list[size_t(at)]->destroy();
    list.erase(list.begin() + at);
    // The showing entry moved down one place with the removal.
    if (current > at) --current;
}

void PxUITooltipManager::clear() {
    // The bubble belongs to an entry about to go: hide it first.
    hideCurrent();
    while (!list.empty()) {
        list.back()->destroy();
        list.pop_back();
    }
}

bool PxUITooltipManager::enableTooltipFor(const PxObjectPtr& object, bool enabled) {
    const int32_t at = findThing(object);
    if (at < 0) return false;
    // Disabling takes effect in the next update(), which closes the bubble if it is this entry's
    // and clears the count.
    list[size_t(at)]->enabled = enabled;
    return true;
}

void PxUITooltipManager::stickyTooltipFor(const PxObjectPtr& object, bool sticky) {
    // A sticky entry skips the mouse-out check in update(), so leaving it neither clears its count
    // nor closes its bubble.
    if (int32_t at = findThing(object); at >= 0) list[size_t(at)]->sticky = sticky;
}

void PxUITooltipManager::showTooltipFor(const PxObjectPtr& object, bool showIt) {
    const int32_t at = findThing(object);
    if (at < 0) return;
    if (showIt) {
        // Forces show() through its full path; with current equal to the index it would only shift
        // the open bubble. The mouse-out check in update() still applies afterwards, so a bubble
        // that must last without the mouse also needs to be sticky.
        current = -1;
        show(at);
    } else {
        hide(at);
    }
}

int32_t PxUITooltipManager::findObj(const PxObjectPtr& object) const {
    // Entries for buttons have a null obj, so a null argument would match the first of them.
    if (!object) return -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->obj == object) return int32_t(i);
    return -1;
}

int32_t PxUITooltipManager::findBtn(const PxSpritePtr& button) const {
    if (!button) return -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->btn == button) return int32_t(i);
    return -1;
}

int32_t PxUITooltipManager::findThing(const PxObjectPtr& object) const {
    if (!object) return -1;
    // A button's entry holds it in btn and leaves obj null, so buttons need the second comparison.
    const bool button = isButton(object);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->obj == object || (button && list[i]->btn.get() == object.get())) return int32_t(i);
    return -1;
}

bool PxUITooltipManager::doesCurrentTooltipBelongTo(const PxObjectPtr& thing, bool recursive) const {
    if (!thing) return false;
    if (auto* group = dynamic_cast<PxUIGroup*>(thing.get())) {
        // A group with its own entry is judged by that entry alone. Its members are searched,
        // nested groups included, only when it has none and recursive is set.
        if (int32_t at = findObj(thing); at >= 0) return at == current;
        if (!recursive) return false;
        bool found = false;
        group->forEach([&](const PxSpritePtr& m) { found = found || doesCurrentTooltipBelongTo(m, true); });
        return found;
    }
    if (isButton(thing)) {
        const int32_t at = findBtn(std::dynamic_pointer_cast<PxSprite>(thing));
        return at >= 0 && at == current;
    }
    const int32_t at = findObj(thing);
    return at >= 0 && at == current;
}

void PxUITooltipManager::hideCurrent() {
    if (current >= 0) hide(current);
}

void PxUITooltipManager::update(double elapsed) {
    if (destroyed) return;
    const size_t n = list.size();
    // The size is checked again on each pass and the entry is held by its own pointer, so a list
    // that shrinks during a show or hide does not break the loop.
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        std::shared_ptr<PxUITooltipEntry> entry = list[i];
        const int32_t index = int32_t(i);
        if (!entry->enabled) {
            if (index == current) hide(index);
            entry->count = 0;
            continue;
        }
        PxSprite* btn = entry->btn.get();
        if (!btn) continue;
        if (entry->obj) {
            btn->set_x(entry->obj->x);
            btn->set_y(entry->obj->y);
            if (auto* r = dynamic_cast<IResizable*>(btn))
                if (r->get_width() != entry->obj->get_width() || r->get_height() != entry->obj->get_height())
                    r->resize(entry->obj->get_width(), entry->obj->get_height());
            // Hiding the thing hides its area, which the check below treats as the mouse having
            // left, closing the bubble unless the entry is sticky.
            btn->set_visible(entry->obj->visible);
        }
        auto* b = dynamic_cast<IPxUIButton*>(btn);
        bool gone = false;
        if (!entry->sticky && b) {
            gone = !btn->visible || b->get_justMousedOut() || b->get_mouseIsOut();
            if (gone) {
                entry->count = 0;
                // Does nothing unless this entry is the one showing.
                hide(index);
            }
        }
        if (!gone && b && b->get_mouseIsOver()) entry->count += elapsed;
        const double own = entry->data && entry->data->delay ? *entry->data->delay : -1;
        // The shorter wait wins: with a manager delay of 0.5, an own delay of 0.2 shows after 0.2,
        // while one of 2 still shows after 0.5. The comparison is strict, so a count just reset to
        // 0 is not due even with a delay of 0.
        const bool due = entry->count > delay || (own >= 0 && entry->count > own);
        if (!due) continue;
        if (index != current)
            show(index);
        else if (entry->data && entry->data->moving.value_or(false))
            show(index);
    }
}

void PxUITooltipManager::show(int32_t index) {
    if (index < 0 || index >= int32_t(list.size()) || !tooltip) return;
    auto& entry = list[size_t(index)];
    if (!entry->btn || !entry->btn->visible || (entry->obj && !entry->obj->visible)) return;
    // Already showing, so the bubble only moves by as much as its button has since the last call.
    // If the button went from 100 to 110, a bubble at 130 goes to 140.
    if (index == current) {
        tooltip->set_x(tooltip->x + entry->btn->x - lastX);
        tooltip->set_y(tooltip->y + entry->btn->y - lastY);
        lastX = entry->btn->x;
        lastY = entry->btn->y;
        return;
    }
    current = index;
    PxUITooltipInfoPtr info = entry->data ? entry->data : std::make_shared<PxUITooltipInfo>();
    // Gaps in the style are filled once per record, from the default style current at its first
    // showing.
    if (!info->init) {
        info->style = PxUITooltip::styleFix(info->style, defaultStyle);
        info->init = true;
    }
    bool autoV = true, autoH = true;
    if (info->style) {
        tooltip->set_style(info->style);
        autoV = info->style->autoSizeVertical.value_or(true);
        autoH = info->style->autoSizeHorizontal.value_or(true);
    }
    if (info->anchor)
        tooltip->set_anchor(info->anchor);
    else if (defaultAnchor)
        tooltip->set_anchor(defaultAnchor);
    // hide() takes the bubble out of the owner, so a full show has to put it back.
    if (auto owner = holder()) owner->add(tooltip);
    tooltip->show(entry->btn, info->title, info->body, autoV, autoH, true);
    // Runs after tooltip->show(), which places the bubble against the button; the fixed place has
    // to override that.
    if (fixedPosition && fixedPosition->anchor && fixedPosition->object)
        fixedPosition->anchor->anchorThing(*tooltip, *fixedPosition->object);
    // Tested only now, since it needs the bubble's final position and size. A flip changes just
    // the anchor, so the bubble must then be placed again by the same route as before.
    if (autoFlipAnchor && checkAutoFlip(*tooltip, fixedPosition ? fixedPosition->anchor : nullptr)) {
        if (fixedPosition && fixedPosition->anchor && fixedPosition->object)
            fixedPosition->anchor->anchorThing(*tooltip, *fixedPosition->object);
        else
            tooltip->show(entry->btn, info->title, info->body, autoV, autoH, showTooltipArrow);
    }
    lastX = entry->btn->x;
    lastY = entry->btn->y;
}

bool PxUITooltipManager::checkAutoFlip(PxUITooltip& bubble, const AnchorPtr& anchor) {
    // On a screen 800 wide, a bubble at x 750 that is 100 wide reaches 850 and flips horizontally.
    // Each axis is judged alone, so a corner can flip both.
    const bool flipX = bubble.x < 0 || bubble.x + bubble.get_width() > PxG::width;
    const bool flipY = bubble.y < 0 || bubble.y + bubble.get_height() > PxG::height;
    if (!flipX && !flipY) return false;
    // A given anchor is flipped in place of the bubble's own, which then stays untouched.
    AnchorPtr a = anchor ? anchor : bubble.anchor;
    if (!a) return false;
    a->getFlipped(flipX, flipY, a);
    if (!anchor) bubble.set_anchor(a);
    return true;
}

void PxUITooltipManager::hide(int32_t index) {
    // Only the showing entry can be hidden, so callers may pass any index, and hiding twice is
    // harmless.
    if (index != current || index < 0) return;
    if (tooltip) {
        tooltip->hide();
        if (auto owner = holder()) owner->remove(tooltip, true);
    }
    current = -1;
}

void PxUITooltipManager::set_fixedPosition(std::optional<PxUITooltipFixedPosition> value) {
    fixedPosition = std::move(value);
    if (tooltip && tooltip->visible && current >= 0) show(current);
}

bool PxUITooltipManager::set_showTooltipArrow(bool value) {
    showTooltipArrow = value;
    if (tooltip && tooltip->visible) {
        if (tooltip->_arrowBkg) tooltip->_arrowBkg->set_visible(value);
        if (tooltip->_arrow) tooltip->_arrow->set_visible(value);
    }
    return value;
}

void PxUITooltipManager::set_cameras(const PxCameraList& value) {
    cameras = value;
    if (tooltip) tooltip->set_cameras(value);
}

void PxUITooltipManager::destroy() {
    if (destroyed) return;
    // Set first, so add() and update() do nothing from here on. The bubble is hidden while the
    // tooltip and owner are still held, because hide() needs both to take it out of the state.
    destroyed = true;
    hideCurrent();
    for (auto& entry : list) entry->destroy();
    list.clear();
    tooltip = nullptr;
    state.reset();
    subState.reset();
    defaultAnchor = nullptr;
    defaultStyle = nullptr;
}

RT_REGISTER_CLASS(PxUITooltipManager)

void PxUITooltipManager::describe(rt::ClassBuilder<PxUITooltipManager>& c) {
    // The strings are the names under which reflection finds these members, so they must stay the
    // same if a C++ member is renamed.
    c.name("engine.addons.ui.PxUITooltipManager").parent<rt::Object>();
    c.field("initialized", &PxUITooltipManager::initialized);
    c.field("destroyed", &PxUITooltipManager::destroyed);
    c.field("autoFlipAnchor", &PxUITooltipManager::autoFlipAnchor);
    c.field("delay", &PxUITooltipManager::delay);
    c.field("current", &PxUITooltipManager::current);
    c.method("init", &PxUITooltipManager::init);
    c.method("update", &PxUITooltipManager::update);
    c.method("hideCurrent", &PxUITooltipManager::hideCurrent);
    c.method("isVisible", &PxUITooltipManager::isVisible);
    c.method("destroy", &PxUITooltipManager::destroy);
}
