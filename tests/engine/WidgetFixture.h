#pragma once
// A headless game for the widget tests, never drawn: a screen that logs the widget events it
// gets, a mouse and keys driven through the test's stage, a manual timer manager, and one
// update step that advances the inputs, the timers and the given widgets as a frame does.

#include "GameLoopFixture.h"

#include "engine/addons/ui/PxUIState.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/util/PxTimer.h"
#include "engine/util/PxTimerManager.h"
#include "platform/display/Sprite.h"
#include "platform/events/KeyboardEvent.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace widgettest {

class Screen : public PxUIState {
public:
    using PxUIState::PxUIState;
    void getEvent(const std::string& name, const rt::Dynamic&, const rt::Dynamic& data, const rt::Array&) override {
        events.push_back(name + ":" + data.toString());
        if (onEvent) onEvent(name);
    }
    std::vector<std::string> events;
    // Runs after each event is logged, as a screen's handler would.
    std::function<void(const std::string&)> onEvent;
};

struct WidgetFixture : gameloop::GameFixture {
    void SetUp() override {
        GameFixture::SetUp();
        makeGame();
        screen = std::make_shared<Screen>();
        game->_state = screen;
        PxBasic::defaultCameras() = std::make_shared<std::vector<PxCameraPtr>>();
        PxBasic::defaultCameras()->push_back(std::make_shared<PxCamera>(0, 0, 640, 360, 1));
        PxPointer::game = {};
        container = std::make_shared<platform::Sprite>();
        stage->addChild(container);
        mouse = std::make_shared<PxMouse>(container, stage);
        PxG::mouse = mouse;
        timers = std::make_shared<PxTimerManager>();
        PxTimer::globalManager = timers;
    }
    void TearDown() override {
        for (auto& w : widgets) w->destroy();
        widgets.clear();
        game->_state = nullptr;
        screen = nullptr;
        GameFixture::TearDown();
    }
    void makeGame() {
        game = std::make_shared<PxGame>(640, 360, [] { return PxStatePtr(std::make_shared<PxState>()); }, 1, 60, 60, true);
        game->getTimer = [this] { return now; };
    }
    template <class T>
    std::shared_ptr<T> keep(std::shared_ptr<T> w) {
        widgets.push_back(w);
        return w;
    }
    void moveTo(double x, double y) { stage->dispatchMouseMove(x, y, mouse->get_pressed()); }
    void press() { stage->dispatchMouseButton(true, 0, stage->pointerX(), stage->pointerY(), 1); }
    void release() { stage->dispatchMouseButton(false, 0, stage->pointerX(), stage->pointerY(), 1); }
    void step(double elapsed = 1.0 / 60) {
        mouse->update();
        timers->update(elapsed);
        for (auto& w : std::vector<PxBasicPtr>(widgets))
            if (w->exists && w->active) w->update(elapsed);
    }
    void click(double x, double y) {
        moveTo(x, y);
        step();
        press();
        step();
        release();
        step();
    }
    // A key as the platform delivers it: key code, the character it types, modifiers.
    void key(int keyCode, int charCode = 0, bool shift = false, bool ctrl = false) {
        stage->dispatchKey(true, keyCode, charCode, platform::KeyLocation::STANDARD, ctrl, false, shift, false);
        stage->dispatchKey(false, keyCode, charCode, platform::KeyLocation::STANDARD, ctrl, false, shift, false);
    }
    void type(const std::string& ascii) {
        for (char c : ascii) {
            const bool upper = c >= 'A' && c <= 'Z';
            int code = c;
            if (c >= 'a' && c <= 'z') code = c - 32;
            if (c == '.') code = 190;  // the period key; 46 is Delete
            if (c == '-') code = 189;
            key(code, c, upper);
        }
    }
    std::vector<std::string> takeEvents() {
        std::vector<std::string> out;
        out.swap(screen->events);
        return out;
    }

    std::shared_ptr<Screen> screen;
    std::shared_ptr<platform::Sprite> container;
    std::shared_ptr<PxMouse> mouse;
    std::shared_ptr<PxTimerManager> timers;
    std::vector<PxBasicPtr> widgets;
};

}  // namespace widgettest
