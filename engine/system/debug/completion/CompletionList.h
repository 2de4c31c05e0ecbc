#pragma once
// The name-completion pop-up: the candidates that contain the filter, best matches first, in a
// fixed number of rows with one highlighted and a scroll bar. Up and Down move the highlight,
// Enter accepts, Escape dismisses; the owner hears of it through three callbacks.

#include "platform/display/Sprite.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform { class Event; }
class CompletionListEntry;
class CompletionListScrollBar;

class CompletionList : public platform::Sprite {
public:
    using Filter = std::optional<std::string>;

    explicit CompletionList(int32_t rows);
    ~CompletionList() override;

    void show(double x, const std::vector<std::string>& candidates);
    void setY(double y);
    void close();
    Filter set_filter(Filter value);
    void setItems(const std::optional<std::vector<std::string>>& list);
    std::vector<std::string> filterItems(const Filter& filter) const;
    static std::vector<std::string>& sortItems(std::vector<std::string>& list, const std::string& filter);
    static int32_t startsWithExt(const std::string& text, const std::string& prefix);
    int32_t bound(int32_t index) const;
    void updateIndices(int32_t step);
    void updateEntries();
    void updateLabels();
    void updateSelectedItem();
    void onKeyDown(platform::Event& event);
    // Takes the key listener off the stage; the list may then be freed.
    void destroy();

    std::function<void(const std::optional<std::string>&)> completed;
    std::function<void(const std::optional<std::string>&)> selectionChanged;
    std::function<void()> closed;
    Filter filter;
    std::vector<std::string> items;
    std::vector<std::shared_ptr<CompletionListEntry>> entries;
    std::vector<std::string> originalItems;
    int32_t selectedIndex = 0;
    int32_t lowerVisibleIndex = 0;
    int32_t upperVisibleIndex = 0;
    std::shared_ptr<CompletionListScrollBar> scrollBar;
    int32_t actualHeight = 0;

private:
    std::optional<std::string> itemAt(int32_t index) const;
    void createPopupEntries(int32_t rows);
    void createScrollBar();
    int32_t rows_ = 1;
    std::weak_ptr<platform::DisplayObject> stage_;
    bool closing_ = false;
};
