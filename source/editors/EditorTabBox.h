#pragma once
// The chart editor's panel box: a row of tab buttons over a dark body showing one page at a
// time. It stands in for the toolkit's tab menu until that is in the build, with the part of its
// interface the editor uses (addGroup, resize, selected_tab), so swapping it is a type change.

#include "engine/addons/ui/PxUIGroup.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class PxButton;
class PxUI;

class EditorTabBox : public PxUIGroup {
    RT_CLASS(EditorTabBox)

public:
    using Tab = std::pair<std::string, std::string>;  // name, label
    explicit EditorTabBox(std::vector<Tab> tabs = {});

    // The page whose name matches a tab becomes that tab's content; the first one is shown.
    void addGroup(const std::shared_ptr<PxUI>& page);
    void resize(double width, double height);
    int32_t get_selected_tab() const { return selected; }
    int32_t set_selected_tab(int32_t index);
    void set_selected_tab_id(const std::string& name);
    std::string selectedName() const;

    static constexpr double TAB_HEIGHT = 20;

private:
    void layout();
    std::vector<Tab> tabs_;
    std::vector<std::shared_ptr<PxButton>> buttons_;
    std::vector<std::shared_ptr<PxUI>> pages_;
    std::shared_ptr<PxSprite> body_;
    double width_ = 300, height_ = 400;
    int32_t selected = 0;
};
