/*
 * Builds a row of tabs over a background and shows the page whose name equals the selected tab's.
 * make constructs the menu and then calls build, which adds the members and wires each tab's click
 * to _onTabEvent. A click runs showTabId, which toggles tabs, switches pages and restacks the
 * drawing order, and only then is the event broadcast. Indices refer to _tabs, which
 * distributeTabs keeps sorted by name. Handlers run along the way may destroy the menu, so
 * _destroyed is tested again after them.
 */
#include "engine/addons/ui/PxUITabMenu.h"

#include "engine/addons/ui/PxUI.h"
#include "engine/addons/ui/PxUI9SliceSprite.h"
#include "engine/addons/ui/PxUIAssets.h"
#include "engine/addons/ui/PxUIButton.h"
#include "engine/addons/ui/PxUIDefaultImages.h"

#include <algorithm>
#include <cmath>

RT_REGISTER_CLASS(PxUITabMenu)

namespace pxui_tab_menu {

// Keeps a missing field apart from an empty one: makeTab leaves such a tab without a name, while a
// missing label becomes an empty text.
std::optional<std::string> textField(const rt::Dynamic& info, const char* field) {
    const rt::Dynamic v = info.field(field);
    if (v.isNull()) return std::nullopt;
    return v.toString();
}

}  // namespace pxui_tab_menu

using namespace pxui_tab_menu;

// Ready-made tabs win: tabInfo is dropped when tabs is given. Moving out of *tabs leaves the
// optional itself engaged, so testing it again for _tabInfo still works.
PxUITabMenu::PxUITabMenu(PxSpritePtr back, std::optional<Tabs> tabs, rt::Array tabInfo, PxPointPtr tabOffset,
                         bool stretch, std::optional<double> spacing, std::optional<std::vector<std::string>> stacking)
    : PxUIGroup(), _back(std::move(back)), _tabs(tabs ? std::move(*tabs) : Tabs{}), _stretch_tabs(stretch),
      _tab_spacing(spacing), _tab_stacking(stacking ? std::move(*stacking)
                                                    : std::vector<std::string>{STACK_FRONT, STACK_BACK}),
      _tab_offset(std::move(tabOffset)), _tabInfo(tabs ? nullptr : std::move(tabInfo)) {}

// build needs shared_from_this, which isn't available during construction, so a menu made by the
// constructor alone has neither members nor click handlers.
std::shared_ptr<PxUITabMenu> PxUITabMenu::make(PxSpritePtr back, std::optional<Tabs> tabs, rt::Array tabInfo,
                                               PxPointPtr tabOffset, bool stretch, std::optional<double> spacing,
                                               std::optional<std::vector<std::string>> stacking) {
    auto m = std::make_shared<PxUITabMenu>(std::move(back), std::move(tabs), std::move(tabInfo), std::move(tabOffset),
                                           stretch, spacing, std::move(stacking));
    m->build();
    return m;
}

PxUITabMenu::TabPtr PxUITabMenu::makeTab(const rt::Dynamic& info) const {
    auto tab = PxUIButton::make(0, 0, textField(info, "label").value_or(""));
    for (auto* c : {&tab->up_color, &tab->over_color, &tab->down_color, &tab->up_toggle_color,
                    &tab->over_toggle_color, &tab->down_toggle_color})
        *c = 0xFFFFFF;
    if (tab->label) {
        tab->label->set_color(0xFFFFFF);
        tab->label->set_borderStyle(PxTextBorderStyle::OUTLINE);
        tab->label->set_borderColor(0);
        tab->label->set_borderSize(1);
        tab->label->set_borderQuality(1);
    }
    tab->name = textField(info, "name");
    const std::vector<int32_t> cut{6, 6, 11, 11};
    // The same cut is repeated six times, one for each of the six images below.
    PxUITypedButtonBase::SliceList slices = std::vector<std::optional<std::vector<int32_t>>>(6, cut);
    tab->loadGraphicSlice9(std::vector<std::string>{PxUIAssets::IMG_TAB_BACK, PxUIAssets::IMG_TAB_BACK,
                                                    PxUIAssets::IMG_TAB_BACK, PxUIAssets::IMG_TAB, PxUIAssets::IMG_TAB,
                                                    PxUIAssets::IMG_TAB},
                           0, 0, slices, PxUI9SliceSprite::TILE_NONE, -1, true);
    return tab;
}

void PxUITabMenu::build() {
    // A second run would add the background and the tabs again.
    if (_built) return;
    _built = true;
    if (!_back) {
        // The result is unused; the call is made for its effect before the image is named in the
        // next statement.
        PxUIDefaultImages::get(PxUIAssets::IMG_CHROME_FLAT);
        _back = std::make_shared<PxUI9SliceSprite>(0, 0, PxGraphicAsset(std::string(PxUIAssets::IMG_CHROME_FLAT)),
                                                   platform::Rectangle{0, 0, 200, 200});
    }
    // The background goes in before the tabs, so they start out drawn over it.
    add(_back);
    if (_tabInfo) {
        for (const rt::Dynamic& info : *_tabInfo) _tabs.push_back(makeTab(info));
        _tabInfo = nullptr;
    }
    // A missing tab is left out rather than kept as a hole every operation must step around.
    std::erase(_tabs, nullptr);
    // The menu owns the tabs and the tabs own these callbacks, so a strong pointer would keep the
    // menu alive for ever.
    std::weak_ptr<PxUITabMenu> self = std::static_pointer_cast<PxUITabMenu>(shared_from_this());
    for (const TabPtr& tab : _tabs) {
        add(tab);
        // The name as it is now: renaming the tab later does not change what it selects.
        const std::optional<std::string> name = tab->name;
        tab->onUp->callback = [self, name] {
            if (const auto m = self.lock()) m->_onTabEvent(name);
        };
    }
    distributeTabs();
}

void PxUITabMenu::distributeTabs(double width) {
    if (_destroyed) return;
    // -1 stands for the width the background has now.
    if (width == -1) width = _back->get_width();
    const size_t count = _tabs.size();
    double tabWidth = 0, leftover = 0;
    if (_stretch_tabs && count > 0) {
        // For a width of 200 and 3 tabs, tabWidth is 66.67 and leftover is 200 - 66 * 3 = 2. The
        // first two tabs advance the offset by 67 and the last by 66, so they start at 0, 67 and
        // 134 and the row ends at 200.
        tabWidth = width / static_cast<double>(count);
        leftover = std::max(0.0, width - std::trunc(tabWidth) * static_cast<double>(count));
    }
    // Names compare as text, so "tab_10" comes before "tab_2". Tabs without a name sort as empty
    // ones, and equal names keep their order. An index passed to this class means a place in this
    // sorted row, not the order in which tabs were given.
    std::stable_sort(_tabs.begin(), _tabs.end(), [](const TabPtr& a, const TabPtr& b) {
        return a->name.value_or("") < b->name.value_or("");
    });
    double offset = 0, firstHeight = 0;
    for (size_t i = 0; i < count; ++i) {
        const TabPtr& tab = _tabs[i];
        double tx = x + offset, ty = y;
        if (_tab_offset) {
            tx += _tab_offset->x;
            ty += _tab_offset->y;
        }
        tab->set_x(tx);
        tab->set_y(ty);
        if (_stretch_tabs) {
            double h = tab->get_height();
            if (i > 0) {
                tab->resize_ratio = -1;
                // Later tabs take the height the first one ended up with, so the row is even.
                h = firstHeight;
            }
            if (leftover > 0) {
                tab->resize(tabWidth + 1, h);
                leftover -= 1;
                offset += std::trunc(tabWidth) + 1;
            } else {
                tab->resize(tabWidth, h);
                offset += std::trunc(tabWidth);
            }
        } else {
            offset += tab->get_width() + _tab_spacing.value_or(0);
        }
        if (i == 0) firstHeight = tab->get_height();
    }
    if (const TabPtr first = getFirstTab()) {
        // The background starts 2 pixels above the tabs' lower edge. The tab offset is taken out
        // again because it moves only the tabs: with the menu at y 100, an offset of 5 and tabs 20
        // high, the first tab is at 105 and the background at 105 + 20 - 2 - 5 = 118.
        double by = first->y + first->get_height() - 2;
        if (_tab_offset) by -= _tab_offset->y;
        _back->set_y(by);
    }
    calcBounds();
}

void PxUITabMenu::resize(double width, double height) {
    if (_destroyed) return;
    if (auto* r = dynamic_cast<IResizable*>(_back.get())) {
        // The tabs are laid out first because the background's height depends on the first tab: a
        // height of 300 with tabs 20 high leaves 280.
        distributeTabs(width);
        const TabPtr first = getFirstTab();
        r->resize(width, first ? height - first->get_height() : height);
    } else {
        // A background that can't be resized keeps its size; the tabs are spread over its present
        // width and both arguments are ignored.
        distributeTabs();
    }
}

double PxUITabMenu::get_width() const { return _back ? _back->get_width() : 0; }

double PxUITabMenu::get_height() const {
    if (!_back) return 0;
    // Measured from the top of the first tab to the bottom of the background, so the strip where
    // they overlap counts once.
    if (const TabPtr first = getFirstTab()) return _back->y + _back->get_height() - first->y;
    return _back->get_height();
}

// Selection starts from nothing, so a name that matches no tab leaves the index at -1 and the id
// empty. A null name matches tabs without a name. If several tabs share the name, each is toggled
// and the last one sets the index.
void PxUITabMenu::showTabId(const std::optional<std::string>& name) {
    if (_destroyed) return;
    _selected_tab = -1;
    _selected_tab_id = "";
    // A forced state handler may reach a screen that rebuilds this menu; walk a copy.
    const Tabs tabs = _tabs;
    for (size_t i = 0; i < tabs.size(); ++i) {
        const TabPtr& tab = tabs[i];
        tab->set_toggled(false);
        tab->forceStateHandler(PxUITypedButtonBase::OUT_EVENT);
        // The state handler just run may have destroyed the menu; the local copy keeps the tabs
        // alive, but the members must not be touched any more.
        if (_destroyed) return;
        if (tab->name == name) {
            tab->set_toggled(true);
            _selected_tab_id = name.value_or("");
            _selected_tab = static_cast<int32_t>(i);
        }
    }
    _showOnlyGroup(name);
    stackTabs();
}

void PxUITabMenu::showTabInt(int32_t index) {
    // An index out of range asks for the empty name, which clears the selection unless a tab bears
    // that name.
    if (index >= 0 && static_cast<size_t>(index) < _tabs.size()) showTabId(_tabs[index]->name);
    else showTabId(std::string());
}

int32_t PxUITabMenu::set_selected_tab(int32_t index) {
    showTabInt(index);
    // Returns the selection that resulted, which is -1 for a bad index, rather than the argument.
    return _selected_tab;
}

std::string PxUITabMenu::set_selected_tab_id(const std::string& name) {
    showTabId(name);
    return _selected_tab_id;
}

void PxUITabMenu::_showOnlyGroup(const std::optional<std::string>& name) {
    for (const PxUIGroupPtr& page : _tab_groups) {
        // The names are optional on both sides: a page without a name matches only a null request,
        // not an empty string.
        const bool match = page->name == name;
        page->set_active(match);
        page->set_visible(match);
    }
}

void PxUITabMenu::stackTabs() {
    if (_destroyed || !_back || !group) return;
    // Only the drawing order changes. The menu's own remove and add would fade every member by
    // the menu's alpha once more on each selection (a panel at 0.8 drew at 0.8 cubed once its
    // first page was in, and fainter with every tab click), so the inner list is re-ordered.
    const auto moveToEnd = [this](const PxSpritePtr& member) {
        if (!hasThis(member)) {
            // One taken out from outside joins again where it stands, faded as a new member is.
            const double mx = member->x, my = member->y;
            add(member);
            member->set_x(mx);
            member->set_y(my);
            return;
        }
        // The true closes the gap, so the add that follows puts the member at the end.
        group->remove(member, true);
        group->add(member);
    };
    Tabs front;
    for (const TabPtr& tab : _tabs)
        if (tab->toggled) front.push_back(tab);
    // Each move goes to the end, so the last moved is drawn on top. With a, b and a page, and b
    // selected, the order becomes a, background, b, page: tabs not selected are left alone and so
    // end up beneath the background.
    moveToEnd(_back);
    for (const TabPtr& tab : front) moveToEnd(tab);
    for (const PxUIGroupPtr& page : _tab_groups) moveToEnd(page);
}

void PxUITabMenu::addGroup(const PxUIGroupPtr& page) {
    if (!page || page.get() == this || _destroyed) return;
    if (!hasThis(page)) {
        // Adding shifts a new member by the menu's own position, so the page is placed relative to
        // it. With the menu at 100 and the background at 118, 18 becomes 118 again.
        page->set_y(_back->y - y);
        add(page);
        _tab_groups.push_back(page);
    }
    _showOnlyGroup(std::string());
    // The first page brings up the first tab; without tabs the empty name is shown instead.
    if (_tab_groups.size() == 1) {
        const TabPtr first = getFirstTab();
        showTabId(first ? first->name : std::optional<std::string>(std::string()));
    }
    // The hiding above also covered the page in view, so the current tab is shown again. This
    // reveals the new page too if it belongs to that tab.
    if (_selected_tab != -1) showTabInt(_selected_tab);
}

// The name is tried first, and the index is used when the name is null or not found. Among equal
// names the first in sorted order is returned.
PxUITabMenu::TabPtr PxUITabMenu::getTab(const std::optional<std::string>& name, int32_t index) const {
    if (name)
        for (const TabPtr& tab : _tabs)
            if (tab->name == name) return tab;
    if (index >= 0 && static_cast<size_t>(index) < _tabs.size()) return _tabs[index];
    return nullptr;
}

PxUIGroupPtr PxUITabMenu::getTabGroup(const std::optional<std::string>& name, int32_t index) const {
    if (name)
        for (const PxUIGroupPtr& page : _tab_groups)
            if (page->name == name) return page;
    if (index >= 0 && static_cast<size_t>(index) < _tab_groups.size()) return _tab_groups[index];
    return nullptr;
}

// Does nothing if the current background is no longer among the members, since there would be no
// place to put the new one.
void PxUITabMenu::replaceBack(const PxSpritePtr& newBack) {
    if (!newBack || !_back || _destroyed || !_sprites) return;
    auto it = std::find_if(_sprites->begin(), _sprites->end(), [&](const PxBasicPtr& m) { return m.get() == _back.get(); });
    if (it == _sprites->end()) return;
    if (auto* r = dynamic_cast<IResizable*>(newBack.get())) r->resize(_back->get_width(), _back->get_height());
    // Taken before the removal, so the new background gets the old one's place in the drawing
    // order.
    const int32_t index = static_cast<int32_t>(it - _sprites->begin());
    const double bx = _back->x, by = _back->y;
    const PxSpritePtr old = _back;
    remove(old, true);
    insert(index, newBack);
    // Set after the insert, since joining the group shifts the sprite by the menu's position.
    newBack->set_x(bx);
    newBack->set_y(by);
    // The local pointer keeps the old background alive until it is out of the list and can be
    // destroyed.
    old->destroy();
    _back = newBack;
}

bool PxUITabMenu::set_skipButtonUpdate(bool value) {
    skipButtonUpdate = value;
    for (const TabPtr& tab : _tabs) tab->set_skipButtonUpdate(value);
    // Pages aren't passed the value themselves; it goes to those of their direct members that are
    // clickable. Pages added later are not covered by this call.
    for (const PxUIGroupPtr& page : _tab_groups)
        page->forEach([value](const PxSpritePtr& m) {
            if (auto* c = dynamic_cast<IPxUIClickable*>(m.get())) c->set_skipButtonUpdate(value);
        });
    return value;
}

void PxUITabMenu::_onTabEvent(const std::optional<std::string>& name) {
    if (_destroyed) return;
    // The screen that gets the event may destroy this menu; hold it until the handler ends.
    const auto keep = shared_from_this();
    // Selecting comes before the broadcast, so whoever receives the event already finds the new
    // tab selected.
    showTabId(name);
    if (_destroyed || !broadcastToPxUI) return;
    const TabPtr tab = getTab(name);
    PxUI::event(CLICK_EVENT, rt::Dynamic(std::static_pointer_cast<rt::Object>(keep)),
                name ? rt::Dynamic(*name) : rt::Dynamic(), tab ? tab->params : nullptr);
}

void PxUITabMenu::destroy() {
    if (_destroyed) return;
    // Set before the members go, so that a call reaching the menu during the teardown returns
    // early.
    _destroyed = true;
    // The background, tabs and pages are members: the group destroys each once.
    PxUIGroup::destroy();
    // These lists hold references of their own, so they are released only after the group has
    // destroyed the members.
    _tab_groups.clear();
    _tabs.clear();
    _back = nullptr;
    _tab_offset = nullptr;
}

void PxUITabMenu::describe(rt::ClassBuilder<PxUITabMenu>& c) {
    c.name("engine.addons.ui.PxUITabMenu").parent<PxUIGroup>();
    c.constant("CLICK_EVENT", std::string(CLICK_EVENT));
    c.constant("STACK_FRONT", std::string(STACK_FRONT));
    c.constant("STACK_BACK", std::string(STACK_BACK));
    c.factory({"back", "tabs", "tab_names_and_labels"}, [](std::span<const rt::Dynamic> a) {
        PxSpritePtr back;
        // An argument that is absent or of the wrong kind leaves a null here, and build then makes
        // the default background or no tabs.
        if (!a.empty() && a[0].isObject()) back = a[0].asObject<PxSprite>();
        rt::Array info;
        if (a.size() > 2 && a[2].isArray()) info = a[2].asArray();
        return PxUITabMenu::make(back, std::nullopt, info);
    });
    c.property("selected_tab", &PxUITabMenu::get_selected_tab, &PxUITabMenu::set_selected_tab);
    c.property("selected_tab_id", &PxUITabMenu::get_selected_tab_id, &PxUITabMenu::set_selected_tab_id);
    c.property("numTabs", &PxUITabMenu::get_numTabs);
    c.property("skipButtonUpdate", &PxUITabMenu::get_skipButtonUpdate, &PxUITabMenu::set_skipButtonUpdate);
    c.method("addGroup", &PxUITabMenu::addGroup);
    c.method("resize", &PxUITabMenu::resize);
    // The default of -1 lets a call without arguments use the background's width.
    c.method("distributeTabs", &PxUITabMenu::distributeTabs, {-1.0});
    c.method("showTabInt", &PxUITabMenu::showTabInt);
    c.method("stackTabs", &PxUITabMenu::stackTabs);
    c.method("getBack", &PxUITabMenu::getBack);
    c.method("replaceBack", &PxUITabMenu::replaceBack);
    c.method("destroy", &PxUITabMenu::destroy);
}
