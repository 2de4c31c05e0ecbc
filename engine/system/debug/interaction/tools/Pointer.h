#pragma once
// Selects sprites by a click or a dragged rectangle; with Control held it adds to or takes from
// the selection instead of replacing it.

#include "engine/math/PxPoint.h"
#include "engine/math/PxRect.h"
#include "engine/system/debug/interaction/tools/Tool.h"

#include <memory>
#include <vector>

class PxBasic;

class Pointer : public Tool {
public:
    Pointer() = default;

    Tool& init(Interaction& brain) override;
    void update() override;
    void draw() override;

    void startSelection();
    void stopSelection(bool findItems = true);
    void cancelSelection();
    void calculateSelectionArea();
    void handleItemAddition(const std::vector<std::shared_ptr<PxBasic>>& items);

    PxPoint _selectionStartPoint;
    PxPoint _selectionEndPoint;
    bool _selectionHappening = false;
    bool _selectionCancelled = false;
    PxRect _selectionArea;
    std::vector<std::shared_ptr<PxBasic>> _itemsInSelectionArea;
};
