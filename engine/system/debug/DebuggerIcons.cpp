/*
 * Gives each icon class its resource id and a class value that is made once and then reused. The
 * id is read when an icon is constructed and goes through DebugIcon to DebuggerResources::find().
 * bitmapClass() does not use it: it hands PxAssets the type, the dotted class path and a lambda
 * that makes an icon. debuggerIconClasses() calls every bitmapClass(), and the constant at the end
 * calls it during static initialisation. A new icon needs a macro line in the header, an id, a
 * bitmapClass() and a list entry here, and a drawing in DebuggerResources.cpp.
 */
#include "engine/system/debug/DebuggerIcons.h"

#include "engine/system/PxAssets.h"

// The id must equal what debugIconId() makes from the drawing's path: each dot becomes an
// underscore, so "debug._Window" turns into "debug__Window" with two. A mismatch raises no error;
// the icon just comes out 0 by 0.
std::string GraphicWindowHandle::resourceName = "__ASSET__:bitmap_engine_system_debug__Window_GraphicWindowHandle";
// The pattern for every bitmapClass() below: typeid gives the C++ type, the dotted string the
// registered path, and the lambda makes an icon with the default arguments. All three must name
// the same icon, so a copied block needs its name changed in each place.
const rt::ClassInfo* GraphicWindowHandle::bitmapClass() {
    // A function-local static runs its initialiser once, on the first call, even with several
    // threads; later calls return the same pointer without registering again.
    static const rt::ClassInfo* const cls =
        PxAssets::registerBitmapClass(typeid(GraphicWindowHandle), "engine.system.debug._Window.GraphicWindowHandle", [] { return std::make_shared<GraphicWindowHandle>(); });
    return cls;
}
// No part of this path starts with an underscore, so only single underscores follow "bitmap". At 8
// by 8 this is the smallest image of the set.
std::string GraphicCloseButton::resourceName = "__ASSET__:bitmap_engine_system_debug_GraphicCloseButton";
const rt::ClassInfo* GraphicCloseButton::bitmapClass() {
    static const rt::ClassInfo* const cls =
        PxAssets::registerBitmapClass(typeid(GraphicCloseButton), "engine.system.debug.GraphicCloseButton", [] { return std::make_shared<GraphicCloseButton>(); });
    return cls;
}
// The id is writable at run time: a new value affects icons constructed afterwards, while those
// already made keep their pixels.
std::string GraphicInteractive::resourceName = "__ASSET__:bitmap_engine_system_debug_GraphicInteractive";
const rt::ClassInfo* GraphicInteractive::bitmapClass() {
    static const rt::ClassInfo* const cls =
        PxAssets::registerBitmapClass(typeid(GraphicInteractive), "engine.system.debug.GraphicInteractive", [] { return std::make_shared<GraphicInteractive>(); });
    return cls;
}
// The drawing is the same, pixel for pixel, as that of GraphicTransformCursorDefault, but each has
// its own id and type, so either can change alone.
std::string GraphicCursorCross::resourceName = "__ASSET__:bitmap_engine_system_debug_interaction_tools_GraphicCursorCross";
const rt::ClassInfo* GraphicCursorCross::bitmapClass() {
    static const rt::ClassInfo* const cls =
        PxAssets::registerBitmapClass(typeid(GraphicCursorCross), "engine.system.debug.interaction.tools.GraphicCursorCross", [] { return std::make_shared<GraphicCursorCross>(); });
    return cls;
}
// The image lookup reads only this string and the registration only the path below. A change to
// one without the other therefore still compiles and shows up only at run time.
std::string GraphicMoverTool::resourceName = "__ASSET__:bitmap_engine_system_debug_interaction_tools__Mover_GraphicMoverTool";
const rt::ClassInfo* GraphicMoverTool::bitmapClass() {
    static const rt::ClassInfo* const cls =
        PxAssets::registerBitmapClass(typeid(GraphicMoverTool), "engine.system.debug.interaction.tools._Mover.GraphicMoverTool", [] { return std::make_shared<GraphicMoverTool>(); });
    return cls;
}
std::string GraphicEraserTool::resourceName = "__ASSET__:bitmap_engine_system_debug_interaction_tools__Eraser_GraphicEraserTool";
const rt::ClassInfo* GraphicEraserTool::bitmapClass() {
    // The lambda captures nothing, so it stays valid however long it is kept. Each run of it makes
    // a new icon and decodes the PNG again.
    static const rt::ClassInfo* const cls =
        PxAssets::registerBitmapClass(typeid(GraphicEraserTool), "engine.system.debug.interaction.tools._Eraser.GraphicEraserTool", [] { return std::make_shared<GraphicEraserTool>(); });
    return cls;
}
// The first of six icons under the "_Transform" part. Their ids differ only in the last part, so a
// wrong ending could silently pick a sibling's image instead of leaving the icon empty.
std::string GraphicTransformTool::resourceName = "__ASSET__:bitmap_engine_system_debug_interaction_tools__Transform_GraphicTransformTool";
const rt::ClassInfo* GraphicTransformTool::bitmapClass() {
    static const rt::ClassInfo* const cls =
        PxAssets::registerBitmapClass(typeid(GraphicTransformTool), "engine.system.debug.interaction.tools._Transform.GraphicTransformTool", [] { return std::make_shared<GraphicTransformTool>(); });
    return cls;
}
std::string GraphicTransformCursorDefault::resourceName = "__ASSET__:bitmap_engine_system_debug_interaction_tools__Transform_GraphicTransformCursorDefault";
const rt::ClassInfo* GraphicTransformCursorDefault::bitmapClass() {
    static const rt::ClassInfo* const cls =
        PxAssets::registerBitmapClass(typeid(GraphicTransformCursorDefault), "engine.system.debug.interaction.tools._Transform.GraphicTransformCursorDefault", [] { return std::make_shared<GraphicTransformCursorDefault>(); });
    return cls;
}
// An icon takes its image's size: this one is 10 by 10 where the default cursor is 11 by 11, so
// users cannot assume one size for the whole group.
std::string GraphicTransformCursorRotate::resourceName = "__ASSET__:bitmap_engine_system_debug_interaction_tools__Transform_GraphicTransformCursorRotate";
const rt::ClassInfo* GraphicTransformCursorRotate::bitmapClass() {
    static const rt::ClassInfo* const cls =
        PxAssets::registerBitmapClass(typeid(GraphicTransformCursorRotate), "engine.system.debug.interaction.tools._Transform.GraphicTransformCursorRotate", [] { return std::make_shared<GraphicTransformCursorRotate>(); });
    return cls;
}
// The image is a horizontal double arrow; ScaleY's is the same drawing with rows and columns
// swapped, so exchanging the two ids would exchange the directions shown.
std::string GraphicTransformCursorScaleX::resourceName = "__ASSET__:bitmap_engine_system_debug_interaction_tools__Transform_GraphicTransformCursorScaleX";
const rt::ClassInfo* GraphicTransformCursorScaleX::bitmapClass() {
    static const rt::ClassInfo* const cls =
        PxAssets::registerBitmapClass(typeid(GraphicTransformCursorScaleX), "engine.system.debug.interaction.tools._Transform.GraphicTransformCursorScaleX", [] { return std::make_shared<GraphicTransformCursorScaleX>(); });
    return cls;
}
std::string GraphicTransformCursorScaleY::resourceName = "__ASSET__:bitmap_engine_system_debug_interaction_tools__Transform_GraphicTransformCursorScaleY";
const rt::ClassInfo* GraphicTransformCursorScaleY::bitmapClass() {
    static const rt::ClassInfo* const cls =
        PxAssets::registerBitmapClass(typeid(GraphicTransformCursorScaleY), "engine.system.debug.interaction.tools._Transform.GraphicTransformCursorScaleY", [] { return std::make_shared<GraphicTransformCursorScaleY>(); });
    return cls;
}
// This double arrow runs from the top left to the bottom right corner; there is no drawing for the
// other diagonal.
std::string GraphicTransformCursorScaleXY::resourceName = "__ASSET__:bitmap_engine_system_debug_interaction_tools__Transform_GraphicTransformCursorScaleXY";
const rt::ClassInfo* GraphicTransformCursorScaleXY::bitmapClass() {
    static const rt::ClassInfo* const cls =
        PxAssets::registerBitmapClass(typeid(GraphicTransformCursorScaleXY), "engine.system.debug.interaction.tools._Transform.GraphicTransformCursorScaleXY", [] { return std::make_shared<GraphicTransformCursorScaleXY>(); });
    return cls;
}
// At 12 by 12 this is the largest image of the set.
std::string GraphicEngine::resourceName = "__ASSET__:bitmap_engine_system_debug__PxDebugger_GraphicEngine";
const rt::ClassInfo* GraphicEngine::bitmapClass() {
    static const rt::ClassInfo* const cls =
        PxAssets::registerBitmapClass(typeid(GraphicEngine), "engine.system.debug._PxDebugger.GraphicEngine", [] { return std::make_shared<GraphicEngine>(); });
    return cls;
}
std::string GraphicDrawDebug::resourceName = "__ASSET__:bitmap_engine_system_debug__PxDebugger_GraphicDrawDebug";
const rt::ClassInfo* GraphicDrawDebug::bitmapClass() {
    static const rt::ClassInfo* const cls =
        PxAssets::registerBitmapClass(typeid(GraphicDrawDebug), "engine.system.debug._PxDebugger.GraphicDrawDebug", [] { return std::make_shared<GraphicDrawDebug>(); });
    return cls;
}
// The seven icons from here to GraphicArrowRight sit directly in engine.system.debug, so their ids
// have no doubled underscore before the class name.
std::string GraphicLog::resourceName = "__ASSET__:bitmap_engine_system_debug_GraphicLog";
const rt::ClassInfo* GraphicLog::bitmapClass() {
    static const rt::ClassInfo* const cls =
        PxAssets::registerBitmapClass(typeid(GraphicLog), "engine.system.debug.GraphicLog", [] { return std::make_shared<GraphicLog>(); });
    return cls;
}
std::string GraphicWatch::resourceName = "__ASSET__:bitmap_engine_system_debug_GraphicWatch";
const rt::ClassInfo* GraphicWatch::bitmapClass() {
    static const rt::ClassInfo* const cls =
        PxAssets::registerBitmapClass(typeid(GraphicWatch), "engine.system.debug.GraphicWatch", [] { return std::make_shared<GraphicWatch>(); });
    return cls;
}
std::string GraphicStats::resourceName = "__ASSET__:bitmap_engine_system_debug_GraphicStats";
const rt::ClassInfo* GraphicStats::bitmapClass() {
    static const rt::ClassInfo* const cls =
        PxAssets::registerBitmapClass(typeid(GraphicStats), "engine.system.debug.GraphicStats", [] { return std::make_shared<GraphicStats>(); });
    return cls;
}
std::string GraphicConsole::resourceName = "__ASSET__:bitmap_engine_system_debug_GraphicConsole";
const rt::ClassInfo* GraphicConsole::bitmapClass() {
    // Whatever the registration returns is kept for the rest of the run, since the pointer is
    // const and set only here.
    static const rt::ClassInfo* const cls =
        PxAssets::registerBitmapClass(typeid(GraphicConsole), "engine.system.debug.GraphicConsole", [] { return std::make_shared<GraphicConsole>(); });
    return cls;
}
std::string GraphicBitmapLog::resourceName = "__ASSET__:bitmap_engine_system_debug_GraphicBitmapLog";
const rt::ClassInfo* GraphicBitmapLog::bitmapClass() {
    static const rt::ClassInfo* const cls =
        PxAssets::registerBitmapClass(typeid(GraphicBitmapLog), "engine.system.debug.GraphicBitmapLog", [] { return std::make_shared<GraphicBitmapLog>(); });
    return cls;
}
// The drawing is the mirror image of GraphicArrowRight's, stored separately; neither is made by
// flipping the other.
std::string GraphicArrowLeft::resourceName = "__ASSET__:bitmap_engine_system_debug_GraphicArrowLeft";
const rt::ClassInfo* GraphicArrowLeft::bitmapClass() {
    static const rt::ClassInfo* const cls =
        PxAssets::registerBitmapClass(typeid(GraphicArrowLeft), "engine.system.debug.GraphicArrowLeft", [] { return std::make_shared<GraphicArrowLeft>(); });
    return cls;
}
std::string GraphicArrowRight::resourceName = "__ASSET__:bitmap_engine_system_debug_GraphicArrowRight";
const rt::ClassInfo* GraphicArrowRight::bitmapClass() {
    static const rt::ClassInfo* const cls =
        PxAssets::registerBitmapClass(typeid(GraphicArrowRight), "engine.system.debug.GraphicArrowRight", [] { return std::make_shared<GraphicArrowRight>(); });
    return cls;
}
// This path goes one level deeper, through "stats._Stats", which gives "stats__Stats" in the id.
std::string GraphicMinimizeButton::resourceName = "__ASSET__:bitmap_engine_system_debug_stats__Stats_GraphicMinimizeButton";
const rt::ClassInfo* GraphicMinimizeButton::bitmapClass() {
    static const rt::ClassInfo* const cls =
        PxAssets::registerBitmapClass(typeid(GraphicMinimizeButton), "engine.system.debug.stats._Stats.GraphicMinimizeButton", [] { return std::make_shared<GraphicMinimizeButton>(); });
    return cls;
}
// Same 10 by 10 size as GraphicMinimizeButton, so one can take the other's place without moving
// its surroundings.
std::string GraphicMaximizeButton::resourceName = "__ASSET__:bitmap_engine_system_debug_stats__Stats_GraphicMaximizeButton";
const rt::ClassInfo* GraphicMaximizeButton::bitmapClass() {
    static const rt::ClassInfo* const cls =
        PxAssets::registerBitmapClass(typeid(GraphicMaximizeButton), "engine.system.debug.stats._Stats.GraphicMaximizeButton", [] { return std::make_shared<GraphicMaximizeButton>(); });
    return cls;
}

// Returns a reference to one list that lives until the program ends, so callers can keep it
// without copying.
const std::vector<const rt::ClassInfo*>& debuggerIconClasses() {
    // Filling the list registers each icon whose class value has not been asked for yet. An icon
    // left out here would be registered only when its own bitmapClass() is first called, so its
    // path could be unknown until then.
    static const std::vector<const rt::ClassInfo*> all = {
        GraphicWindowHandle::bitmapClass(),
        GraphicCloseButton::bitmapClass(),
        GraphicInteractive::bitmapClass(),
        GraphicCursorCross::bitmapClass(),
        GraphicMoverTool::bitmapClass(),
        GraphicEraserTool::bitmapClass(),
        GraphicTransformTool::bitmapClass(),
        GraphicTransformCursorDefault::bitmapClass(),
        GraphicTransformCursorRotate::bitmapClass(),
        GraphicTransformCursorScaleX::bitmapClass(),
        GraphicTransformCursorScaleY::bitmapClass(),
        GraphicTransformCursorScaleXY::bitmapClass(),
        GraphicEngine::bitmapClass(),
        GraphicDrawDebug::bitmapClass(),
        GraphicLog::bitmapClass(),
        GraphicWatch::bitmapClass(),
        GraphicStats::bitmapClass(),
        GraphicConsole::bitmapClass(),
        GraphicBitmapLog::bitmapClass(),
        GraphicArrowLeft::bitmapClass(),
        GraphicArrowRight::bitmapClass(),
        GraphicMinimizeButton::bitmapClass(),
        GraphicMaximizeButton::bitmapClass(),
    };
    // With 23 entries the list is not empty, so the constant below is true; the call matters for
    // the registrations it causes, not for its value.
    return all;
}

namespace {
// Registered at start-up, so the paths resolve before any icon is made.
const bool registered = !debuggerIconClasses().empty();
}  // namespace
