/*
 * Keeps one text field per watch entry. Each update first matches the number of fields to the
 * entries, then rewrites every text, so fields are reused by position and not tied to a particular
 * entry.
 */
#include "engine/system/debug/watch/Watch.h"

#include "engine/PxG.h"
#include "engine/system/debug/DebuggerUtil.h"
#include "engine/system/frontEnds/WatchFrontEnd.h"
#include "platform/text/TextField.h"

namespace {
constexpr double kWatchLineHeight = 15;
}

void Watch::update() {
    // Without a watch front end the list is empty and all lines are removed.
    const auto& entries = PxG::watch ? PxG::watch->entries() : std::vector<WatchEntry>{};
    while (lines_.size() > entries.size()) {
        removeChild(lines_.back().get());
        lines_.pop_back();
    }
    while (lines_.size() < entries.size()) {
        // The current count gives the row: the third field sits 30 below the header.
        auto field = DebuggerUtil::createTextField(2, HEADER_HEIGHT + kWatchLineHeight * static_cast<double>(lines_.size()));
        addChild(field);
        lines_.push_back(field);
    }
    for (size_t i = 0; i < entries.size(); ++i) lines_[i]->setText(entries[i].line());
}

std::vector<std::string> Watch::lines() const {
    std::vector<std::string> out;
    for (const auto& l : lines_) out.push_back(l->text());
    return out;
}

void Watch::destroy() {
    for (const auto& l : lines_) removeChild(l.get());
    lines_.clear();
    Window::destroy();
}
