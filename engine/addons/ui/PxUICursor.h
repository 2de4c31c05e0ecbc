#pragma once
// The keyboard and gamepad widget cursor: a sprite that steps through the widgets registered
// with it and reports its events as callback(code, widget). Reading keys and buttons belongs to
// the cursor's input layer; this keeps the widget list and the location the screens set.

#include "engine/PxSprite.h"
#include "runtime/Function.h"

#include <memory>
#include <vector>

class PxUI;

class PxUICursor : public PxSprite {
    RT_CLASS(PxUICursor)

public:
    explicit PxUICursor(rt::Function callback = {});

    // Registers every widget member of the container (in member order).
    void addWidgetsFromUI(const std::shared_ptr<PxUI>& ui);
    // Moves to the first visible widget at or after index, wrapping round; -1 when none is.
    int32_t findVisibleLocation(int32_t index);
    void destroy() override;

    rt::Function callback;
    int32_t location = -1;
    std::vector<std::weak_ptr<PxSprite>> _widgets;
};
using PxUICursorPtr = std::shared_ptr<PxUICursor>;
