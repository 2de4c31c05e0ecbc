/*
 * Shows one named page at a time below a row of tab buttons, with the selection kept as a name
 * instead of an index. make() creates the panel and then builds its back and buttons; addGroup()
 * collects pages, and the first of them sets the selection. set_selected_tab_id() switches the
 * pages and has layoutTabs() redraw the row, which resize() also uses after fitting the back.
 */
#include "source/editors/EditorTabPanel.h"

#include "engine/PxSprite.h"
#include "engine/addons/ui/PxUI.h"
#include "engine/ui/PxButton.h"

#include <algorithm>

RT_REGISTER_CLASS(EditorTabPanel)

EditorTabPanel::EditorTabPanel(const std::vector<std::string>& tabNames) : names(tabNames) {}

// Two steps, because build() calls shared_from_this(), which needs a shared_ptr to own the panel
// already. A panel made by the constructor alone has no back, so resize() must not be called on
// it.
std::shared_ptr<EditorTabPanel> EditorTabPanel::make(const std::vector<std::string>& tabNames) {
    auto panel = std::make_shared<EditorTabPanel>(tabNames);
    panel->build();
    return panel;
}

void EditorTabPanel::build() {
    back = std::make_shared<PxSprite>(0, TAB_HEIGHT);
    back->makeGraphic(1, 1, static_cast<int32_t>(0xFF333333u));
    add(back);
    for (const std::string& name : names) {
        // The panel owns its buttons, so a strong pointer in their handlers would form a cycle and
        // neither would be freed. The weak one also makes a click after the panel is gone do
        // nothing.
        std::weak_ptr<EditorTabPanel> self = std::static_pointer_cast<EditorTabPanel>(shared_from_this());
        auto tab = PxButton::make(0, 0, name, [self, name] {
            if (auto panel = self.lock()) panel->set_selected_tab_id(name);
        });
        tabs.push_back(tab);
        add(tab);
    }
    // A starting size, so the panel is laid out before its owner chooses one.
    resize(250, 200);
}

void EditorTabPanel::resize(double width, double height) {
    panelWidth = width;
    panelHeight = height;
    // The back is a 1x1 graphic scaled to size; its place is the group's own corner.
    back->scale->set(width, std::max(1.0, height - TAB_HEIGHT));
    back->updateHitbox();
    back->set_x(x);
    back->set_y(y + TAB_HEIGHT);
    layoutTabs();
}

void EditorTabPanel::layoutTabs() {
    // Keeps the division below from running with no tabs.
    if (tabs.empty()) return;
    const double tabWidth = panelWidth / static_cast<double>(tabs.size());
    for (size_t i = 0; i < tabs.size(); ++i) {
        const auto& tab = tabs[i];
        // A panel 10 wide with 20 tabs gives 0.5 each, which the cast cuts to 0; the floor of 1
        // keeps the size positive.
        tab->setGraphicSize(std::max(1, static_cast<int32_t>(tabWidth)), static_cast<int32_t>(TAB_HEIGHT));
        tab->updateHitbox();
        tab->set_x(x + tabWidth * static_cast<double>(i));
        tab->set_y(y);
        // build() makes one button per name in order, so names and tabs share an index.
        const bool on = names[i] == selected;
        tab->set_alpha(on ? 1.0 : 0.6);
    }
}

void EditorTabPanel::addGroup(const std::shared_ptr<PxUI>& page) {
    if (!page) return;
    // Adding places the page relative to the panel; it starts below the tab row.
    page->set_y(page->y + TAB_HEIGHT);
    // Stored before the selection below, which goes through pages and must find this one to show
    // it.
    pages.push_back(page);
    add(page);
    // A page without a name counts as one named "".
    const std::string name = page->get_name().value_or("");
    if (pages.size() == 1) set_selected_tab_id(name);
    else page->set_visible(name == selected);
}

// A name that is no tab leaves the selection alone, and the return value is then still the old
// name. Pages sharing the chosen name are shown together.
std::string EditorTabPanel::set_selected_tab_id(const std::string& name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) return selected;
    selected = name;
    for (const auto& p : pages) {
        const bool shown = p->get_name().value_or("") == name;
        p->set_visible(shown);
        // A page is made active and inactive along with its visibility, so a hidden one does not
        // stay active.
        p->set_active(shown);
    }
    // The dimming of the tabs depends on the selection, so the row is laid out again after it
    // changes.
    layoutTabs();
    return selected;
}

// The earliest added page wins when names repeat; null when no page has the name, even if a tab
// does.
std::shared_ptr<PxUI> EditorTabPanel::page(const std::string& name) const {
    for (const auto& p : pages)
        if (p->get_name().value_or("") == name) return p;
    return nullptr;
}

void EditorTabPanel::describe(rt::ClassBuilder<EditorTabPanel>& c) {
    c.name("editors.EditorTabPanel").parent<PxUIGroup>();
    c.method("resize", &EditorTabPanel::resize);
    c.method("addGroup", &EditorTabPanel::addGroup);
    c.property("selected_tab_id", &EditorTabPanel::get_selected_tab_id, &EditorTabPanel::set_selected_tab_id);
}
