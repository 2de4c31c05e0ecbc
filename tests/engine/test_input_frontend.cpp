/*
 * Drives the input front end with managers that write each call into a shared log, so a test can
 * compare whole call sequences, and with real keyboard, mouse and touch managers. The front end
 * passes a call to its registered managers in the order they were added, and it keeps one manager
 * of a type. The later tests go through the static PxG fields: initInputs fills the list, and
 * setting a new mouse also swaps its slot there. Those statics outlive a test, so the fixture
 * resets them after each one.
 */
#include "engine/PxG.h"
#include "engine/input/keyboard/PxKey.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/input/touch/PxTouchManager.h"
#include "engine/system/frontEnds/InputFrontEnd.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "runtime/Reflect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Managers that record each call; two kinds, so both can be registered.
template <int Kind>
class Recorder : public IPxInputManager {
public:
    // The recorder keeps a reference, so the log must outlive it. The tests declare the log first
    // and it is destroyed last.
    explicit Recorder(Log& log) : log_(log) {}
    void destroy() override { note("destroy"); }
    void reset() override { note("reset"); }
    void update() override { note("update"); }
    void onFocus() override { note("onFocus"); }
    void onFocusLost() override { note("onFocusLost"); }

private:
    // Adds the call name and the Kind number, so update() on Recorder<2> appends "update2" and one
    // log shows both the order and the receiver.
    void note(const char* what) { log_.push_back(std::string(what) + std::to_string(Kind)); }
    Log& log_;
};

TEST(InputFrontEndTest, ForwardsEveryCallInRegistrationOrder) {
    Log log;
    InputFrontEnd inputs;
    inputs.add(std::make_shared<Recorder<1>>(log));
    inputs.add(std::make_shared<Recorder<2>>(log));
    struct Case {
        void (InputFrontEnd::*call)();
        Log want;
    };
    // onStateSwitch has no counterpart in the managers: they see it as a plain reset, hence the
    // same wanted log as for reset.
    const Case cases[] = {
        {&InputFrontEnd::update, {"update1", "update2"}},
        {&InputFrontEnd::reset, {"reset1", "reset2"}},
        {&InputFrontEnd::onStateSwitch, {"reset1", "reset2"}},
        {&InputFrontEnd::onFocus, {"onFocus1", "onFocus2"}},
        {&InputFrontEnd::onFocusLost, {"onFocusLost1", "onFocusLost2"}},
        {&InputFrontEnd::destroy, {"destroy1", "destroy2"}},
    };
    for (const Case& c : cases) {
        log.clear();
        (inputs.*c.call)();
        EXPECT_EQ(log, c.want);
    }
    EXPECT_EQ(inputs.list.size(), 2u);  // destroy keeps them
    log.clear();
    inputs.resetOnStateSwitch = false;
    inputs.onStateSwitch();
    EXPECT_TRUE(log.empty());
}

TEST(InputFrontEndTest, SecondManagerOfAKindIsNotRegistered) {
    auto stage = std::make_shared<platform::Stage>(640, 360);
    InputFrontEnd inputs;
    auto first = std::make_shared<PxKeyboard>(stage);
    auto second = std::make_shared<PxKeyboard>(stage);
    EXPECT_EQ(inputs.add(first), first);
    // add hands back its argument even when it does not register it, so only the list tells
    // whether the manager was taken.
    EXPECT_EQ(inputs.add(second), second);
    ASSERT_EQ(inputs.list.size(), 1u);
    EXPECT_EQ(inputs.list[0], first);
    // Both keyboards listen to this stage, so one key press makes SPACE just pressed in both. It
    // takes two updates to reach PRESSED, and they come only to the registered one.
    stage->dispatchKey(true, PxKey::SPACE, 32, {}, false, false, false, false);
    inputs.update();
    inputs.update();
    EXPECT_EQ(first->getKey(PxKey::SPACE)->current, PxInputStatus::PRESSED);
    EXPECT_EQ(second->getKey(PxKey::SPACE)->current, PxInputStatus::JUST_PRESSED);  // never updated
}

TEST(InputFrontEndTest, Replace) {
    Log log;
    InputFrontEnd inputs;
    auto a = std::make_shared<Recorder<1>>(log);
    auto b = std::make_shared<Recorder<2>>(log);
    auto c = std::make_shared<Recorder<3>>(log);
    inputs.add(a);
    inputs.add(b);
    // c is not in the list, so there is nothing to replace: the result is null and the list stays
    // as it was.
    EXPECT_EQ(inputs.replace(c, std::make_shared<Recorder<4>>(log)), nullptr);
    EXPECT_EQ(inputs.list, (std::vector<IPxInputManagerPtr>{a, b}));
    // The new manager takes over the slot of the old one, which keeps the call order of the
    // others.
    EXPECT_EQ(inputs.replace(a, c), c);
    EXPECT_EQ(inputs.list, (std::vector<IPxInputManagerPtr>{c, b}));
    EXPECT_TRUE(log.empty());  // the old one is not destroyed
}

class FacadeInputTest : public ::testing::Test {
protected:
    void TearDown() override {
        PxG::mouse = nullptr;
        PxG::keys = nullptr;
        PxG::touches = nullptr;
        PxG::inputs = std::make_shared<InputFrontEnd>();
    }
    std::shared_ptr<platform::Stage> stage = std::make_shared<platform::Stage>(640, 360);
};

TEST_F(FacadeInputTest, InitRegistersKeyboardMouseTouchInOrder) {
    PxG::initInputs(std::make_shared<platform::Sprite>(), stage);
    ASSERT_EQ(PxG::inputs->list.size(), 3u);
    EXPECT_EQ(PxG::inputs->list[0], PxG::keys);
    EXPECT_EQ(PxG::inputs->list[1], PxG::mouse);
    EXPECT_EQ(PxG::inputs->list[2], PxG::touches);

    // Scripts reach key lists by property path from the facade.
    const rt::ClassInfo* g = rt::findClass("engine.PxG");
    ASSERT_NE(g, nullptr);
    stage->dispatchKey(true, PxKey::SPACE, 32, {}, false, false, false, false);
    EXPECT_TRUE(g->getStatic("keys").field("justPressed").field("SPACE").asBool());
    EXPECT_FALSE(g->getStatic("keys").field("justPressed").field("ENTER").asBool());
    PxG::inputs->onStateSwitch();  // a state switch releases every key
    EXPECT_FALSE(g->getStatic("keys").field("pressed").field("SPACE").asBool());
}

TEST_F(FacadeInputTest, SettingAMouseReplacesAndDestroysTheOld) {
    PxG::initInputs(std::make_shared<platform::Sprite>(), stage);
    // Holds on to the old mouse, so its state can still be read after PxG has let go of it.
    auto old = PxG::mouse;
    auto fresh = std::make_shared<PxMouse>(std::make_shared<platform::Sprite>(), stage);
    PxG::set_mouse(fresh);
    EXPECT_EQ(PxG::mouse, fresh);
    EXPECT_EQ(PxG::inputs->list[1], fresh);
    EXPECT_EQ(PxG::inputs->list.size(), 3u);
    EXPECT_EQ(old->_leftButton, nullptr);  // destroyed
}

}  // namespace
