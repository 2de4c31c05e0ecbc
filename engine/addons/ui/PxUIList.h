#pragma once
// A window onto a row or column of widgets: from the scroll index on, the widgets that fit in
// the window's width (or height) are shown one after another, the others hidden; page buttons
// beside the window, present only while widgets are hidden on their side, move it by one widget
// and say how many are hidden ("<X> more..."). A size of 0 or less sets no limit.
// Make it with PxUIList::make(...).

#include "engine/addons/ui/PxUIGroup.h"
#include "engine/addons/ui/PxUITypedButton.h"

#include <memory>
#include <string>
#include <vector>

class PxUIList : public PxUIGroup {
    RT_CLASS(PxUIList)

public:
    static constexpr int32_t STACK_HORIZONTAL = 0;
    static constexpr int32_t STACK_VERTICAL = 1;
    using ButtonPtr = std::shared_ptr<PxUITypedButtonBase>;

    explicit PxUIList(double x = 0, double y = 0, std::vector<PxSpritePtr> widgets = {}, double w = 0, double h = 0,
                      std::string moreString = "<X> more...", int32_t stacking = STACK_VERTICAL, double spacing = 0,
                      PxPointPtr prevButtonOffset = nullptr, PxPointPtr nextButtonOffset = nullptr,
                      ButtonPtr prevButton = nullptr, ButtonPtr nextButton = nullptr);
    static std::shared_ptr<PxUIList> make(double x = 0, double y = 0, std::vector<PxSpritePtr> widgets = {},
                                          double w = 0, double h = 0, std::string moreString = "<X> more...",
                                          int32_t stacking = STACK_VERTICAL, double spacing = 0,
                                          PxPointPtr prevButtonOffset = nullptr, PxPointPtr nextButtonOffset = nullptr,
                                          ButtonPtr prevButton = nullptr, ButtonPtr nextButton = nullptr);
    void build();

    PxSpritePtr add(const PxSpritePtr& sprite) override;
    PxSpritePtr safeAdd(const PxSpritePtr& sprite) { return PxUIGroup::add(sprite); }
    void refreshList();
    void onClick(int32_t step);
    std::string getMoreString(int32_t count) const;

    int32_t set_scrollIndex(int32_t value);
    int32_t set_stacking(int32_t value);
    double set_spacing(double value);
    std::string set_moreString(const std::string& value);
    double set_width(double value) override;
    double set_height(double value) override;
    void setSize(double w, double h) override;
    bool set_visible(bool value) override;
    void destroy() override;

    int32_t scrollIndex = 0;
    int32_t stacking = STACK_VERTICAL;
    double spacing = 0;
    PxPointPtr prevButtonOffset;
    PxPointPtr nextButtonOffset;
    ButtonPtr prevButton;
    ButtonPtr nextButton;
    std::string moreString;
    int32_t amountPrevious = 0;
    int32_t amountNext = 0;
    // While set, refreshList does nothing; set it to batch changes, then refresh once.
    bool _skipRefresh = true;

private:
    ButtonPtr pageButton(ButtonPtr given, int32_t step);

    std::vector<PxSpritePtr> _widgets;
    double _w, _h;
    bool _built = false, _destroyed = false;
};

using PxUIListPtr = std::shared_ptr<PxUIList>;
