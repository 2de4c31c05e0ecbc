/*
 * Filters, ranks and shows name candidates in a fixed set of row objects that are reused as the
 * list scrolls. show stores the candidates and set_filter narrows them through filterItems and
 * setItems, which puts the highlight back on the first item. Keys come from a stage listener: the
 * arrows go through updateIndices and then updateEntries, which redraws labels, highlight and
 * scroll bar. Indices count within the filtered items, and a row is an index less
 * lowerVisibleIndex.
 */
#include "engine/system/debug/completion/CompletionList.h"

#include "engine/PxG.h"
#include "engine/system/debug/completion/CompletionListEntry.h"
#include "engine/system/debug/completion/CompletionListScrollBar.h"
#include "platform/display/Stage.h"
#include "platform/events/KeyboardEvent.h"
#include "runtime/Str.h"

#include <algorithm>

using platform::EventListener;
using platform::KeyboardEvent;

namespace {
EventListener completionKeyListener(CompletionList* list) {
    return EventListener::method<CompletionList, &CompletionList::onKeyDown>(list);
}

std::string completionLower(const std::string& s) {
    std::string out = s;
    // The unsigned char parameter matters, as tolower is undefined for negative values other than
    // EOF.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}
}  // namespace

CompletionList::CompletionList(int32_t rows) {
    rows_ = std::max(1, rows);
    platform::Sprite::setVisible(false);
    upperVisibleIndex = rows_ - 1;
    actualHeight = rows_ * CompletionListEntry::HEIGHT;
    createPopupEntries(rows_);
    createScrollBar();
    // Needs the entries made above. No callback can be set yet, so nobody is told of this first
    // selection.
    updateSelectedItem();
    // Without a stage at this moment the list never hears keys, since nothing here tries again
    // later.
    if (platform::Stage* s = PxG::get_stage()) {
        stage_ = s->weak_from_this();
        s->addEventListener(KeyboardEvent::KEY_DOWN, completionKeyListener(this));
    }
}

CompletionList::~CompletionList() { destroy(); }

void CompletionList::destroy() {
    if (auto s = stage_.lock()) s->removeEventListener(KeyboardEvent::KEY_DOWN, completionKeyListener(this));
    stage_.reset();
}

void CompletionList::createPopupEntries(int32_t rows) {
    for (int32_t i = 0; i < rows; ++i) {
        auto entry = std::make_shared<CompletionListEntry>();
        entries.push_back(entry);
        addChild(entry);
        entry->setY(CompletionListEntry::HEIGHT * i);
    }
}

void CompletionList::createScrollBar() {
    scrollBar = std::make_shared<CompletionListScrollBar>(CompletionListEntry::WIDTH, 0, 5, actualHeight);
    addChild(scrollBar);
}

void CompletionList::show(double x, const std::vector<std::string>& candidates) {
    platform::Sprite::setVisible(true);
    setX(x);
    originalItems = candidates;
    // An unset filter and an empty one differ, so coming from an unset filter this rebuilds the
    // items from the new candidates.
    set_filter(std::string());
    updateEntries();
}

// y is the bottom edge, so the pop-up sits above it: with actualHeight 100, setY(300) puts the top
// at 200.
void CompletionList::setY(double y) { platform::Sprite::setY(y - actualHeight); }

void CompletionList::close() {
    platform::Sprite::setVisible(false);
    // Resetting the filter with no candidates closes again; that inner close only hides.
    if (closing_) return;
    closing_ = true;
    set_filter(std::nullopt);
    closing_ = false;
    // Called last, once the filter has been reset and the list can be shown again.
    if (closed) closed();
}

CompletionList::Filter CompletionList::set_filter(Filter value) {
    if (value == filter) return value;
    setItems(filterItems(value));
    // Stored after setItems, so a selectionChanged callback fired from there does not see the new
    // filter yet.
    filter = value;
    return value;
}

void CompletionList::setItems(const std::optional<std::vector<std::string>>& list) {
    if (!list) return;
    // close may itself rebuild items while resetting the filter, so the assignment must follow it.
    if (list->empty()) close();
    items = *list;
    selectedIndex = 0;
    lowerVisibleIndex = 0;
    upperVisibleIndex = rows_ - 1;
    updateEntries();
}

// Matching ignores case, while the ranking gets the filter as typed. An unset or empty filter is
// found in every candidate and keeps their order.
std::vector<std::string> CompletionList::filterItems(const Filter& f) const {
    const std::string wanted = f.value_or("");
    const std::string needle = completionLower(wanted);
    std::vector<std::string> out;
    for (const auto& item : originalItems)
        if (completionLower(item).find(needle) != std::string::npos) out.push_back(item);
    return sortItems(out, wanted);
}

std::vector<std::string>& CompletionList::sortItems(std::vector<std::string>& list, const std::string& f) {
    if (f.empty()) return list;
    // For "pos" the order is "pos", "position", "_pos", "compose": rank first, then length. The
    // stable sort leaves full ties in candidate order.
    std::stable_sort(list.begin(), list.end(), [&](const std::string& a, const std::string& b) {
        const int32_t ra = startsWithExt(a, f), rb = startsWithExt(b, f);
        if (ra != rb) return ra > rb;
        return a.size() < b.size();
    });
    return list;
}

// Gives 2 for a plain prefix, 1 for a prefix after leading underscores and 0 otherwise, minding
// case.
int32_t CompletionList::startsWithExt(const std::string& text, const std::string& prefix) {
    if (text.rfind(prefix, 0) == 0) return 2;
    const std::size_t start = text.find_first_not_of('_');
    if (start != std::string::npos && text.compare(start, prefix.size(), prefix) == 0 &&
        text.size() - start >= prefix.size())
        return 1;
    return 0;
}

// With no items this gives -1, which itemAt answers with nullopt.
int32_t CompletionList::bound(int32_t index) const {
    return std::min(std::max(index, 0), static_cast<int32_t>(items.size()) - 1);
}

void CompletionList::updateIndices(int32_t step) {
    selectedIndex = bound(selectedIndex + step);
    // The highlight is still in view, so the rows need not scroll.
    if (lowerVisibleIndex <= selectedIndex && selectedIndex <= upperVisibleIndex) return;
    // With 20 items in 5 rows showing 0 to 4, Down from item 4 selects 5 and shows 1 to 5. The
    // tests below restore a full span of rows at either end; with no items all three indices are
    // -1 and the first test returns.
    lowerVisibleIndex = bound(lowerVisibleIndex + step);
    upperVisibleIndex = bound(upperVisibleIndex + step);
    const auto count = static_cast<int32_t>(items.size());
    if (upperVisibleIndex - lowerVisibleIndex == count) return;
    if (lowerVisibleIndex == 0) upperVisibleIndex = rows_ - 1;
    else if (upperVisibleIndex == count - 1) lowerVisibleIndex = count - rows_;
}

void CompletionList::updateEntries() {
    updateLabels();
    updateSelectedItem();
    scrollBar->updateHandle(lowerVisibleIndex, static_cast<int32_t>(items.size()), rows_);
}

std::optional<std::string> CompletionList::itemAt(int32_t index) const {
    if (index < 0 || index >= static_cast<int32_t>(items.size())) return std::nullopt;
    return items[static_cast<size_t>(index)];
}

void CompletionList::updateLabels() {
    for (int32_t i = 0; i < static_cast<int32_t>(entries.size()); ++i)
        entries[static_cast<size_t>(i)]->setItem(itemAt(lowerVisibleIndex + i).value_or(""));
}

void CompletionList::updateSelectedItem() {
    for (const auto& e : entries) e->set_selected(false);
    const int32_t row = selectedIndex - lowerVisibleIndex;
    if (row >= 0 && row < static_cast<int32_t>(entries.size())) entries[static_cast<size_t>(row)]->set_selected(true);
    // Fires on each refresh, even if the selection is unchanged.
    if (selectionChanged) selectionChanged(itemAt(selectedIndex));
}

void CompletionList::onKeyDown(platform::Event& event) {
    // The listener stays on the stage while the list is hidden, so keys must be ignored here.
    if (!visible()) return;
    auto* k = dynamic_cast<KeyboardEvent*>(&event);
    if (!k) return;
    switch (k->keyCode) {
    case 13:
        // Must precede close, which resets the filter and with it the items and the selection.
        if (completed) completed(itemAt(selectedIndex));
        close();
        break;
    case 27: close(); break;
    case 38:
        updateIndices(-1);
        updateEntries();
        break;
    case 40:
        updateIndices(1);
        updateEntries();
        break;
    default: updateEntries(); break;
    }
}
