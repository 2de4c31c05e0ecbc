/*
 * Runs a drop-down list: builds a button per entry, opens and closes the list, and keeps the
 * header text in step with the selection. Objects come from make, which runs build once the menu
 * is owned by a shared pointer. After that, the button list is the record of the entries, with
 * each button's name as its id and its label as the text. A click goes from the entry's handler to
 * onClickItem, which selects, closes, calls the callback and then sends the event. Row size is
 * read from the header's box, so a header must exist before any layout.
 */
#include "engine/addons/ui/PxUIDropDownMenu.h"

#include "engine/PxG.h"
#include "engine/addons/ui/PxUI.h"
#include "engine/addons/ui/PxUIAssets.h"
#include "engine/addons/ui/PxUIDefaultImages.h"
#include "engine/input/mouse/PxMouse.h"

#include <cmath>

RT_REGISTER_CLASS(PxUIDropDownMenu)

PxUIDropDownMenu::PxUIDropDownMenu(double x, double y, std::optional<Entries> entries, Callback cb,
                                   pxui::PxUIDropDownHeaderPtr givenHeader, std::shared_ptr<PxUI9SliceSprite> panel,
                                   std::vector<PxUIButtonPtr> buttons)
    : PxUIGroup(x, y), header(std::move(givenHeader)), dropPanel(std::move(panel)), callback(std::move(cb)),
      _entries(std::move(entries)), _givenButtons(std::move(buttons)), _x(x), _y(y) {}

// build calls shared_from_this for the handlers, which cannot work inside a constructor. It
// therefore runs here, after make_shared has finished.
std::shared_ptr<PxUIDropDownMenu> PxUIDropDownMenu::make(double x, double y, std::optional<Entries> entries,
                                                         Callback cb, pxui::PxUIDropDownHeaderPtr header,
                                                         std::shared_ptr<PxUI9SliceSprite> panel,
                                                         std::vector<PxUIButtonPtr> buttons) {
    auto m = std::make_shared<PxUIDropDownMenu>(x, y, std::move(entries), std::move(cb), std::move(header),
                                                std::move(panel), std::move(buttons));
    m->build();
    return m;
}

// Texts "Low" and "High" get the ids "Low" and "High", or "0" and "1" with useIndexID.
PxUIDropDownMenu::Entries PxUIDropDownMenu::makeStrIdLabelArray(const std::vector<std::string>& texts,
                                                                bool useIndexID) {
    Entries out;
    for (size_t i = 0; i < texts.size(); ++i)
        out.push_back(std::make_shared<StrNameLabel>(useIndexID ? std::to_string(i) : texts[i], texts[i]));
    return out;
}

void PxUIDropDownMenu::build() {
    if (_built) return;
    _built = true;
    // The header comes first because rowWidth and rowHeight, used for everything below, read its
    // box.
    if (!header) header = std::make_shared<pxui::PxUIDropDownHeader>();
    if (!dropPanel) {
        PxUIDefaultImages::get(PxUIAssets::IMG_BOX);
        dropPanel = std::make_shared<PxUI9SliceSprite>(0, 0, PxGraphicAsset(std::string(PxUIAssets::IMG_BOX)),
                                                       platform::Rectangle{0, 0, rowWidth(), rowHeight()},
                                                       std::vector<int32_t>{1, 1, 14, 14});
    }
    // Entries win over given buttons: even an empty entry list means the given buttons are not
    // used.
    if (_entries) {
        std::erase(*_entries, nullptr);
        for (size_t i = 0; i < _entries->size(); ++i)
            list.push_back(makeListButton(static_cast<int32_t>(i), (*_entries)[i]->label, (*_entries)[i]->name));
        // The selection waits until the buttons exist, because the setters find an entry by
        // searching the list.
        if (!_entries->empty()) selectSomething(_entries->front()->name, _entries->front()->label);
    } else {
        for (const PxUIButtonPtr& b : _givenButtons) {
            if (!b) continue;
            b->resize(rowWidth(), rowHeight());
            b->set_x(1);
            list.push_back(b);
        }
    }
    // The constructor's inputs are used up here; from now on the list alone holds the entries.
    _entries.reset();
    _givenButtons.clear();
    updateButtonPositions();
    dropPanel->resize(rowWidth(), getPanelHeight());
    dropPanel->set_visible(false);
    // The panel goes in first and the header last, so the panel lies behind the entry buttons.
    add(dropPanel);
    for (const PxUIButtonPtr& b : list) {
        add(b);
        b->set_visible(false);
    }
    // The menu owns the header, whose button owns this handler. A strong pointer here would close
    // a cycle and keep the menu alive for good.
    std::weak_ptr<PxUIDropDownMenu> self = std::static_pointer_cast<PxUIDropDownMenu>(shared_from_this());
    header->button->onUp->callback = [self] {
        if (const auto m = self.lock()) m->onDropdown();
    };
    add(header);
}

std::string PxUIDropDownMenu::labelOf(const PxUIButtonPtr& button) {
    return button && button->label ? button->label->get_text() : std::string();
}

// The handler captures the index, not the button. That stays correct because setData reuses
// buttons in place and adds or drops them only at the end of the list.
PxUIButtonPtr PxUIDropDownMenu::makeListButton(int32_t index, const std::string& label, const std::string& id) {
    auto b = PxUIButton::make(0, 0, label);
    // The entry button stays silent because onClickItem sends the menu's own event for the choice.
    b->broadcastToPxUI = false;
    std::weak_ptr<PxUIDropDownMenu> self = std::static_pointer_cast<PxUIDropDownMenu>(shared_from_this());
    b->onUp->callback = [self, index] {
        if (const auto m = self.lock()) m->onClickItem(index);
    };
    b->name = id;
    // Both skins must be in the cache before the button loads them by name below.
    PxUIDefaultImages::get(PxUIAssets::IMG_INVIS);
    PxUIDefaultImages::get(PxUIAssets::IMG_HILIGHT);
    const std::vector<int32_t> cut{1, 1, 3, 3};
    b->loadGraphicSlice9(std::vector<std::string>{PxUIAssets::IMG_INVIS, PxUIAssets::IMG_HILIGHT, PxUIAssets::IMG_HILIGHT},
                         static_cast<int32_t>(rowWidth()), static_cast<int32_t>(rowHeight()),
                         std::vector<std::optional<std::vector<int32_t>>>{cut, cut, cut});
    if (b->labelOffsets.size() > 2) b->labelOffsets[2]->y -= 1;
    // Black text goes with the clear skin and white text with the highlight skin.
    b->up_color = static_cast<int32_t>(0xFF000000u);
    b->over_color = b->down_color = static_cast<int32_t>(0xFFFFFFFFu);
    // For a row of 120 by 20 the button is 118 by 19. Placed at x = 1, it leaves the panel's
    // one-pixel border showing on both sides.
    b->resize(rowWidth() - 2, rowHeight() - 1);
    if (b->label) b->label->set_alignment("left");
    b->autoCenterLabel();
    b->set_x(1);
    for (const PxPointPtr& o : b->labelOffsets) o->x += 2;
    return b;
}

// Resets the fields directly, since the setters change the selection only when they find a
// matching button.
void PxUIDropDownMenu::clearSelection() {
    _selectedId.reset();
    _selectedLabel.reset();
    if (header && header->text) header->text->set_text(std::string());
}

// Reuses the buttons it has: going from three entries to five relabels three and makes two, and
// going from three to one relabels one and drops two. The selection then moves to the first entry,
// even if the old id is still present. Without a value only the layout is redone.
void PxUIDropDownMenu::setData(const std::optional<Entries>& given) {
    if (_destroyed) return;
    if (given) {
        // Works on a copy, so dropping null entries does not alter the caller's vector.
        Entries entries = *given;
        std::erase(entries, nullptr);
        for (size_t i = 0; i < entries.size(); ++i) {
            if (i < list.size()) {
                if (list[i]->label) list[i]->label->set_text(entries[i]->label);
                list[i]->name = entries[i]->name;
            } else {
                auto b = makeListButton(static_cast<int32_t>(i), entries[i]->label, entries[i]->name);
                list.push_back(b);
                add(b);
                b->set_visible(false);
            }
        }
        // Surplus buttons leave from the back, which keeps the indexes held by the other handlers
        // valid. Each is taken out of the group before it is destroyed, so the group does not
        // destroy it again.
        while (list.size() > entries.size()) {
            PxUIButtonPtr surplus = list.back();
            list.pop_back();
            surplus->set_visible(false);
            surplus->set_active(false);
            remove(surplus, true);
            surplus->destroy();
        }
        if (entries.empty()) clearSelection();
        else selectSomething(entries.front()->name, entries.front()->label);
    }
    dropPanel->resize(rowWidth(), getPanelHeight());
    updateButtonPositions();
}

// The header shows the given label even if no entry matches. When the id finds a new button, its
// label is stored too, so a label equal to it ends the second setter at once. Thus with two
// entries of the same label the one with the given id stays selected.
void PxUIDropDownMenu::selectSomething(const std::optional<std::string>& id, const std::optional<std::string>& label) {
    if (header && header->text) header->text->set_text(label.value_or(""));
    set_selectedId(id);
    set_selectedLabel(label);
}

// The first button with this id wins and brings its label along. An unknown id leaves the
// selection as it was, yet the argument is still returned, so the return value does not prove a
// match.
std::optional<std::string> PxUIDropDownMenu::set_selectedId(const std::optional<std::string>& id) {
    if (id == _selectedId) return id;
    for (const PxUIButtonPtr& b : list)
        if (b->name == id) {
            _selectedId = id;
            _selectedLabel = labelOf(b);
            if (header->text) header->text->set_text(*_selectedLabel);
            break;
        }
    return id;
}

// Mirrors set_selectedId. With duplicate labels the first one in the list is taken, and a missing
// label matches nothing.
std::optional<std::string> PxUIDropDownMenu::set_selectedLabel(const std::optional<std::string>& label) {
    if (label == _selectedLabel) return label;
    for (const PxUIButtonPtr& b : list)
        if (label && labelOf(b) == *label) {
            _selectedId = b->name;
            _selectedLabel = label;
            if (header->text) header->text->set_text(*label);
            break;
        }
    return label;
}

void PxUIDropDownMenu::showList(bool open) {
    if (_destroyed) return;
    for (const PxUIButtonPtr& b : list) {
        // Visibility and activity change together, so the entries of a closed list are not updated
        // either.
        b->set_visible(open);
        b->set_active(open);
    }
    dropPanel->set_visible(open);
    // Tells the current UI state to give the menu the focus on opening and to release it on
    // closing.
    PxUI::forceFocus(open, std::static_pointer_cast<PxUIDropDownMenu>(shared_from_this()));
}

void PxUIDropDownMenu::onDropdown() { showList(!isOpen()); }

void PxUIDropDownMenu::onClickItem(int32_t index) {
    const PxUIButtonPtr b = getBtnByIndex(index);
    if (!b || _destroyed) return;
    // The callback or the screen may destroy this menu; hold it until the handler ends.
    const auto keep = shared_from_this();
    // Copied now, because the callback may replace the entries or destroy the button that holds
    // the name.
    const std::string id = b->name.value_or("");
    // Selecting and closing come before the callback, so it sees the new selection and a closed
    // list.
    selectSomething(b->name, labelOf(b));
    showList(false);
    // Calls a copy: destroy clears the callback member, which would otherwise end the function
    // object while it is running.
    if (const Callback cb = callback) cb(id);
    // Checked again because the callback may have destroyed the menu.
    if (_destroyed || !broadcastToPxUI) return;
    PxUI::event(CLICK_EVENT, rt::Dynamic(std::static_pointer_cast<rt::Object>(keep)), rt::Dynamic(id), params);
}

PxUIButtonPtr PxUIDropDownMenu::getBtnById(const std::string& id) const {
    for (const PxUIButtonPtr& b : list)
        if (b->name == id) return b;
    return nullptr;
}

PxUIButtonPtr PxUIDropDownMenu::getBtnByIndex(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    return list[index];
}

// Changes the text on the entry's button alone; the header and the stored selection keep theirs.
// An unknown id does nothing.
void PxUIDropDownMenu::changeLabelById(const std::string& id, const std::string& label) {
    if (const PxUIButtonPtr b = getBtnById(id); b && b->label) b->label->set_text(label);
}

void PxUIDropDownMenu::changeLabelByIndex(int32_t index, const std::string& label) {
    if (const PxUIButtonPtr b = getBtnByIndex(index); b && b->label) b->label->set_text(label);
}

double PxUIDropDownMenu::getPanelHeight() const { return static_cast<double>(list.size()) * rowHeight(); }

// The extra row is the header itself. With y at 400, five entries and rows of 20, the bottom is
// 400 + 6 * 20 = 520, which exceeds a screen 480 high. A list ending exactly at the screen edge
// still fits.
bool PxUIDropDownMenu::exceedsHeight() const {
    return y + static_cast<double>(list.size() + 1) * rowHeight() > PxG::height;
}

bool PxUIDropDownMenu::dropsUp() const {
    switch (dropDirection) {
    case Direction::Up: return true;
    case Direction::Down: return false;
    case Direction::Automatic: break;
    }
    return exceedsHeight();
}

// With the header box at 100 and three rows of 20, a list below puts the panel at 120 and the rows
// at 120, 140 and 160. Above, the panel starts at 100 - 60 = 40 and the last row ends at 100,
// touching the header. The order of entries is the same both ways.
void PxUIDropDownMenu::updateButtonPositions() {
    if (_destroyed) return;
    const double h = rowHeight();
    double py = header->background->y;
    py += dropsUp() ? -getPanelHeight() : h;
    dropPanel->set_y(py);
    for (const PxUIButtonPtr& b : list) {
        b->set_y(py);
        py += h;
    }
}

// Lays out the list at once, so it needs the header that build provides.
PxUIDropDownMenu::Direction PxUIDropDownMenu::set_dropDirection(Direction direction) {
    dropDirection = direction;
    updateButtonPositions();
    return direction;
}

bool PxUIDropDownMenu::set_skipButtonUpdate(bool value) {
    skipButtonUpdate = value;
    if (header && header->button) header->button->set_skipButtonUpdate(value);
    return value;
}

bool PxUIDropDownMenu::set_visible(bool value) {
    // Before build or after destroy there is no list state to preserve.
    if (_destroyed || !dropPanel) return PxUIGroup::set_visible(value);
    // Hiding or showing the menu moves the header only; the list stays as open as it was.
    const bool panelShown = dropPanel->visible;
    std::vector<bool> shown;
    for (const PxUIButtonPtr& b : list) shown.push_back(b->visible);
    // The group passes the value on to its members, which is why the panel's and the buttons' own
    // states are saved before and put back after.
    PxUIGroup::set_visible(value);
    dropPanel->set_visible(panelShown);
    for (size_t i = 0; i < list.size(); ++i) list[i]->set_visible(shown[i]);
    return value;
}

void PxUIDropDownMenu::update(double elapsed) {
    // Hidden as a whole, an open list's entries keep their own visibility for when the menu shows
    // again; none of them may take the pointer meanwhile.
    if (!visible) return;
    // A handler run by the group's update may drop the last outside reference to the menu; this
    // one keeps it alive to the end.
    const auto keep = std::static_pointer_cast<PxUIDropDownMenu>(shared_from_this());
    PxUIGroup::update(elapsed);
    // The state is read after the members' update, which may have closed or destroyed the menu.
    // Only the frame in which the press begins counts.
    if (_destroyed || !isOpen() || !PxG::mouse || !PxG::mouse->get_justPressed()) return;
    if (!PxG::mouse->overlaps(keep)) showList(false);
}

void PxUIDropDownMenu::destroy() {
    if (_destroyed) return;
    // Set before the teardown, so a nested call returns at once.
    _destroyed = true;
    // The panel, the entry buttons and the header are members: the group destroys each once.
    PxUIGroup::destroy();
    dropPanel = nullptr;
    list.clear();
    header = nullptr;
    callback = nullptr;
}

void PxUIDropDownMenu::describe(rt::ClassBuilder<PxUIDropDownMenu>& c) {
    c.name("engine.addons.ui.PxUIDropDownMenu").parent<PxUIGroup>();
    c.constant("CLICK_EVENT", std::string(CLICK_EVENT));
    // Bound through the setters, so a script that assigns an id also updates the label and the
    // header.
    c.property("selectedId", &PxUIDropDownMenu::get_selectedId, &PxUIDropDownMenu::set_selectedId);
    c.property("selectedLabel", &PxUIDropDownMenu::get_selectedLabel, &PxUIDropDownMenu::set_selectedLabel);
    c.property("skipButtonUpdate", &PxUIDropDownMenu::get_skipButtonUpdate, &PxUIDropDownMenu::set_skipButtonUpdate);
    c.property("params", &PxUIDropDownMenu::get_params, &PxUIDropDownMenu::set_params);
    c.property("dropDirection", &PxUIDropDownMenu::get_dropDirection, &PxUIDropDownMenu::set_dropDirection);
    c.field("header", &PxUIDropDownMenu::header);
    c.field("dropPanel", &PxUIDropDownMenu::dropPanel);
    c.method("showList", &PxUIDropDownMenu::showList);
    c.method("changeLabelById", &PxUIDropDownMenu::changeLabelById);
    c.method("changeLabelByIndex", &PxUIDropDownMenu::changeLabelByIndex);
    c.method("destroy", &PxUIDropDownMenu::destroy);
}
