#pragma once
// The grid's drawn pieces (notes, labels, trails) kept from one redraw to the next. A page turn
// redraws two sections; making every note anew loads its skin, builds its colour-swap shader and
// lays out its label, which is most of a page turn's time. A kept piece is handed out again only
// for what it was made as (its kind), and only when nothing but the pool still holds it.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

template <class T>
class ChartGridPool {
public:
    // A free piece made as `kind`, or null. `prefer` picks the first that it accepts, when any
    // does (a label that already shows the wanted text); otherwise the last freed one.
    template <class Prefer>
    std::shared_ptr<T> take(const std::string& kind, Prefer&& prefer) {
        const auto found = free_.find(kind);
        if (found == free_.end() || found->second.empty()) return nullptr;
        std::vector<std::shared_ptr<T>>& list = found->second;
        size_t at = list.size() - 1;
        for (size_t i = 0; i < list.size(); ++i)
            if (prefer(*list[i])) {
                at = i;
                break;
            }
        std::shared_ptr<T> piece = std::move(list[at]);
        list[at] = std::move(list.back());
        list.pop_back();
        return piece;
    }
    std::shared_ptr<T> take(const std::string& kind) {
        return take(kind, [](const T&) { return false; });
    }
    // A piece the grid shows from now on, made as `kind`.
    void shown(std::string kind, std::shared_ptr<T> piece) { shown_.emplace_back(std::move(kind), std::move(piece)); }
    // Every shown piece is taken off the grid: those nothing else holds any more become free, to
    // be taken again; `release` lets go of what a free piece still points at first.
    template <class Release>
    void reclaim(Release&& release) {
        for (auto& [kind, piece] : shown_) {
            if (!piece || piece.use_count() != 1) continue;
            release(*piece);
            free_[kind].push_back(std::move(piece));
        }
        shown_.clear();
    }
    void reclaim() {
        reclaim([](T&) {});
    }

private:
    std::vector<std::pair<std::string, std::shared_ptr<T>>> shown_;
    std::map<std::string, std::vector<std::shared_ptr<T>>> free_;
};
