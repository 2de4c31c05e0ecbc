#pragma once
// The debugger overlay: the display container of the debugger's windows and tooltips. The
// debugger front end makes it when the debugger is first shown (the game never shows it).

#include "platform/display/Sprite.h"

class PxDebugger : public platform::Sprite {
public:
    PxDebugger() = default;
};
