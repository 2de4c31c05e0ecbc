#pragma once
// Where the chart editor's widgets are drawn, for clicks a player makes on them.
#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxObject.h"
#include "engine/addons/ui/PxUITabMenu.h"
#include "engine/group/PxTypedGroup.h"
#include "engine/math/PxPoint.h"
#include "engine/text/PxText.h"
#include "engine/ui/PxButton.h"
#include "source/editors/chart/ChartingState.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>

namespace e2e {

// The window point at the centre of where the main camera draws the object.
inline std::pair<int, int> drawnCentre(PxObject& o) {
    const PxCameraPtr& cam = PxG::camera;
    const PxPointPtr s = o.getScreenPosition(nullptr, cam);
    const double x = cam->x + (s->x + o.get_width() / 2 - cam->viewOffsetX) * cam->zoom;
    const double y = cam->y + (s->y + o.get_height() / 2 - cam->viewOffsetY) * cam->zoom;
    s->put();
    return {static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))};
}

// The Song page's button of that label, or null.
inline std::shared_ptr<PxButton> songButton(ChartingState& editor, const std::string& label) {
    for (const auto& member : *editor.UI_box->getTabGroup("Song")->get_members())
        if (auto b = std::dynamic_pointer_cast<PxButton>(member); b && b->label && b->label->text == label) return b;
    return nullptr;
}

}  // namespace e2e
