#pragma once
// PxG.debugger: the debugger overlay's layout, buttons and trackers. With no overlay in this
// program the operations have no visible effect; the value that matters elsewhere is
// precision, the decimals that debug texts keep.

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

    // Both store a changed value and signal nothing.
    bool set_drawDebug(bool value);
    bool set_visible(bool value);

    // The keys meant to show and hide the debugger: F2, grave accent, backslash.
    std::vector<int32_t> toggleKeys{113, 192, 220};
    bool drawDebug = false;
    std::shared_ptr<PxSignal0> drawDebugChanged = std::make_shared<PxSignal0>();
    std::shared_ptr<PxSignal0> visibilityChanged = std::make_shared<PxSignal0>();
    bool visible = false;

private:
    int32_t precision_ = 3;
};

using DebuggerFrontEndPtr = std::shared_ptr<DebuggerFrontEnd>;
