#pragma once
// One headless window shared by every test of a suite: opening a GL context per test would
// dominate the run time. Platform only, so platform render tests stay free of the engine.
#include "platform/app/Window.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Stage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace testsupport {

// Suite is the deriving fixture, so each suite gets a window of its own.
template <class Suite, int Width = 160, int Height = 120>
class WindowSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        platform::WindowAttributes a;
        a.width = Width;
        a.height = Height;
        const auto* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
        a.title = suite ? suite->name() : "render test";
        window_ = std::make_unique<platform::Window>(a);
    }
    static void TearDownTestSuite() { window_.reset(); }

    // An empty black stage.
    static platform::Stage& clearStage() {
        window_->stage().removeChildren();
        window_->stage().setColor(0x000000);
        return window_->stage();
    }

    // The composited frame; KELVOR_RENDER_DUMP=dir also saves it as dir/<test>.png for a look.
    static std::shared_ptr<platform::BitmapData> captureFrame() {
        auto f = window_->captureFrame();
        if (const char* dir = std::getenv("KELVOR_RENDER_DUMP")) {
            const std::string name = std::string(dir) + "/" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
            f->savePng(name);
        }
        return f;
    }
    static int drawCalls() { return window_->lastDrawCalls(); }

    static inline std::unique_ptr<platform::Window> window_;
};

} // namespace testsupport
