#pragma once
// The tooltips of one UI state or UI substate: one entry per object with a tooltip, one bubble.
// Each frame it counts how long the pointer rests on each entry's hit area, shows the bubble
// of the entry that is due (anchored to the object, flipped to stay on the screen, or at a fixed
// place) and hides it when the pointer leaves.

#include "engine/addons/ui/PxUITooltip.h"
#include "engine/addons/ui/interfaces/IPxUIButton.h"
#include "engine/addons/ui/interfaces/PxUIWidgetFace.h"
#include "engine/PxCamera.h"
#include "engine/PxSprite.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <memory>
#include <vector>

class PxState;
class PxSubState;

// An invisible hit area the manager lays over an object that is not a toolkit button.
class PxUITooltipHitArea : public PxUIWidgetFace<PxSprite>, public IPxUIButton {
    RT_CLASS(PxUITooltipHitArea)

public:
    PxUITooltipHitArea();
    void resize(double width, double height) override;
    void update(double elapsed) override;
    void draw() override {}
    bool get_justMousedOver() const override { return _over && !_wasOver; }
    bool get_mouseIsOver() const override { return _over; }
    bool get_mouseIsOut() const override { return !_over; }
    bool get_justMousedOut() const override { return _wasOver && !_over; }

    bool _over = false;
    bool _wasOver = false;
};

class PxUITooltipEntry {
public:
    PxUITooltipEntry(PxSpritePtr button, PxUITooltipInfoPtr data, PxObjectPtr obj);
    void destroy();

    PxObjectPtr obj;
    PxSpritePtr btn;
    double count = 0;
    PxUITooltipInfoPtr data;
    bool enabled = true;
    bool sticky = false;
};

struct PxUITooltipFixedPosition {
    AnchorPtr anchor;
    PxObjectPtr object;
};

class PxUITooltipManager : public rt::Object {
    RT_CLASS(PxUITooltipManager)

public:
    PxUITooltipManager(std::weak_ptr<PxState> state, std::weak_ptr<PxSubState> subState);

    void init();
    void update(double elapsed);
    // The manager is not used again afterwards; the bubble goes with the state that holds it.
    void destroy();

    void add(const PxObjectPtr& object, const PxUITooltipInfoPtr& data);
    void remove(const PxObjectPtr& object);
    void clear();
    bool enableTooltipFor(const PxObjectPtr& object, bool enabled);
    void stickyTooltipFor(const PxObjectPtr& object, bool sticky = true);
    void showTooltipFor(const PxObjectPtr& object, bool show = true);
    int32_t findThing(const PxObjectPtr& object) const;
    int32_t findObj(const PxObjectPtr& object) const;
    int32_t findBtn(const PxSpritePtr& button) const;
    bool doesCurrentTooltipBelongTo(const PxObjectPtr& thing, bool recursive = true) const;
    bool isVisible() const { return current >= 0; }
    void hideCurrent();
    void show(int32_t index);
    void hide(int32_t index);
    bool checkAutoFlip(PxUITooltip& bubble, const AnchorPtr& anchor);
    void set_fixedPosition(std::optional<PxUITooltipFixedPosition> value);
    bool set_showTooltipArrow(bool value);
    void set_cameras(const PxCameraList& value);

    bool initialized = false;
    bool destroyed = false;
    bool autoFlipAnchor = true;
    AnchorPtr defaultAnchor;
    std::optional<PxUITooltipFixedPosition> fixedPosition;
    PxUITooltipStylePtr defaultStyle;
    double delay = 0.1;
    bool showTooltipArrow = false;
    PxCameraList cameras;
    std::vector<std::shared_ptr<PxUITooltipEntry>> list;
    PxUITooltipPtr tooltip;
    int32_t current = -1;
    double lastX = 0, lastY = 0;
    std::weak_ptr<PxState> state;
    std::weak_ptr<PxSubState> subState;

private:
    // The state (else the substate) the bubble and hit areas are members of.
    std::shared_ptr<PxState> holder() const;
    static bool isButton(const PxObjectPtr& object);
};
using PxUITooltipManagerPtr = std::shared_ptr<PxUITooltipManager>;
