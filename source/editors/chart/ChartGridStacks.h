#pragma once
// The entries of one shown section, gathered into stacks: entries whose notes would be drawn on
// one spot with one look (kind, type, side and label alike) are drawn once, with the longest of
// their trails (which start at one point, in one white: together they show as that one). A chart
// may pile thousands of notes on one spot; drawn one by one they would cost a frame each and look
// like one note anyway. Every entry stays in the chart and keeps its own play-back (its receptor
// light and hit sound, its time against the song): the stack's note shows what its entries
// together would.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class Note;

template <class Look>
class ChartGridStacks {
public:
    // One entry as the play-back sees it, in the order the grid walks the section.
    struct Entry {
        double time = 0;
        double sustain = 0;
        int32_t noteData = 0;
        bool mustPress = false;
        int32_t stack = 0;
    };
    struct Stack {
        Look look;            // of its first entry: the drawn note stands for that one
        int32_t first = 0;    // walk order of its first and last entries
        int32_t last = 0;
        int32_t count = 0;
        // The longest hold of its entries.
        double longest = 0;
        std::shared_ptr<Note> note;
        // This frame: the share of the backdrop its entries let through, and the selection's tint.
        double seeThrough = 1;
        std::optional<int32_t> tint;
    };

    void clear() {
        entries_.clear();
        stacks_.clear();
        stackOf_.clear();
    }
    // The entry drawn as `look`, whose drawing is told apart from others by `key`.
    void add(const std::string& key, const Look& look, Entry entry) {
        const int32_t at = static_cast<int32_t>(entries_.size());
        const auto [found, fresh] = stackOf_.try_emplace(key, static_cast<int32_t>(stacks_.size()));
        if (fresh) stacks_.push_back({look, at, at, 0, entry.sustain, nullptr, 1, std::nullopt});
        Stack& s = stacks_[static_cast<size_t>(found->second)];
        s.last = at;
        ++s.count;
        if (entry.sustain > s.longest || (std::isnan(s.longest) && !std::isnan(entry.sustain))) s.longest = entry.sustain;
        entry.stack = found->second;
        entries_.push_back(entry);
    }
    // The stacks in drawing order: by their last entries, so the one on top is the one that was.
    std::vector<Stack*> drawingOrder() {
        std::vector<Stack*> order;
        order.reserve(stacks_.size());
        for (Stack& s : stacks_) order.push_back(&s);
        std::sort(order.begin(), order.end(), [](const Stack* a, const Stack* b) { return a->last < b->last; });
        return order;
    }
    std::vector<Entry>& entries() { return entries_; }
    std::vector<Stack>& stacks() { return stacks_; }
    Stack& stackOf(const Entry& e) { return stacks_[static_cast<size_t>(e.stack)]; }

private:
    std::vector<Entry> entries_;
    std::vector<Stack> stacks_;
    std::unordered_map<std::string, int32_t> stackOf_;
};
