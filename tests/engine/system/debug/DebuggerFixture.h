#pragma once
// A headless game for the debugger tests, never drawn: its own stage, the "engine" save slot in a
// temporary folder, a test state with sprites, a mouse, and the debugger opened through its front
// end. Pointer and keys are injected into the stage; engine updates are the front end's update.

#include "tests/engine/GameLoopFixture.h"
#include "tests/support/DrawingOff.h"

#include "engine/PxSprite.h"
#include "engine/group/PxTypedGroup.h"
#include "engine/system/debug/Tooltip.h"
#include "engine/system/debug/Window.h"
#include "engine/system/debug/interaction/Interaction.h"
#include "engine/system/frontEnds/DebuggerFrontEnd.h"
#include "engine/system/frontEnds/WatchFrontEnd.h"
#include "engine/system/scaleModes/BaseScaleMode.h"
#include "platform/events/KeyboardEvent.h"

#include <memory>

namespace debugtest {

struct DebuggerFixture : gameloop::GameFixture {
    testsupport::DrawingOff drawingOff;
    std::shared_ptr<DebuggerFrontEnd> oldDebugger = PxG::debugger;
    std::shared_ptr<WatchFrontEnd> oldWatch = PxG::watch;
    int32_t oldWindowAmount = Window::windowAmount;
    std::shared_ptr<PxState> state;
    std::pair<double, double> oldScale{1, 1};

    void SetUp() override {
        GameFixture::SetUp();
        // The store keeps slots by name across tests: start from an empty "engine" slot.
        PxG::save->bind("engine");
        PxG::save->erase();
        PxG::save->bind("engine");
        Window::windowAmount = 0;
        game = std::make_shared<PxGame>(640, 360, [] { return PxStatePtr(std::make_shared<PxState>()); }, 1, 60, 60, true);
        game->getTimer = [this] { return now; };
        state = std::make_shared<PxState>();
        game->_state = state;
        PxG::camera = std::make_shared<PxCamera>(0, 0, 640, 360, 1);
        PxBasic::defaultCameras() = std::make_shared<std::vector<PxCameraPtr>>();
        PxBasic::defaultCameras()->push_back(PxG::camera);
        PxPointer::game = {};
        PxG::mouse = std::make_shared<PxMouse>(std::make_shared<platform::Sprite>(), stage);
        PxG::debugger = std::make_shared<DebuggerFrontEnd>();
        PxG::watch = std::make_shared<WatchFrontEnd>();
        // The stage at the game's scale, so a tool's cursor offset is half its image (5.5).
        if (PxG::scaleMode && PxG::scaleMode->scale) {
            oldScale = {PxG::scaleMode->scale->x, PxG::scaleMode->scale->y};
            PxG::scaleMode->scale->set(1, 1);
        }
    }
    void TearDown() override {
        if (PxG::scaleMode && PxG::scaleMode->scale) PxG::scaleMode->scale->set(oldScale.first, oldScale.second);
        PxG::debugger->destroyOverlay();
        PxG::debugger = oldDebugger;
        PxG::watch = oldWatch;
        Window::windowAmount = oldWindowAmount;
        Tooltip::_tooltips.clear();
        Tooltip::_container = nullptr;
        game->_state = nullptr;
        state = nullptr;
        GameFixture::TearDown();
    }

    // Opens the debugger: the overlay with its "Tools" window.
    Interaction& open() {
        PxG::debugger->set_visible(true);
        return *PxG::debugger->interaction;
    }
    std::shared_ptr<PxSprite> sprite(double x, double y, int w = 20, int h = 20) {
        auto s = std::make_shared<PxSprite>(x, y);
        s->makeGraphic(w, h);
        state->add(s);
        return s;
    }
    // One engine update of the debugger (the windows and their tools).
    void step() { PxG::debugger->update(); }
    void moveTo(double x, double y) { stage->dispatchMouseMove(x, y, false); }
    void press() { stage->dispatchMouseButton(true, 0, stage->pointerX(), stage->pointerY(), 1); }
    void release() { stage->dispatchMouseButton(false, 0, stage->pointerX(), stage->pointerY(), 1); }
    void keyDown(int code) { stage->dispatchKey(true, code, 0, platform::KeyLocation::STANDARD, false, false, false, false); }
    void keyUp(int code) { stage->dispatchKey(false, code, 0, platform::KeyLocation::STANDARD, false, false, false, false); }
    // A click at a stage point, one update after each of move, press and release.
    void click(double x, double y) {
        moveTo(x, y);
        step();
        press();
        step();
        release();
        step();
    }
};

}  // namespace debugtest
