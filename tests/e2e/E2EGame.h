#pragma once
// The real game on the built default content, driven as a person would on the manual clock:
// SDL key events handed to the application between frames; the save stays in the scratch folder.
// The built tree's images are decoded once per test process (tests/support/ContentTree.h).

#include "tests/source/GameTestSupport.h"
#include "tests/support/ChildWait.h"
#include "tests/support/ContentTree.h"

#include "engine/PxG.h"
#include "engine/PxGame.h"
#include "engine/addons/transition/PxTransitionableState.h"
#include "engine/system/PxBasePreloader.h"
#include "platform/app/Application.h"
#include "platform/app/Timer.h"
#include "platform/net/FileReference.h"
#include "platform/utils/Assets.h"
#include "source/startup/ApplicationMain.h"
#include "source/startup/Main.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace e2e {

struct GameRun : gametest::GameTest {
    testsupport::BuiltImagesDecodedOnce builtImages;
    std::unique_ptr<platform::Application> app;

    void SetUp() override {
        GameTest::SetUp();
        platform::Clock::useManual(true, 1000);
        PxBasePreloader::clock() = [] { return platform::Clock::now(); };
        std::filesystem::current_path(KELVOR_CONTENT_ROOT);
    }
    void TearDown() override {
        stop();
        PxBasePreloader::clock() = nullptr;
        platform::Clock::useManual(false);
        PxTransitionableState::skipNextTransIn = PxTransitionableState::skipNextTransOut = false;
        GameTest::TearDown();
    }
    void launch() {
        app = ApplicationMain::launch(rt::Dynamic(rt::makeRecord({{"rootPath", std::string(KELVOR_CONTENT_ROOT) + "/"}})));
        ASSERT_TRUE(app);
        app->setDrawing(false);
    }
    void stop() {
        if (!app) return;
        ApplicationMain::stopRunningWork();
        Main::fpsVar = nullptr;
        app.reset();
        platform::Assets::reset();
    }
    // Runs frames until the current screen is an S (at most `seconds` of game time).
    template <class S>
    std::shared_ptr<S> until(double seconds) {
        for (int i = 0; i < seconds * 60; ++i) {
            if (auto s = std::dynamic_pointer_cast<S>(PxG::get_state())) return s;
            app->runFrames(1);
        }
        return std::dynamic_pointer_cast<S>(PxG::get_state());
    }
    // Frames until every file dialog has answered. The stand-in dialog is a real program, so a
    // short real pause goes between the frames (bounded, tests/support/ChildWait.h).
    bool untilDialogsEnd() {
        return testsupport::pollUntil([&] {
            app->runFrames(1);
            return platform::FileReference::dialogsUp() == 0;
        });
    }
    bool runUntil(double seconds, const std::function<bool()>& done) {
        for (int i = 0; i < seconds * 60; ++i) {
            if (done()) return true;
            app->runFrames(1);
        }
        return done();
    }
    // Frames drawn as a player sees them (the camera draw and the window composite), for what
    // only a drawn frame shows; every other frame of a run is updated only.
    void drawnFrames(int n) {
        PxGame::drawing = true;
        app->setDrawing(true);
        app->runFrames(n);
        app->setDrawing(false);
        PxGame::drawing = false;
    }
    void seconds(double s) { app->runFrames(static_cast<int>(s * 60)); }
    // A tap quicker than a frame: the key goes down and up between the same two frames.
    void quickKey(SDL_Keycode code) {
        hold(code, true);
        hold(code, false);
        app->runFrames(1);
    }
    void moveMouse(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        app->handleEvent(e);
        app->runFrames(1);
    }
    // One pointer event (a move, or the left button going down or up) handed to the window;
    // the next frame sees it.
    void mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            e.button.clicks = 1;
        }
        app->handleEvent(e);
    }

    // A click a frame at a time: the pointer moves there, the button goes down, then up.
    void frameClick(int x, int y) {
        mouse(SDL_MOUSEMOTION, x, y);
        app->runFrames(1);
        mouse(SDL_MOUSEBUTTONDOWN, x, y);
        app->runFrames(1);
        mouse(SDL_MOUSEBUTTONUP, x, y);
        app->runFrames(1);
    }
    // A click quicker than a frame: the button goes down and up between the same two frames.
    void quickClick(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        app->handleEvent(e);
        e.type = SDL_MOUSEBUTTONUP;
        app->handleEvent(e);
        app->runFrames(1);
    }
    // A key held down (or let go) from the next frame on.
    void hold(SDL_Keycode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = code;
        app->handleEvent(e);
    }
    void key(SDL_Keycode code) {
        hold(code, true);
        app->runFrames(1);
        hold(code, false);
        app->runFrames(1);
    }
    // Text typed a key at a time, as into a focused field (letters, digits, ',' and ' ').
    void type(const std::string& text) {
        for (char c : text) key(c == ',' ? SDLK_COMMA : c == ' ' ? SDLK_SPACE : static_cast<SDL_Keycode>(c));
    }
};

}  // namespace e2e
