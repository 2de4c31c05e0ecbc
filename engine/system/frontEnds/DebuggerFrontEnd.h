#pragma once
// PxG.debugger: the debugger overlay. Showing it the first time builds the overlay on the stage
// with its "Tools" window (the interaction and its tools) and its watch window, which are then
// updated after every engine update while it is shown. The game never shows it. Layouts,
// buttons and trackers are accepted and have no effect; precision is the decimals that debug
// texts keep.

#include "engine/util/PxHorizontalAlign.h"
#include "engine/util/PxSignal.h"
#include "runtime/Dynamic.h"
#include "runtime/Function.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform { class BitmapData; }
class Interaction;
class PxDebugger;
class Watch;

class DebuggerFrontEnd : public rt::Object {
    RT_CLASS(DebuggerFrontEnd)

public:
    DebuggerFrontEnd();

    int32_t get_precision() const { return precision_; }
    // Debug texts read the value from PxStringUtil, so a change is passed on there.
    int32_t set_precision(int32_t value);

    void track(const rt::Dynamic&, const std::optional<std::string>& = std::nullopt) {}
    void setLayout(const rt::Dynamic&) {}
    void resetLayout() {}
    // There is no button to give back.
    rt::Dynamic addButton(PxHorizontalAlign, const std::shared_ptr<platform::BitmapData>&, const rt::Function&,
                          bool = false, bool = true) {
        return {};
    }
    void removeButton(const rt::Dynamic&, bool = true) {}
    void addTrackerProfile(const rt::Dynamic&) {}

    // Stores a changed value and signals nothing.
    bool set_drawDebug(bool value);
    // A change shows or hides the overlay (built on first showing) and signals visibilityChanged.
    bool set_visible(bool value);
    // Per engine update while shown: the windows' own updates.
    void update();
    // Takes the overlay off the stage, destroys its windows and leaves the debugger hidden (without
    // a signal); the next showing builds it anew.
    void destroyOverlay();

    std::shared_ptr<PxDebugger> overlay;
    std::shared_ptr<Interaction> interaction;
    std::shared_ptr<Watch> watchWindow;

    // The keys meant to show and hide the debugger: F2, grave accent, backslash.
    std::vector<int32_t> toggleKeys{113, 192, 220};
    bool drawDebug = false;
    std::shared_ptr<PxSignal0> drawDebugChanged = std::make_shared<PxSignal0>();
    std::shared_ptr<PxSignal0> visibilityChanged = std::make_shared<PxSignal0>();
    bool visible = false;

private:
    void buildOverlay();
    int32_t precision_ = 3;
    rt::Function updateFn_;
};

using DebuggerFrontEndPtr = std::shared_ptr<DebuggerFrontEnd>;
