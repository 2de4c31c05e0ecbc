/*
 * Shows one page at a time under a row of buttons, with tabs, buttons and page slots kept in step
 * by a shared index. A click or a caller goes through set_selected_tab(), which shows the chosen
 * page, hides the others and recolours the buttons. layout() sizes and places the body and buttons
 * from the stored width and height, then applies the selection again; the constructor and resize()
 * both end in it.
 */
#include "source/editors/EditorTabBox.h"

#include "engine/addons/ui/PxUI.h"
#include "engine/ui/PxButton.h"

#include <algorithm>

RT_REGISTER_CLASS(EditorTabBox)

EditorTabBox::EditorTabBox(std::vector<Tab> tabs) : tabs_(std::move(tabs)) {
    body_ = std::make_shared<PxSprite>(0, TAB_HEIGHT);
    // A single pixel that layout() stretches to the box, so a resize needs no new graphic.
    body_->makeGraphic(1, 1, static_cast<int32_t>(0xFF3C3C3Cu));
    add(body_);
    // One empty slot per tab; a null slot means the tab has no page yet.
    pages_.resize(tabs_.size());
    for (size_t i = 0; i < tabs_.size(); ++i) {
        const int32_t index = static_cast<int32_t>(i);
        // The index is copied into the handler because i is gone by the time of a click. The box
        // is held as a bare pointer, so it must still exist when a button fires.
        auto button = PxButton::make(0, 0, tabs_[i].second, [this, index] { set_selected_tab(index); });
        buttons_.push_back(button);
        add(button);
    }
    layout();
}

void EditorTabBox::addGroup(const std::shared_ptr<PxUI>& page) {
    if (!page) return;
    for (size_t i = 0; i < tabs_.size(); ++i) {
        // A tab that already has its page is passed over, so a second page of the same name is not
        // added unless a later tab shares that name.
        if (!page->name || *page->name != tabs_[i].first || pages_[i]) continue;
        // Must be worked out before the slot is filled, or it would never be true.
        const bool first = std::none_of(pages_.begin(), pages_.end(), [](const auto& p) { return p != nullptr; });
        pages_[i] = page;
        page->setPosition(0, 0);
        add(page);
        // Members land relative to the box; the page itself sits under the tab row.
        page->set_y(y + TAB_HEIGHT);
        page->set_x(x);
        // The first page moves the selection to its own tab, so pages may arrive in a different
        // order from the tabs.
        if (first) selected = static_cast<int32_t>(i);
        page->set_visible(static_cast<int32_t>(i) == selected);
        return;
    }
}

void EditorTabBox::resize(double width, double height) {
    width_ = width;
    height_ = height;
    layout();
}

// An index out of range changes nothing and returns the current one; this also covers a box
// without tabs. Choosing the tab already selected still runs in full, which layout() relies on.
int32_t EditorTabBox::set_selected_tab(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(tabs_.size())) return selected;
    selected = index;
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i]) pages_[i]->set_visible(static_cast<int32_t>(i) == selected);
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->set_color(static_cast<int32_t>(i) == selected ? static_cast<int32_t>(0xFFFFFFFFu)
                                                                   : static_cast<int32_t>(0xFF9A9A9Au));
    return selected;
}

// An unknown name changes nothing; if tabs share a name, the last of them ends up selected.
void EditorTabBox::set_selected_tab_id(const std::string& name) {
    for (size_t i = 0; i < tabs_.size(); ++i)
        if (tabs_[i].first == name) set_selected_tab(static_cast<int32_t>(i));
}

std::string EditorTabBox::selectedName() const {
    return selected >= 0 && selected < static_cast<int32_t>(tabs_.size()) ? tabs_[static_cast<size_t>(selected)].first
                                                                          : std::string();
}

// At 300 by 400 with three tabs, the buttons are 100 wide at x, x + 100 and x + 200, and the body
// is 300 by 380, starting 20 below y. The body's height never drops below 1, even when the box is
// no taller than its tab row.
void EditorTabBox::layout() {
    body_->setGraphicSize(static_cast<int32_t>(width_), static_cast<int32_t>(std::max(1.0, height_ - TAB_HEIGHT)));
    body_->updateHitbox();
    body_->setPosition(x, y + TAB_HEIGHT);
    const double w = tabs_.empty() ? width_ : width_ / static_cast<double>(tabs_.size());
    for (size_t i = 0; i < buttons_.size(); ++i) {
        // The size loses its fraction but the position keeps it: 250 over three tabs gives buttons
        // 83 wide at steps of 83.33.
        buttons_[i]->setGraphicSize(static_cast<int32_t>(w), static_cast<int32_t>(TAB_HEIGHT));
        buttons_[i]->updateHitbox();
        buttons_[i]->setPosition(x + w * static_cast<double>(i), y);
    }
    set_selected_tab(selected);
}

void EditorTabBox::describe(rt::ClassBuilder<EditorTabBox>& c) {
    c.name("editors.EditorTabBox").parent<PxUIGroup>();
    c.constructor<>();
    c.method("resize", &EditorTabBox::resize);
    c.property("selected_tab", &EditorTabBox::get_selected_tab, &EditorTabBox::set_selected_tab);
}
