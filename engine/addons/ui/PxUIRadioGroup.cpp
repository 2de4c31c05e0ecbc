/*
 * Keeps a pool of radio check boxes stacked in one list, with one selected index over them.
 * build() runs once the group is held by a shared pointer; it makes the list and fills it through
 * updateRadios() and loadGraphics(), which both end in _refreshRadios(). That pass reuses radios
 * and makes new ones when the ids outnumber them; surplus radios stay hidden in the pool and still
 * count in get_numRadios(). Clicks return through each radio's callback to _onClick(), while the
 * selection setters change the checks without calling the group's callback.
 */
#include "engine/addons/ui/PxUIRadioGroup.h"

#include "engine/addons/ui/BorderDef.h"
#include "engine/addons/ui/FontDef.h"
#include "engine/addons/ui/PxUI.h"
#include "engine/addons/ui/PxUIAssets.h"
#include "engine/addons/ui/PxUIDefaultImages.h"

#include <algorithm>
#include <cmath>

RT_REGISTER_CLASS(PxUIRadioGroup)

PxUIRadioGroup::PxUIRadioGroup(double x, double y, Ids ids, Labels labels, Callback cb, double ySpace, int32_t width,
                               int32_t height, int32_t labelWidth, std::string moreString, PxPointPtr prevOffset,
                               PxPointPtr nextOffset, PxUIList::ButtonPtr prevButton, PxUIList::ButtonPtr nextButton)
    : PxUIGroup(), callback(std::move(cb)), _labels(labels ? std::move(labels) : Labels(Ids{})), _ids(std::move(ids)),
      _label_width(labelWidth), _width(width), _height(height), _y_space(ySpace), _x(x), _y(y),
      _moreString(std::move(moreString)), _prevOffset(std::move(prevOffset)), _nextOffset(std::move(nextOffset)),
      _prevButton(std::move(prevButton)), _nextButton(std::move(nextButton)) {}

// Construction and build() are separate steps because _refreshRadios() calls shared_from_this(),
// which fails until a shared pointer owns the group, so it cannot run from the constructor.
std::shared_ptr<PxUIRadioGroup> PxUIRadioGroup::make(double x, double y, Ids ids, Labels labels, Callback cb,
                                                     double ySpace, int32_t width, int32_t height, int32_t labelWidth,
                                                     std::string moreString, PxPointPtr prevOffset,
                                                     PxPointPtr nextOffset, PxUIList::ButtonPtr prevButton,
                                                     PxUIList::ButtonPtr nextButton) {
    auto g = std::make_shared<PxUIRadioGroup>(x, y, std::move(ids), std::move(labels), std::move(cb), ySpace, width,
                                              height, labelWidth, std::move(moreString), std::move(prevOffset),
                                              std::move(nextOffset), std::move(prevButton), std::move(nextButton));
    g->build();
    return g;
}

void PxUIRadioGroup::build() {
    if (_built) return;
    _built = true;
    _list = PxUIList::make(0, 0, {}, 0, 0, _moreString, PxUIList::STACK_VERTICAL, 0, std::move(_prevOffset),
                           std::move(_nextOffset), std::move(_prevButton), std::move(_nextButton));
    add(_list);
    Ids ids = std::move(_ids);
    Labels labels = std::move(_labels);
    updateRadios(std::move(ids), std::move(labels));
    loadGraphics();  // rebuilds the radios with the radio images
    setPosition(_x, _y);
}

void PxUIRadioGroup::updateRadios(Ids ids, Labels labels) {
    _ids = std::move(ids);
    _labels = std::move(labels);
    for (auto& r : _list_radios) r->set_visible(false);
    _refreshRadios();
}

void PxUIRadioGroup::loadGraphics(PxUICheckBox::Image box, PxUICheckBox::Image dot) {
    // A sprite's own graphic wins, then the given asset; the fallback serves only when both are
    // missing.
    const auto pick = [](const PxUICheckBox::Image& img, const char* fallback) {
        if (img.sprite) return PxGraphicAsset(img.sprite->graphic);
        return img.asset.isNull() ? PxGraphicAsset(fallback) : img.asset;
    };
    _box_asset = pick(box, PxUIAssets::IMG_RADIO);
    _dot_asset = pick(dot, PxUIAssets::IMG_RADIO_DOT);
    for (const PxGraphicAsset* a : {&_box_asset, &_dot_asset})
        if (a->key) PxUIDefaultImages::get(*a->key);
    for (auto& r : _list_radios) {
        r->box->loadGraphic(_box_asset, true);
        r->mark->loadGraphic(_dot_asset);
    }
    _refreshRadios();
}

// Places one radio per id, _y_space apart, and fits the list to them. Without a list, before
// build() or after destroy(), it does nothing. The selected index is left as it was.
void PxUIRadioGroup::_refreshRadios() {
    if (!_list) return;
    const double xx = x;
    double yy = y;
    double maxX = 0, maxY = 0;
    _list->_skipRefresh = true;
    for (size_t i = 0; i < _ids.size(); ++i) {
        const std::string& id = _ids[i];
        // An id without a label is shown in angle brackets: ids {easy, hard} with the single label
        // Easy give "Easy" and "<hard>".
        const std::string label = _labels && i < _labels->size() ? (*_labels)[i] : "<" + id + ">";
        PxUICheckBoxPtr radio;
        if (i < _list_radios.size()) {
            radio = _list_radios[i];
            radio->set_visible(true);
            radio->set_text(label);
            if (i == 0)
                radio->setPosition(xx, yy);
            else
                radio->setPosition(std::trunc(xx), std::trunc(yy));
        } else {
            auto list = rt::makeArray({rt::Dynamic(id), rt::Dynamic(false)});
            radio = PxUICheckBox::make(0, 0, _box_asset, _dot_asset, label, _label_width, list);
            radio->broadcastToPxUI = false;
            // Weak pointers, because the group holds the radio and the radio holds this callback;
            // strong ones would form a cycle that keeps both alive. If either is gone, the click
            // is dropped.
            std::weak_ptr<PxUIRadioGroup> self = std::static_pointer_cast<PxUIRadioGroup>(shared_from_this());
            std::weak_ptr<PxUICheckBox> weakRadio = radio;
            radio->callback = [self, weakRadio] {
                const auto g = self.lock();
                const auto r = weakRadio.lock();
                if (g && r) g->_onCheckBoxEvent(r);
            };
            _list->add(radio);
            radio->setPosition(std::trunc(xx), std::trunc(yy));
            radio->set_text(label);
            // Later radios take their style, button size and text offsets from the first, so they
            // match it even if it was changed after it was made. A missing activeStyle is also
            // filled here, since makeActiveStyle() needs a radio already in _list_radios.
            if (!_list_radios.empty()) {
                const auto& first = _list_radios.front();
                radio->button->copyStyle(*first->button);
                if (!activeStyle) {
                    activeStyle = makeActiveStyle();
                    updateActives();
                }
                radio->button->set_width(first->button->get_width());
                radio->button->set_height(first->button->get_height());
                radio->set_textX(first->textX);
                radio->set_textY(first->textY);
            }
            _list_radios.push_back(radio);
            _list_active.push_back(true);
        }
        maxX = std::max(maxX, xx + radio->get_width());
        maxY = std::max(maxY, yy + radio->get_height());
        yy += _y_space;
    }
    // The list only grows here; a smaller size is ignored. With y at 10, a _y_space of 25 and
    // three radios 20 high, the last starts at 60, maxY is 80, and the list becomes 85 high if it
    // was lower.
    if (!fixedSize) {
        // The sizes are screen coordinates, so the group's own position counts in them.
        const double newW = maxX + 5, newH = maxY + 5;
        if (newW > _list->get_width()) _list->set_width(newW);
        if (newH > _list->get_height()) _list->set_height(newH);
    }
    _list->_skipRefresh = false;
    if (fixedSize) _list->refreshList();
    updateActives();
}

// The bound is the id list, not the radio pool, so a hidden leftover radio normally has no id
// here, and neither has -1, the index for no selection.
std::optional<std::string> PxUIRadioGroup::getId(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= _ids.size()) return std::nullopt;
    return _ids[index];
}

std::optional<std::string> PxUIRadioGroup::getLabel(int32_t index) const {
    if (!_labels || index < 0 || static_cast<size_t>(index) >= _labels->size()) return std::nullopt;
    return (*_labels)[index];
}

// The bound is the number of radios made, hidden ones included, so the index may lie past the ids;
// the gap is then filled with empty ids. Only the stored id changes, not the text on the radio.
bool PxUIRadioGroup::updateId(int32_t index, const std::string& id) {
    if (index < 0 || index >= get_numRadios()) return false;
    if (static_cast<size_t>(index) >= _ids.size()) _ids.resize(index + 1);
    _ids[index] = id;
    return true;
}

bool PxUIRadioGroup::updateLabel(int32_t index, const std::string& label) {
    if (index < 0 || index >= get_numRadios()) return false;
    if (!_labels) _labels.emplace();
    // A slot opened by this resize holds an empty label, which counts as present, so the next
    // refresh shows it blank instead of falling back to the bracketed id.
    if (static_cast<size_t>(index) >= _labels->size()) _labels->resize(index + 1);
    (*_labels)[index] = label;
    auto& radio = _list_radios[index];
    radio->button->set_width(_label_width);
    radio->set_text(label);
    return true;
}

bool PxUIRadioGroup::getIsVisible(int32_t index) const {
    if (index < 0 || index >= get_numRadios()) return false;
    return _list_radios[index]->visible;
}

void PxUIRadioGroup::show(bool value) {
    if (!_list) return;
    _list->forEach([value](auto& s) { s->set_visible(value); });
}

void PxUIRadioGroup::setRadioActive(int32_t index, bool value) {
    if (index >= 0 && static_cast<size_t>(index) < _list_active.size()) _list_active[index] = value;
    updateActives();
}

// Applies _list_active to the radios. A radio without a flag counts as inactive, and a null style
// is skipped, so with no inactiveStyle an inactive radio keeps the style it last had.
void PxUIRadioGroup::updateActives() {
    for (size_t i = 0; i < _list_radios.size(); ++i) {
        const bool flag = i < _list_active.size() && _list_active[i];
        auto& radio = _list_radios[i];
        radio->set_active(flag);
        const auto& style = flag ? activeStyle : inactiveStyle;
        if (style) style->applyToCheck(rt::Dynamic(std::static_pointer_cast<rt::Object>(radio)));
    }
}

CheckStylePtr PxUIRadioGroup::makeActiveStyle() const {
    if (_list_radios.empty()) return nullptr;
    const auto label = _list_radios.front()->getLabel();
    if (!label) return nullptr;
    return std::make_shared<CheckStyle>(
        0xFFFFFF, FontDef::copyFromPxText(*label), label->get_alignment(), label->color,
        std::make_shared<BorderDef>(label->borderStyle, label->borderColor, label->borderSize, label->borderQuality));
}

bool PxUIRadioGroup::set_clickable(bool value) {
    _clickable = value;
    for (auto& r : _list_radios) r->set_active(value);
    return value;
}

void PxUIRadioGroup::_checkOnly(int32_t index) {
    for (size_t i = 0; i < _list_radios.size(); ++i) _list_radios[i]->set_checked(static_cast<int32_t>(i) == index);
}

int32_t PxUIRadioGroup::set_selectedIndex(int32_t value) {
    _selected = value;
    // With three radios, 1 checks the second and is returned, while 5 matches none, so all are
    // unchecked and -1 is stored and returned.
    _checkOnly(value);
    if (value >= 0 && value < get_numRadios()) return value;
    _selected = -1;
    return -1;
}

std::optional<std::string> PxUIRadioGroup::get_selectedId() const { return getId(_selected); }

void PxUIRadioGroup::_selectMatching(std::optional<std::string> (PxUIRadioGroup::*read)(int32_t) const,
                                     const std::optional<std::string>& value) {
    // Starting from no selection means that a value found nowhere leaves every radio unchecked and
    // -1 selected.
    _selected = -1;
    for (size_t i = 0; i < _list_radios.size(); ++i) {
        const bool match = (this->*read)(static_cast<int32_t>(i)) == value;  // two missing entries count as equal
        _list_radios[i]->set_checked(match);
        if (match) _selected = static_cast<int32_t>(i);
    }
}

std::optional<std::string> PxUIRadioGroup::set_selectedId(const std::optional<std::string>& value) {
    _selectMatching(&PxUIRadioGroup::getId, value);
    // Read back, not echoed: an unknown id returns nothing, which tells the caller that it was not
    // found.
    return get_selectedId();
}

std::optional<std::string> PxUIRadioGroup::get_selectedLabel() const { return getLabel(_selected); }

std::optional<std::string> PxUIRadioGroup::set_selectedLabel(const std::optional<std::string>& value) {
    _selectMatching(&PxUIRadioGroup::getLabel, value);
    return get_selectedLabel();
}

CheckStylePtr PxUIRadioGroup::set_activeStyle(CheckStylePtr style) {
    activeStyle = std::move(style);
    updateActives();
    return activeStyle;
}

CheckStylePtr PxUIRadioGroup::set_inactiveStyle(CheckStylePtr style) {
    inactiveStyle = std::move(style);
    updateActives();
    return inactiveStyle;
}

bool PxUIRadioGroup::set_skipButtonUpdate(bool value) {
    skipButtonUpdate = value;
    for (auto& r : _list_radios) r->set_skipButtonUpdate(value);
    return value;
}

bool PxUIRadioGroup::_onClick(const PxUICheckBoxPtr& box, bool doCallbacks) {
    if (!_clickable) return false;
    for (size_t i = 0; i < _list_radios.size(); ++i) {
        _list_radios[i]->set_checked(false);
        if (_list_radios[i] == box) {
            _list_radios[i]->set_checked(true);
            _selected = static_cast<int32_t>(i);
        }
    }
    if (doCallbacks) {
        // The id is read once, before the callback, so the event reports the clicked choice even
        // if the callback selects another. The callback is copied because it may replace the
        // member or destroy the group while it runs.
        const auto id = get_selectedId();
        if (const auto cb = callback) cb(id);
        if (broadcastToPxUI)
            PxUI::event(CLICK_EVENT, rt::Dynamic(std::static_pointer_cast<rt::Object>(shared_from_this())),
                        id ? rt::Dynamic(*id) : rt::Dynamic(), params);
    }
    return true;
}

double PxUIRadioGroup::set_width(double value) {
    PxUIGroup::set_width(value);
    if (fixedSize && _list) _list->set_width(value);
    return value;
}

double PxUIRadioGroup::set_height(double value) {
    PxUIGroup::set_height(value);
    if (fixedSize && _list) _list->set_height(value);
    return value;
}

PxPointPtr PxUIRadioGroup::setLineScroll(int32_t index, std::optional<int32_t> lines) {
    if (!_list) return PxPoint::get(0, 0);
    _list->set_scrollIndex(index);
    // Four lines at a _y_space of 25 ask for a height of 101. set_height() passes it to the list
    // only when fixedSize is set. The hidden counts are read last, after both the scroll and the
    // resize.
    if (lines && _list->stacking == PxUIList::STACK_VERTICAL) set_height(*lines * _y_space + 1);
    return PxPoint::get(_list->amountPrevious, _list->amountNext);
}

void PxUIRadioGroup::destroy() {
    if (_destroyed) return;
    _destroyed = true;
    // The list is a member and owns the radios; destroying the group destroys each once.
    PxUIGroup::destroy();
    _list_radios.clear();
    _list_active.clear();
    // With the list gone, later calls to _refreshRadios(), show() and setLineScroll() return
    // early.
    _list = nullptr;
    _ids.clear();
    _labels.reset();
    callback = nullptr;
}

// selectedIndex and clickable are registered with their setters, so writing them updates the
// radios too. fixedSize is a bare field: writing it resizes nothing until the next refresh or size
// change.
void PxUIRadioGroup::describe(rt::ClassBuilder<PxUIRadioGroup>& c) {
    c.name("engine.addons.ui.PxUIRadioGroup").parent<PxUIGroup>();
    c.property("selectedIndex", &PxUIRadioGroup::get_selectedIndex, &PxUIRadioGroup::set_selectedIndex);
    c.property("clickable", &PxUIRadioGroup::get_clickable, &PxUIRadioGroup::set_clickable);
    c.field("fixedSize", &PxUIRadioGroup::fixedSize);
}
