// Alerts: a burst shows one box and logs the rest, and a SIGTERM while a box is up ends the game.
#include "platform/app/Application.h"
#include "platform/app/Timer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

using platform::Application;
using platform::Clock;

namespace {

std::vector<std::string>& boxes() {
    static std::vector<std::string> shown;
    return shown;
}
void recordBox(const std::string& title, const std::string& text) { boxes().push_back(title + "|" + text); }

struct AlertTest : ::testing::Test {
    void SetUp() override {
        Clock::useManual(true, 1000);
        boxes().clear();
        Application::setMessageBox(&recordBox);
    }
    void TearDown() override {
        Application::setMessageBox(nullptr);
        Clock::useManual(false);
    }
};

// Two hundred scripts that fail to load one after another: the player dismisses one box, the
// rest are in the log; a later error, after a quiet spell, shows its own box.
TEST_F(AlertTest, ABurstShowsOneBoxAndTheRestGoToTheLog) {
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 200; ++i) Application::alert("Error on .LUA script!", "script " + std::to_string(i) + " is broken");
    Clock::advance(Application::kAlertQuietMs - 1);
    Application::alert("Error on .LUA script!", "still in the burst");
    Clock::advance(Application::kAlertQuietMs);
    Application::alert("Error on .LUA script!", "after a quiet spell");
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[0], "Error on .LUA script!|script 0 is broken");
    EXPECT_EQ(boxes()[1], "Error on .LUA script!|after a quiet spell");
    for (const char* text : {"script 0 is broken", "script 199 is broken", "still in the burst", "after a quiet spell"})
        EXPECT_NE(log.find(text), std::string::npos) << text;
}

// A fatal error is never held back by an alert just shown.
TEST_F(AlertTest, AFatalErrorAlwaysShowsItsBox) {
    ::testing::internal::CaptureStderr();
    Application::alert("Error on .LUA script!", "broken");
    Application::showFatalError("the game cannot go on");
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[1], "Error|the game cannot go on");
}

// The handler in place before (SDL's asks the loop to quit) would leave the process running while
// a modal box waits: a SIGTERM that arrives then ends it. Between boxes that handler still runs.
volatile std::sig_atomic_t quitAsked = 0;
void askQuit(int) { quitAsked = 1; }
void boxThatGetsTerm(const std::string&, const std::string&) { std::raise(SIGTERM); }

TEST(AlertDeathTest, ASigtermWhileABoxIsUpEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::signal(SIGTERM, askQuit);
            Application::setMessageBox(&boxThatGetsTerm);
            Application::alert("Error on .LUA script!", "broken");
            std::_Exit(quitAsked ? 3 : 4);
        },
        ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EXIT(
        {
            std::signal(SIGTERM, askQuit);
            Application::setMessageBox(&recordBox);
            Application::alert("Error on .LUA script!", "broken");
            std::raise(SIGTERM);
            std::_Exit(quitAsked ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
