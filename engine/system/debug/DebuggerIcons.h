#pragma once
// The debugger's icon classes, one per image of the resource store (see DebugIcon). They differ
// only in name and resource id, so they are declared together.

#include "engine/system/debug/DebugIcon.h"

#include <memory>
#include <vector>

KELVOR_DEBUG_ICON(GraphicWindowHandle);
KELVOR_DEBUG_ICON(GraphicCloseButton);
KELVOR_DEBUG_ICON(GraphicInteractive);
KELVOR_DEBUG_ICON(GraphicCursorCross);
KELVOR_DEBUG_ICON(GraphicMoverTool);
KELVOR_DEBUG_ICON(GraphicEraserTool);
KELVOR_DEBUG_ICON(GraphicTransformTool);
KELVOR_DEBUG_ICON(GraphicTransformCursorDefault);
KELVOR_DEBUG_ICON(GraphicTransformCursorRotate);
KELVOR_DEBUG_ICON(GraphicTransformCursorScaleX);
KELVOR_DEBUG_ICON(GraphicTransformCursorScaleY);
KELVOR_DEBUG_ICON(GraphicTransformCursorScaleXY);
KELVOR_DEBUG_ICON(GraphicEngine);
KELVOR_DEBUG_ICON(GraphicDrawDebug);
KELVOR_DEBUG_ICON(GraphicLog);
KELVOR_DEBUG_ICON(GraphicWatch);
KELVOR_DEBUG_ICON(GraphicStats);
KELVOR_DEBUG_ICON(GraphicConsole);
KELVOR_DEBUG_ICON(GraphicBitmapLog);
KELVOR_DEBUG_ICON(GraphicArrowLeft);
KELVOR_DEBUG_ICON(GraphicArrowRight);
KELVOR_DEBUG_ICON(GraphicMinimizeButton);
KELVOR_DEBUG_ICON(GraphicMaximizeButton);

// The class values of all of them, in the order above.
const std::vector<const rt::ClassInfo*>& debuggerIconClasses();
