/*
 * Runs a drop-down list whose rows are buttons kept in `list`, with the open state held in the
 * panel's visible flag. A click on the header reaches onDropdown(), which toggles showList(); a
 * click on a row reaches onClickItem(), which selects, closes, then notifies. The selection is a
 * pair of id and label that selectRow() writes together with the header text. Row and panel sizes
 * come from the header's background, so the header must exist before anything is laid out. All
 * instances share one weak reference to the open list, which update() uses to keep other lists
 * from reacting beneath it.
 */
#include "source/editors/PxUIDropDownMenuCustom.h"

#include "engine/PxG.h"
#include "engine/PxState.h"
#include "engine/PxSubState.h"
#include "engine/addons/ui/PxUI9SliceSprite.h"
#include "engine/addons/ui/PxUIAssets.h"
#include "engine/addons/ui/PxUIDefaultImages.h"
#include "engine/addons/ui/PxUIText.h"
#include "engine/addons/ui/interfaces/IEventGetter.h"
#include "engine/addons/ui/interfaces/IPxUIState.h"
#include "engine/input/keyboard/PxKeyList.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/math/PxPoint.h"
#include "engine/util/PxFactoryArgs.h"
#include "source/editors/DropDownButton.h"
#include "source/editors/PxUIDropDownHeader.h"

#include <algorithm>

RT_REGISTER_CLASS(PxUIDropDownMenuCustom)

const std::string PxUIDropDownMenuCustom::CLICK_EVENT = "click_dropdown";

namespace {

// The screen widgets report to: the deepest open substate of the current screen.
PxState* dropDownDeepestScreen() {
    // Null when there is no current state. The callers' dynamic_cast then also gives null and they
    // skip their call.
    PxState* screen = PxG::get_state().get();
    while (screen && screen->subState) screen = screen->subState.get();
    return screen;
}

// A row of a closed list is hidden and inactive; an open list's rows are shown and react.
void showRow(DropDownButton& row, bool shown) {
    row.set_visible(shown);
    row.active = shown;
}

// The list opened last, while it stays open: it lies over the widgets under it.
std::weak_ptr<PxUIDropDownMenuCustom>& openList() {
    // Weak, so this record does not keep a discarded list alive; lock() then simply returns null.
    static std::weak_ptr<PxUIDropDownMenuCustom> list;
    return list;
}

}  // namespace

PxUIDropDownMenuCustom::PxUIDropDownMenuCustom(double x, double y, const std::optional<Rows>& rows, Callback cb,
                                               std::shared_ptr<PxUIDropDownHeader> givenHeader,
                                               std::shared_ptr<PxUI9SliceSprite> givenPanel,
                                               const std::vector<std::shared_ptr<DropDownButton>>& buttons)
    : PxUIGroup(x, y), header(std::move(givenHeader)), dropPanel(std::move(givenPanel)), callback(std::move(cb)) {
    // Must come first: rowWidth() and rowHeight() read the header's background, and everything
    // below uses them.
    if (!header) header = std::make_shared<PxUIDropDownHeader>();
    // The toolkit's images are drawn when the content has none.
    for (const char* key : {PxUIAssets::IMG_BOX, PxUIAssets::IMG_INVIS, PxUIAssets::IMG_HILIGHT}) PxUIDefaultImages::get(key);
    if (!dropPanel)
        dropPanel = std::make_shared<PxUI9SliceSprite>(0, 0, PxGraphicAsset(std::string(PxUIAssets::IMG_BOX)),
                                                        platform::Rectangle(0, 0, rowWidth(), rowHeight()),
                                                        std::vector<int32_t>{1, 1, 14, 14});
    if (rows) {
        for (size_t i = 0; i < rows->size(); ++i) {
            // A null entry still gets a row, with an empty label and id, so row indexes match the
            // indexes in `rows`.
            const auto& row = (*rows)[i];
            list.push_back(makeListButton(static_cast<int32_t>(i), row ? row->label : "", row ? row->name : ""));
        }
        // Comes after the rows exist, because the selection setters search `list`. The callback is
        // not called for this first selection.
        if (!rows->empty() && rows->front()) selectSomething(rows->front()->name, rows->front()->label);
    } else {
        // Ready-made buttons are only resized and placed. Their onUp stays as the caller set it,
        // and no row is selected.
        for (const auto& button : buttons) {
            if (!button) continue;
            button->resize(rowWidth(), rowHeight());
            button->set_x(1);
            list.push_back(button);
        }
    }
    // Needs the filled list, since an upward list is placed by its total height.
    updateButtonPositions();
    dropPanel->resize(rowWidth(), rowHeight() * static_cast<double>(list.size()));
    dropPanel->set_visible(false);
    // The group receives the panel, then the rows, then the header, so the rows lie over their
    // box.
    add(dropPanel);
    for (const auto& button : list) {
        add(button);
        showRow(*button, false);
    }
    // The lambda holds a plain `this`. A shared pointer here would form a cycle, as the widget
    // owns the header and its button.
    header->button->onUp = [this] { onDropdown(); };
    add(header);
}

double PxUIDropDownMenuCustom::rowWidth() const { return header->background->get_width(); }
double PxUIDropDownMenuCustom::rowHeight() const { return header->background->get_height(); }

// With indexIds, the texts "a" and "b" get the ids "0" and "1"; without it each text is its own
// id. Indexes keep ids distinct when texts repeat.
PxUIDropDownMenuCustom::Rows PxUIDropDownMenuCustom::makeStrIdLabelArray(const std::vector<std::string>& texts, bool indexIds) {
    Rows rows;
    for (size_t i = 0; i < texts.size(); ++i)
        rows.push_back(std::make_shared<StrNameLabel>(indexIds ? std::to_string(i) : texts[i], texts[i]));
    return rows;
}

// The index is fixed in the click handler when the row is made. It stays right because setData()
// adds and removes rows only at the end of the list; inserting or sorting would make clicks pick
// the wrong row.
std::shared_ptr<DropDownButton> PxUIDropDownMenuCustom::makeListButton(int32_t index, const std::string& label,
                                                                       const std::string& id) {
    auto button = DropDownButton::withText(0, 0, label);
    // The row does not report its own clicks to the UI; onClickItem() sends one event for the
    // whole widget.
    button->broadcastToPxUI = false;
    button->onUp = [this, index] { onClickItem(index); };
    button->name = id;
    const auto w = static_cast<int32_t>(rowWidth()), h = static_cast<int32_t>(rowHeight());
    const std::vector<int32_t> slice{1, 1, 3, 3};
    button->loadGraphicSlice9({PxUIAssets::IMG_INVIS, PxUIAssets::IMG_HILIGHT, PxUIAssets::IMG_HILIGHT}, w, h,
                              {slice, slice, slice});
    button->up_color = static_cast<int32_t>(0xFF000000u);
    button->over_color = button->down_color = static_cast<int32_t>(0xFFFFFFFFu);
    // Slightly smaller than the row's cell: 118 by 19 for a 120 by 20 header. With x at 1 this
    // leaves a pixel of the panel's box showing at each side.
    button->resize(rowWidth() - 2, rowHeight() - 1);
    button->textLabel()->set_alignment("left");
    // One line a row, whatever its length, so every label sits in the middle of its own row.
    button->textLabel()->set_wordWrap(false);
    // Centring follows the final size and the wrap setting; the small nudges after it adjust the
    // centred position.
    button->autoCenterLabel();
    button->labelOffsets[2]->y -= 1;
    button->set_x(1);
    for (const auto& o : button->labelOffsets) o->x += 2;
    return button;
}

// Reuses the existing buttons where it can. Going from 5 rows to 3, rows 0 to 2 get new names and
// labels, and rows 4 and 3 are removed. Null `rows` leaves rows and selection alone and only
// redoes the layout.
void PxUIDropDownMenuCustom::setData(const std::optional<Rows>& rows) {
    if (rows) {
        for (size_t i = 0; i < rows->size(); ++i) {
            const std::string name = (*rows)[i] ? (*rows)[i]->name : "", label = (*rows)[i] ? (*rows)[i]->label : "";
            if (i < list.size()) {
                list[i]->setLabelText(label);
                list[i]->name = name;
            } else {
                auto button = makeListButton(static_cast<int32_t>(i), label, name);
                list.push_back(button);
                add(button);
                // A new row starts hidden; showList() shows it.
                showRow(*button, false);
            }
        }
        while (list.size() > rows->size()) {
            // The local pointer keeps the button alive until destroy(), after both the list and
            // the group have let go of it.
            auto surplus = list.back();
            list.pop_back();
            showRow(*surplus, false);
            remove(surplus, true);
            surplus->destroy();
        }
        // The first row becomes the selection whatever was selected before, without a callback. A
        // null first entry clears the selection just as an empty list does.
        if (!rows->empty() && rows->front()) {
            selectSomething(rows->front()->name, rows->front()->label);
        } else {
            // Nothing to select: the header shows nothing.
            _selectedId.clear();
            _selectedLabel.clear();
            if (header->text) header->text->set_text("");
        }
    }
    dropPanel->resize(rowWidth(), getPanelHeight());
    updateButtonPositions();
}

// The header text is set first, so the label shows even if no row matches. The id goes before the
// label so that it decides between rows with equal labels: once it has matched, the stored label
// is that row's own, and the second setter returns early if it equals `label`.
void PxUIDropDownMenuCustom::selectSomething(const std::string& id, const std::string& label) {
    if (header->text) header->text->set_text(label);
    set_selectedId(id);
    set_selectedLabel(label);
}

// Writes the fields directly, with no search and no callback, which lets both setters use it
// without calling each other.
void PxUIDropDownMenuCustom::selectRow(const std::string& id, const std::string& label) {
    _selectedId = id;
    _selectedLabel = label;
    if (header->text) header->text->set_text(label);
}

// An unknown id leaves the selection as it was, yet the argument is still returned, so the result
// does not tell whether a row was found. With duplicate ids the first row wins.
std::string PxUIDropDownMenuCustom::set_selectedId(const std::string& id) {
    if (id == _selectedId) return id;
    for (const auto& button : list)
        if (button && button->name == std::optional<std::string>(id)) {
            selectRow(id, button->labelText());
            break;
        }
    return id;
}

// Same rules as for the id: the first row with the label wins, and an unknown label changes
// nothing.
std::string PxUIDropDownMenuCustom::set_selectedLabel(const std::string& label) {
    if (label == _selectedLabel) return label;
    for (const auto& button : list)
        if (button && button->labelText() == label) {
            selectRow(button->name.value_or(""), label);
            break;
        }
    return label;
}

void PxUIDropDownMenuCustom::showLabel(const std::string& label) {
    set_selectedLabel(label);
    // A label no row holds leaves _selectedLabel unchanged, and that difference is what is tested
    // here.
    if (_selectedLabel != label) selectRow("", label);
}

// Not usable from the constructor: shared_from_this() needs a shared_ptr that already owns the
// object. The constructor therefore hides the rows and the panel by hand.
void PxUIDropDownMenuCustom::showList(bool open) {
    for (const auto& button : list) showRow(*button, open);
    dropPanel->set_visible(open);
    const auto self = std::static_pointer_cast<PxUIDropDownMenuCustom>(shared_from_this());
    if (open) openList() = self;
    else if (openList().lock() == self) openList().reset();
    // Opening and closing both return to the first row; the layout is redone only if the list had
    // been scrolled.
    if (currentScroll != 0) {
        currentScroll = 0;
        updateButtonPositions();
    }
    if (auto* screen = dynamic_cast<IPxUIState*>(dropDownDeepestScreen()))
        screen->forceFocus(open, std::dynamic_pointer_cast<IPxUIWidget>(shared_from_this()));
}

void PxUIDropDownMenuCustom::onDropdown() { showList(!dropPanel->visible); }

void PxUIDropDownMenuCustom::onClickItem(int32_t index) {
    const auto row = getBtnByIndex(index);
    if (!row) return;
    // Copied because the callback may call setData(), which can rename or destroy this row before
    // the event is sent.
    const std::string id = row->name.value_or("");
    selectSomething(id, row->labelText());
    // The list is closed before the callback, which therefore sees the new selection and a closed
    // list. Picking the row already selected calls it again.
    showList(false);
    if (callback) callback(id);
    if (broadcastToPxUI)
        if (auto* screen = dynamic_cast<IEventGetter*>(dropDownDeepestScreen()))
            screen->getEvent(CLICK_EVENT, rt::Dynamic(shared_from_this()), rt::Dynamic(id), params);
}

// With rows 20 high, 5 rows and the header at y 100, a downward list starts at 120 and an upward
// one at 100 - 100 = 0. If currentScroll is 2, rows 0 and 1 are moved away and row 2 takes the
// first place. Call it after any change to the row count, the scroll or the direction.
void PxUIDropDownMenuCustom::updateButtonPositions() {
    const double h = rowHeight();
    double panelY = header->background->y;
    panelY += dropsUp() ? -getPanelHeight() : h;
    dropPanel->set_y(panelY);
    double rowY = panelY;
    for (int32_t i = 0; i < static_cast<int32_t>(list.size()); ++i) {
        if (i < currentScroll) {
            // Scrolled-off rows are moved far away, not hidden, so a row's visible flag keeps
            // meaning that the list is open.
            list[i]->set_y(-99999);
            continue;
        }
        list[i]->set_y(rowY);
        rowY += h;
    }
}

bool PxUIDropDownMenuCustom::dropsUp() const {
    return dropDirection == PxUIDropDownMenuDropDirection::Up ||
           (dropDirection == PxUIDropDownMenuDropDirection::Automatic && exceedsHeight());
}

// Tests the space below only. For a game height of 720 and 5 rows of 20, y 600 gives 600 + 100 +
// 20 = 720, which still fits; y 601 does not.
bool PxUIDropDownMenuCustom::exceedsHeight() const { return y + getPanelHeight() + rowHeight() > PxG::height; }

// Counts every row, including those scrolled off, so the panel keeps its height while scrolling.
double PxUIDropDownMenuCustom::getPanelHeight() const { return static_cast<double>(list.size()) * rowHeight(); }

std::shared_ptr<DropDownButton> PxUIDropDownMenuCustom::getBtnById(const std::string& id) const {
    for (const auto& button : list)
        if (button && button->name == std::optional<std::string>(id)) return button;
    return nullptr;
}

// An index out of range, negative ones included, gives null, which the callers check.
std::shared_ptr<DropDownButton> PxUIDropDownMenuCustom::getBtnByIndex(int32_t index) const {
    return index >= 0 && index < static_cast<int32_t>(list.size()) ? list[index] : nullptr;
}

// Changes the row's button only; the header text and _selectedLabel are not touched.
void PxUIDropDownMenuCustom::changeLabelById(const std::string& id, const std::string& label) {
    if (auto button = getBtnById(id)) button->setLabelText(label);
}

void PxUIDropDownMenuCustom::changeLabelByIndex(int32_t index, const std::string& label) {
    if (auto button = getBtnByIndex(index)) button->setLabelText(label);
}

PxUIDropDownMenuDropDirection PxUIDropDownMenuCustom::set_dropDirection(PxUIDropDownMenuDropDirection direction) {
    dropDirection = direction;
    // Moves the panel and rows at once, even while the list is open.
    updateButtonPositions();
    return direction;
}

rt::Array PxUIDropDownMenuCustom::set_params(rt::Array value) { return params = std::move(value); }

bool PxUIDropDownMenuCustom::set_skipButtonUpdate(bool flag) {
    skipButtonUpdate = flag;
    // The header's button has a flag of its own, so both are set together.
    header->button->skipButtonUpdate = flag;
    return flag;
}

bool PxUIDropDownMenuCustom::set_visible(bool value) {
    // Showing the widget again must not open a closed list.
    std::vector<bool> rowsShown;
    // The flags are saved because the base setter passes the value on to the members. They are put
    // back by index, so the list must not change in between.
    for (const auto& button : list) rowsShown.push_back(button->visible);
    const bool panelShown = dropPanel ? dropPanel->visible : false;
    PxUIGroup::set_visible(value);
    for (size_t i = 0; i < list.size(); ++i) list[i]->set_visible(rowsShown[i]);
    if (dropPanel) dropPanel->set_visible(panelShown);
    return value;
}

void PxUIDropDownMenuCustom::update(double elapsed) {
    // Hidden as a whole, the widget keeps its rows' own visibility for when it shows again; none
    // of it may take the pointer meanwhile.
    if (!visible) return;
    // Under another open list the pointer is that list's: the press that picks one of its rows is
    // not also a press on this header or its rows.
    if (const auto open = openList().lock(); open && open.get() != this && open->visible && open->dropPanel &&
                                             open->dropPanel->visible && PxG::mouse && PxG::mouse->overlaps(open->selfSprite()))
        return;
    PxUIGroup::update(elapsed);
    // Checked after the group's update, since a click handled there may just have closed the list.
    if (!dropPanel->visible) return;
    if (list.size() > 1 && canScroll) {
        const int32_t wheel = PxG::mouse ? PxG::mouse->wheel : 0;
        const bool up = wheel > 0 || (PxG::keys && PxG::keys->justPressed->get_UP());
        // Up wins if both directions arrive in one frame.
        const bool down = !up && (wheel < 0 || (PxG::keys && PxG::keys->justPressed->get_DOWN()));
        if (up) {
            currentScroll = std::max(0, currentScroll - 1);
            updateButtonPositions();
        } else if (down) {
            // Stops at the last index, so at least one row stays in view: 5 rows scroll to 4 at
            // most.
            currentScroll = std::min(static_cast<int32_t>(list.size()) - 1, currentScroll + 1);
            updateButtonPositions();
        }
    }
    // Closes on a press outside the widget. Presses inside are left to the header and row buttons.
    if (PxG::mouse && PxG::mouse->get_justPressed() && !PxG::mouse->overlaps(selfSprite())) showList(false);
}

// The base goes first, while the fields still hold the parts. Clearing the callback releases
// whatever it captured.
void PxUIDropDownMenuCustom::destroy() {
    PxUIGroup::destroy();
    dropPanel = nullptr;
    list.clear();
    callback = nullptr;
}

void PxUIDropDownMenuCustom::describe(rt::ClassBuilder<PxUIDropDownMenuCustom>& c) {
    c.name("PxUIDropDownMenuCustom").parent<PxUIGroup>();
    // A dataList that is not an array leaves `rows` unset, and only then does the constructor use
    // btnList.
    c.factory({"x", "y", "dataList", "callback", "header", "dropPanel", "btnList", "uiControlCallback"},
              [](std::span<const rt::Dynamic> args) {
                  using PxFactoryArgs::argOr;
                  const auto arg = [&args](size_t i) { return i < args.size() ? args[i] : rt::Dynamic(); };
                  std::optional<Rows> rows;
                  if (arg(2).isArray()) {
                      rows.emplace();
                      for (const rt::Dynamic& row : *arg(2).asArray()) rows->push_back(row.asObject<StrNameLabel>());
                  }
                  Callback callback;
                  if (arg(3).isFunction()) {
                      const rt::Dynamic f = arg(3);
                      // The lambda keeps its own copy of the script function, which stays
                      // available as long as the callback does.
                      callback = [f](const std::string& id) { f.call(id); };
                  }
                  std::vector<std::shared_ptr<DropDownButton>> buttons;
                  if (arg(6).isArray())
                      for (const rt::Dynamic& b : *arg(6).asArray())
                          if (auto button = b.asObject<DropDownButton>()) buttons.push_back(button);
                  return std::make_shared<PxUIDropDownMenuCustom>(argOr(args, 0, 0.0), argOr(args, 1, 0.0), rows, callback,
                                                                  arg(4).asObject<PxUIDropDownHeader>(),
                                                                  arg(5).asObject<PxUI9SliceSprite>(), buttons);
              });
    // Properties go through the setters, so a script that assigns selectedId triggers the row
    // search and the header update. The underscore fields below are written raw and do neither.
    c.property("skipButtonUpdate", &PxUIDropDownMenuCustom::get_skipButtonUpdate, &PxUIDropDownMenuCustom::set_skipButtonUpdate);
    c.property("selectedId", &PxUIDropDownMenuCustom::get_selectedId, &PxUIDropDownMenuCustom::set_selectedId);
    c.property("selectedLabel", &PxUIDropDownMenuCustom::get_selectedLabel, &PxUIDropDownMenuCustom::set_selectedLabel);
    c.field("_selectedId", &PxUIDropDownMenuCustom::_selectedId);
    c.field("_selectedLabel", &PxUIDropDownMenuCustom::_selectedLabel);
    c.field("currentScroll", &PxUIDropDownMenuCustom::currentScroll);
    c.field("canScroll", &PxUIDropDownMenuCustom::canScroll);
    c.field("header", &PxUIDropDownMenuCustom::header);
    c.field("dropPanel", &PxUIDropDownMenuCustom::dropPanel);
    c.property("params", &PxUIDropDownMenuCustom::get_params, &PxUIDropDownMenuCustom::set_params);
    c.property("dropDirection", &PxUIDropDownMenuCustom::get_dropDirection, &PxUIDropDownMenuCustom::set_dropDirection);
    c.staticField("CLICK_EVENT", const_cast<std::string*>(&CLICK_EVENT));
    c.method("selectSomething", &PxUIDropDownMenuCustom::selectSomething);
    c.method("showList", &PxUIDropDownMenuCustom::showList);
    c.method("onDropdown", &PxUIDropDownMenuCustom::onDropdown);
    c.method("onClickItem", &PxUIDropDownMenuCustom::onClickItem);
    c.method("updateButtonPositions", &PxUIDropDownMenuCustom::updateButtonPositions);
    c.method("dropsUp", &PxUIDropDownMenuCustom::dropsUp);
    c.method("exceedsHeight", &PxUIDropDownMenuCustom::exceedsHeight);
    c.method("getPanelHeight", &PxUIDropDownMenuCustom::getPanelHeight);
    c.method("getBtnById", &PxUIDropDownMenuCustom::getBtnById);
    c.method("getBtnByIndex", &PxUIDropDownMenuCustom::getBtnByIndex);
    c.method("changeLabelById", &PxUIDropDownMenuCustom::changeLabelById);
    c.method("changeLabelByIndex", &PxUIDropDownMenuCustom::changeLabelByIndex);
    c.method("set_visible", &PxUIDropDownMenuCustom::set_visible);
    c.method("update", &PxUIDropDownMenuCustom::update);
    c.method("destroy", &PxUIDropDownMenuCustom::destroy);
}
