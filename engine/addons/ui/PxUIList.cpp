/*
 * Keeps a row or column of widgets in a group and lays them out again after each change. The
 * setters, add and the page buttons all end in refreshList, which takes the buttons out, shows or
 * hides each widget, and puts back the buttons that are needed. Until build has run, the refresh
 * is held back because the buttons do not exist yet.
 */
#include "engine/addons/ui/PxUIList.h"

#include "engine/addons/ui/PxUIAssets.h"
#include "engine/addons/ui/PxUIButton.h"
#include "engine/addons/ui/PxUISpriteButton.h"

#include <cmath>

RT_REGISTER_CLASS(PxUIList)

PxUIList::PxUIList(double x, double y, std::vector<PxSpritePtr> widgets, double w, double h, std::string more,
                   int32_t stack, double space, PxPointPtr prevOffset, PxPointPtr nextOffset, ButtonPtr prev,
                   ButtonPtr next)
    : PxUIGroup(x, y), stacking(stack), spacing(space), prevButtonOffset(std::move(prevOffset)),
      nextButtonOffset(std::move(nextOffset)), prevButton(std::move(prev)), nextButton(std::move(next)),
      moreString(std::move(more)), _widgets(std::move(widgets)), _w(w), _h(h) {}

std::shared_ptr<PxUIList> PxUIList::make(double x, double y, std::vector<PxSpritePtr> widgets, double w, double h,
                                         std::string more, int32_t stack, double space, PxPointPtr prevOffset,
                                         PxPointPtr nextOffset, ButtonPtr prev, ButtonPtr next) {
    auto l = std::make_shared<PxUIList>(x, y, std::move(widgets), w, h, std::move(more), stack, space,
                                        std::move(prevOffset), std::move(nextOffset), std::move(prev), std::move(next));
    // Building is a separate step because pageButton uses shared_from_this, which works only once
    // a shared_ptr owns the list.
    l->build();
    return l;
}

PxUIList::ButtonPtr PxUIList::pageButton(ButtonPtr given, int32_t step) {
    // The list owns the button and the button owns this callback; a strong pointer here would form
    // a cycle and neither would be freed.
    std::weak_ptr<PxUIList> self = std::static_pointer_cast<PxUIList>(shared_from_this());
    const auto page = [self, step] {
        if (const auto l = self.lock()) l->onClick(step);
    };
    if (given) {
        // Buttons of other kinds keep the click they came with.
        if (dynamic_cast<PxUIButton*>(given.get()) || dynamic_cast<PxUISpriteButton*>(given.get()))
            given->onUp->callback = page;
        return given;
    }
    const bool horizontal = stacking == STACK_HORIZONTAL;
    const bool prev = step < 0;
    auto b = PxUIButton::make(0, 0, std::string(" "), page);
    b->loadGraphicsUpOverDown(std::string(prev ? (horizontal ? PxUIAssets::IMG_BUTTON_ARROW_LEFT
                                                             : PxUIAssets::IMG_BUTTON_ARROW_UP)
                                               : (horizontal ? PxUIAssets::IMG_BUTTON_ARROW_RIGHT
                                                             : PxUIAssets::IMG_BUTTON_ARROW_DOWN)));
    if (const auto& label = b->label) {
        label->set_fieldWidth(100);
        label->set_width(100);
        // The count 0 only gives the label text to be measured with; refreshList writes the real
        // count when the button is put back.
        label->set_text(getMoreString(0));
        const double bw = b->get_width(), bh = b->get_height();
        // With a button 20 wide and a label 100 wide, the previous label gets offset -80, so both
        // end at the same right edge.
        if (horizontal) {
            // The text goes below the button.
            b->setAllLabelOffsets(prev ? bw - label->get_width() : 0, bh + 2);
            label->set_alignment(prev ? "right" : "left");
        } else {
            // The text goes to the right of the button.
            b->setAllLabelOffsets(0, 0);
            // The previous label lines up with the button's bottom edge, the next label with its
            // top edge.
            b->setCenterLabelOffset(bw + 2, prev ? bh - label->get_height() : 0);
            label->set_alignment("left");
        }
    }
    return b;
}

void PxUIList::build() {
    // A second call would add the widgets and make the buttons again.
    if (_built) return;
    _built = true;
    std::vector<PxSpritePtr> widgets = std::move(_widgets);
    // These adds trigger no layout, since _skipRefresh starts out true; refreshList would
    // otherwise use page buttons that are still null.
    for (const PxSpritePtr& w : widgets) add(w);
    prevButton = pageButton(prevButton, -1);
    nextButton = pageButton(nextButton, 1);
    if (!prevButtonOffset) prevButtonOffset = PxPoint::get(0, 0);
    if (!nextButtonOffset) nextButtonOffset = PxPoint::get(0, 0);
    _skipRefresh = false;
    // Sets both sizes and runs the first real layout.
    setSize(_w, _h);
}

PxSpritePtr PxUIList::add(const PxSpritePtr& sprite) {
    PxSpritePtr added = PxUIGroup::add(sprite);
    refreshList();
    return added;
}

// Replaces each "<X>" with the count: "<X> more..." with 3 becomes "3 more...". The search goes on
// after the mark just replaced, and a text without a mark comes back unchanged.
std::string PxUIList::getMoreString(int32_t count) const {
    const std::string n = std::to_string(count);
    std::string out;
    size_t at = 0;
    for (size_t hit; (hit = moreString.find("<X>", at)) != std::string::npos; at = hit + 3) out += moreString.substr(at, hit - at) + n;
    return out + moreString.substr(at);
}

void PxUIList::refreshList() {
    if (_skipRefresh || _destroyed || !_sprites) return;
    // The list's size is the window it was given, so it must not follow the members that come and
    // go below.
    autoBounds = false;
    // The buttons leave the group first, so the loop below neither stacks them nor counts them as
    // widgets.
    for (const ButtonPtr& b : {prevButton, nextButton})
        if (b && hasThis(b)) PxUIGroup::remove(b, true);
    const double listW = get_width(), listH = get_height();
    // Placed relative to the list; adding them back shifts them by its position.
    if (stacking == STACK_HORIZONTAL) {
        prevButton->setPosition(prevButtonOffset->x - prevButton->get_width() - 2, prevButtonOffset->y);
        nextButton->setPosition(listW + nextButtonOffset->x + 2, nextButtonOffset->y);
    } else {
        prevButton->setPosition(prevButtonOffset->x, prevButtonOffset->y - prevButton->get_height() - 2);
        nextButton->setPosition(nextButtonOffset->x, listH + nextButtonOffset->y + 2);
    }
    // Drops fractions towards zero, so the buttons sit on whole pixels.
    for (const ButtonPtr& b : {prevButton, nextButton}) b->setPosition(std::trunc(b->x), std::trunc(b->y));

    const bool vertical = stacking == STACK_VERTICAL;
    double offset = 0;
    int32_t last = 0;
    // A copy, so the loop does not depend on the group's own list staying unchanged.
    const std::vector<PxBasicPtr> members = *_sprites;
    for (size_t i = 0; i < members.size(); ++i) {
        auto* widget = dynamic_cast<PxSprite*>(members[i].get());
        if (!widget) continue;
        bool show = false;
        if (static_cast<int32_t>(i) >= scrollIndex) {
            const double extent = vertical ? widget->get_height() : widget->get_width();
            const double room = vertical ? listH : listW;
            // The spacing after a widget is not part of its fit. With room 100, widgets of 30 and
            // spacing 5, the offsets are 0, 35 and 70; the third ends at exactly 100 and is still
            // shown.
            show = room <= 0 || offset + extent <= room;
        }
        if (show) {
            // A hidden list shows none of its widgets, so none of them takes the pointer.
            widget->set_active(true);
            widget->set_visible(visible);
            if (vertical) widget->setPosition(x, y + offset);
            else widget->setPosition(x + offset, y);
            offset += (vertical ? widget->get_height() : widget->get_width()) + spacing;
            last = static_cast<int32_t>(i);
        } else {
            widget->setPosition(0, 0);
            widget->set_active(false);
            widget->set_visible(false);
        }
    }
    amountPrevious = scrollIndex;
    // With five widgets and the third (index 2) shown last, 5 - 2 - 1 leaves 2 after the window.
    amountNext = static_cast<int32_t>(members.size()) - last - 1;
    const auto putBack = [this](const ButtonPtr& b, int32_t amount) {
        if (amount <= 0) return;
        // Calls the group's add, not the list's own, which would start refreshList again from
        // within itself.
        PxUIGroup::add(b);
        b->set_visible(visible);
        if (auto* text = dynamic_cast<PxUIButton*>(b.get()); text && text->label)
            text->label->set_text(getMoreString(amount));
    };
    putBack(prevButton, amountPrevious);
    putBack(nextButton, amountNext);
}

void PxUIList::onClick(int32_t step) {
    // A button held elsewhere can still be clicked after the list was destroyed, when the offsets
    // and buttons are gone.
    if (_destroyed) return;
    set_scrollIndex(scrollIndex + step);
}

int32_t PxUIList::set_scrollIndex(int32_t value) {
    scrollIndex = value;
    refreshList();
    return value;
}

int32_t PxUIList::set_stacking(int32_t value) {
    stacking = value;
    refreshList();
    return value;
}

double PxUIList::set_spacing(double value) {
    spacing = value;
    refreshList();
    return value;
}

std::string PxUIList::set_moreString(const std::string& value) {
    moreString = value;
    refreshList();
    return value;
}

double PxUIList::set_width(double value) {
    width = value;
    refreshList();
    return value;
}

double PxUIList::set_height(double value) {
    height = value;
    refreshList();
    return value;
}

void PxUIList::setSize(double w, double h) {
    // The earlier flag is restored, not cleared, so a call made inside a caller's batch does not
    // end that batch. Outside one, two size changes cost a single layout.
    const bool suspended = _skipRefresh;
    _skipRefresh = true;
    set_width(w);
    set_height(h);
    _skipRefresh = suspended;
    refreshList();
}

bool PxUIList::set_visible(bool value) {
    PxUIGroup::set_visible(value);
    // Comes after the group's own change, so widgets outside the window end up hidden even when
    // the list is shown.
    refreshList();
    return value;
}

void PxUIList::destroy() {
    if (_destroyed) return;
    // Set before anything is released: from here on refreshList returns at once and never touches
    // the cleared buttons and offsets.
    _destroyed = true;
    // The page buttons belong to the list: those out of the group are destroyed here, the
    // others with the members.
    for (ButtonPtr* b : {&prevButton, &nextButton}) {
        // Has to run while the group still has its members, because hasThis decides who destroys
        // the button.
        if (*b && !hasThis(*b)) (*b)->destroy();
        *b = nullptr;
    }
    for (PxPointPtr* p : {&prevButtonOffset, &nextButtonOffset}) {
        if (*p) (*p)->put();
        *p = nullptr;
    }
    PxUIGroup::destroy();
}

void PxUIList::describe(rt::ClassBuilder<PxUIList>& c) {
    c.name("engine.addons.ui.PxUIList").parent<PxUIGroup>();
    c.constant("STACK_HORIZONTAL", STACK_HORIZONTAL);
    c.constant("STACK_VERTICAL", STACK_VERTICAL);
    // Writes by property go through the setters, so they lay the list out again; the two amounts
    // below are plain results of the last layout.
    c.property("scrollIndex", &PxUIList::scrollIndex, &PxUIList::set_scrollIndex);
    c.property("stacking", &PxUIList::stacking, &PxUIList::set_stacking);
    c.property("spacing", &PxUIList::spacing, &PxUIList::set_spacing);
    c.property("moreString", &PxUIList::moreString, &PxUIList::set_moreString);
    c.field("amountPrevious", &PxUIList::amountPrevious);
    c.field("amountNext", &PxUIList::amountNext);
    c.method("refreshList", &PxUIList::refreshList);
    c.method("safeAdd", &PxUIList::safeAdd);
    c.method("getMoreString", &PxUIList::getMoreString);
}
