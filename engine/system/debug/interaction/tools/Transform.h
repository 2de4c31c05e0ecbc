/*
 * Declares the tool's fixed sizes, its handle numbering and the state of one drag. The action
 * fields have meaning between startAction and stopAction, while the target lasts from activation
 * until the next activation, a state switch or destroy.
 */
#pragma once
// Rotates and scales the selected sprite with four handles on a magenta outline: the top-left
// one rotates, the others scale horizontally, both ways or vertically. A tooltip shows the new
// angle or size while a handle is dragged, and each handle has its own cursor.

#include "engine/math/PxPoint.h"
#include "engine/math/PxRect.h"
#include "engine/system/debug/interaction/tools/Tool.h"
#include "runtime/Function.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform { class Graphics; }
class PxSprite;
class TooltipOverlay;

class Transform : public Tool {
public:
    static constexpr double OUTLINE_PADDING = 5;
    static constexpr double MARKER_SIZE = 3;
    // Reach around a marker's centre, larger than the drawn handle so that it is easier to hit; a
    // distance of exactly 5 counts.
    static constexpr double MARKER_INTERACTION_DISTANCE = 5;
    static constexpr double RESIZE_STEP = 10;
    static constexpr const char* CURSOR_ROTATE = "transformRotate";
    static constexpr const char* CURSOR_SCALE_X = "transformScaleX";
    static constexpr const char* CURSOR_SCALE_Y = "transformScaleY";
    static constexpr const char* CURSOR_SCALE_XY = "transformScaleXY";
    // These numbers are indexes into _markers, clockwise from the top left, so they must change
    // together with updateMarkersPosition.
    static constexpr int32_t MARKER_ROTATE = 0;
    static constexpr int32_t MARKER_SCALE_X = 1;
    static constexpr int32_t MARKER_SCALE_XY = 2;
    static constexpr int32_t MARKER_SCALE_Y = 3;

    Transform();
    ~Transform() override;

    Tool& init(Interaction& brain) override;
    void update() override;
    void draw() override;
    void activate() override;
    void deactivate() override;
    void destroy() override;

    void updateTargetArea();
    void updateMarkersPosition();
    void updateMarkersRotation(double width, double height);
    void handleInteractionsWithMarkersUI();
    static std::string getCursorNameByMarker(int32_t marker);
    void startAction(int32_t marker);
    void stopAction();
    void updateAction();
    void updateRotateAction();
    void updateScaleAction();
    void updateScaleActionDirection();
    void showTooltip(const std::string& message);
    static std::string formatFloat(double value);
    void drawTargetAreaOutline(platform::Graphics& gfx);
    void drawMarkers(platform::Graphics& gfx);

    PxPointPtr _actionTargetStartScale;
    // In degrees, measured from the sprite to the rotate marker when the drag starts.
    double _actionTargetStartAngle = 0;
    PxPointPtr _actionStartPoint;
    bool _actionHappening = false;
    // -1 while no handle is dragged.
    int32_t _actionMarker = -1;
    // Each part is 1 or -1, the sign of the drag on that axis; no movement counts as 1.
    PxPointPtr _actionScaleDirection;
    std::shared_ptr<TooltipOverlay> _tooltip;
    std::vector<PxPointPtr> _markers;
    std::shared_ptr<PxSprite> _target;
    PxRect _targetArea;
    PxPointPtr _mouseCursor;

private:
    // Kept so that the same handler can be removed from the signal; empty when none is registered.
    rt::Function stateSwitchFn_;
};
