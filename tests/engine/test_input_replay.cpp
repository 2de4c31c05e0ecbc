/*
 * Feeds scripted key and mouse events into a device, records its state frame by frame, and plays
 * each record into a second device that must end up in the same state. Keyboard records list the
 * keys that are down, while a mouse record is made only when something differs from the last one.
 * The keyboard script records before it updates and the mouse script after. Both devices are also
 * driven by name through the runtime, where a missing record shows up as null.
 */
#include "engine/PxG.h"
#include "engine/input/PxInputStatus.h"
#include "engine/input/PxPointer.h"
#include "engine/input/keyboard/PxKey.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/system/replay/CodeValuePair.h"
#include "engine/system/replay/MouseRecord.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"
#include "runtime/Dynamic.h"
#include "runtime/Reflect.h"

#include <gtest/gtest.h>

#include "tests/support/InputStatusShort.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace testsupport::status;

// ---- keyboard ----

class KeyReplayTest : public ::testing::Test {
protected:
    // Letters carry their typed character, as the platform gives them (a bare code could be
    // read through the native correction table).
    static int charOf(int code) { return code >= PxKey::A && code <= PxKey::Z ? code + 32 : 0; }
    // Letters go out with their lower-case character, 32 above the key code: code 65 is sent with
    // 97. Other keys send 0.
    void down(int code) { stage->dispatchKey(true, code, charOf(code), {}, false, false, false, false); }
    void up(int code) { stage->dispatchKey(false, code, charOf(code), {}, false, false, false, false); }

    std::shared_ptr<platform::Stage> stage = std::make_shared<platform::Stage>(640, 360);
    std::shared_ptr<PxKeyboard> keys = std::make_shared<PxKeyboard>(stage);
};

// Copies the records into plain values, because comparing the pointers would compare addresses. No
// record at all becomes an empty list.
std::vector<std::pair<int32_t, int32_t>> pairs(const std::optional<std::vector<CodeValuePairPtr>>& records) {
    std::vector<std::pair<int32_t, int32_t>> out;
    if (records)
        for (const auto& p : *records) out.emplace_back(p->code, p->value);
    return out;
}

TEST_F(KeyReplayTest, RecordListsOnlyKeysThatAreDown) {
    // With nothing down there is no value, not an empty list, and a caller by name gets null.
    EXPECT_FALSE(keys->record().has_value());
    EXPECT_TRUE(rt::callMethod(rt::Dynamic(keys), "record").isNull());
    down(PxKey::A);
    // The first update leaves A just pressed and the second turns it into pressed. SPACE gets a
    // single update below and so is still JP when recorded.
    keys->update();
    keys->update();  // A held
    down(PxKey::SPACE);  // just pressed
    down(PxKey::B);
    keys->update();
    up(PxKey::B);  // just released: not recorded
    auto records = keys->record();
    ASSERT_TRUE(records.has_value());
    auto got = pairs(records);
    // Both sides are sorted here so that only the contents are compared; the order has its own
    // check below.
    std::sort(got.begin(), got.end());
    std::vector<std::pair<int32_t, int32_t>> want = {{PxKey::SPACE, JP}, {PxKey::A, P}};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    // the order is the keyboard's own key order
    const auto& order = keys->_keyListArray;
    // A code that is not in the list gives order.size(), which is above each real index, so a
    // missing first code fails the comparison below.
    auto indexOf = [&](int32_t code) {
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i]->ID == code) return i;
        return order.size();
    };
    EXPECT_LT(indexOf((*records)[0]->code), indexOf((*records)[1]->code));
    // No update follows these releases, so both keys are just released, and that is enough to
    // leave them out.
    up(PxKey::A);
    up(PxKey::SPACE);
    EXPECT_FALSE(keys->record().has_value());
}

TEST_F(KeyReplayTest, PlaybackReproducesTheRecordedFrames) {
    // frame script on the recording keyboard: events, then one update, then a record
    struct Frame {
        std::vector<int> downs, ups;
    };
    // In each frame the presses are sent before the releases. Frame 3 presses LEFT again while UP
    // is let go, and frame 4 has no events, so only the update moves its states on. A is watched
    // but never pressed.
    const Frame frames[] = {
        {{PxKey::LEFT}, {}}, {{PxKey::UP}, {}}, {{}, {PxKey::LEFT}}, {{PxKey::LEFT, PxKey::ENTER}, {PxKey::UP}}, {{}, {}},
    };
    const int watched[] = {PxKey::LEFT, PxKey::UP, PxKey::ENTER, PxKey::A};
    int i = 0;
    for (const Frame& f : frames) {
        for (int c : f.downs) down(c);
        for (int c : f.ups) up(c);
        // The record is taken before this frame's update, so it holds the states the events have
        // just set. The new keyboard has no stage and can get its state from playback alone, and
        // no key carries over from the frame before.
        auto records = keys->record();
        // a keyboard with nothing down, given the frame
        auto replay = std::make_shared<PxKeyboard>(nullptr);
        if (records) replay->playback(*records);
        for (int code : watched) {
            const int32_t want = keys->getKey(code)->current;
            // keys that are down come back with their state; the others read as up
            const bool down = want == P || want == JP;
            // A just released key is not in the record, so the replay keyboard shows it as R and
            // not as just released.
            EXPECT_EQ(replay->getKey(code)->current, down ? want : R) << "frame " << i << " key " << code;
            EXPECT_EQ(replay->checkStatus(code, P), keys->checkStatus(code, P)) << "frame " << i << " key " << code;
        }
        EXPECT_EQ(pairs(replay->record()), pairs(records)) << "frame " << i;
        keys->update();
        ++i;
    }
}

TEST_F(KeyReplayTest, PlaybackSetsOnlyTheCurrentStateAndSkipsUnknownCodes) {
    // Only Z and X name real keys. The negative code, the code far above the key range, ANY and
    // the null entry must be passed over without stopping the entries after them, which is why X
    // comes last.
    std::vector<CodeValuePairPtr> records = {
        std::make_shared<CodeValuePair>(PxKey::Z, JP), std::make_shared<CodeValuePair>(-5, P),
        std::make_shared<CodeValuePair>(PxKey::ANY, P), std::make_shared<CodeValuePair>(1 << 20, P), nullptr,
        std::make_shared<CodeValuePair>(PxKey::X, P),
    };
    keys->playback(records);
    EXPECT_EQ(keys->getKey(PxKey::Z)->current, JP);
    // Playback writes current and leaves last alone, so Z is JP now with R still behind it.
    EXPECT_EQ(keys->getKey(PxKey::Z)->last, R);
    EXPECT_EQ(keys->getKey(PxKey::X)->current, P);
    EXPECT_EQ(keys->getIsDown().size(), 2u);
    // by name, from records made by name; a null list does nothing
    rt::Dynamic pair(rt::findClass("engine.system.replay.CodeValuePair")->create(
        std::vector<rt::Dynamic>{rt::Dynamic(static_cast<int32_t>(PxKey::Q)), rt::Dynamic(P)}));
    const rt::Dynamic list[] = {rt::Dynamic(rt::makeArray({pair}))};
    rt::callMethod(rt::Dynamic(keys), "playback", list);
    EXPECT_EQ(keys->getKey(PxKey::Q)->current, P);
    // An empty Dynamic stands for null, the same value a script gets from record when nothing was
    // down.
    const rt::Dynamic none[] = {rt::Dynamic()};
    EXPECT_NO_THROW(rt::callMethod(rt::Dynamic(keys), "playback", none));
    // after destroy there are no keys to set
    keys->destroy();
    EXPECT_NO_THROW(keys->playback(records));
    EXPECT_FALSE(keys->record().has_value());
}

// ---- mouse ----

constexpr int LEFT_BUTTON = 0;

class MouseReplayTest : public ::testing::Test {
protected:
    // These statics are shared by the whole program, so values from an earlier test would carry
    // over into this one.
    void SetUp() override {
        PxPointer::game = {};
        PxPointer::cameraView = nullptr;
        PxG::swipes.clear();
        stage->addChild(container);
        PxG::mouse = mouse;
    }
    void TearDown() override {
        PxG::mouse = nullptr;
        PxG::swipes.clear();
    }
    void moveTo(double x, double y) { stage->dispatchMouseMove(x, y, false); }
    // The button event takes the stage's present pointer position, so call moveTo first to choose
    // where the press or release lands.
    void left(bool down) { stage->dispatchMouseButton(down, LEFT_BUTTON, stage->pointerX(), stage->pointerY(), 1); }

    // Members are built in the order they are declared, and the mouse takes both the stage and the
    // container, so it has to come last.
    std::shared_ptr<platform::Stage> stage = std::make_shared<platform::Stage>(640, 360);
    std::shared_ptr<platform::Sprite> container = std::make_shared<platform::Sprite>();
    std::shared_ptr<PxMouse> mouse = std::make_shared<PxMouse>(container, stage);
};

// A failed ASSERT leaves only this helper. That keeps a null record from being read, but the
// calling test goes on.
void expectRecord(const MouseRecordPtr& r, int32_t x, int32_t y, int32_t button, int32_t wheel, const char* where) {
    ASSERT_TRUE(r) << where;
    EXPECT_EQ(r->x, x) << where;
    EXPECT_EQ(r->y, y) << where;
    EXPECT_EQ(r->button, button) << where;
    EXPECT_EQ(r->wheel, wheel) << where;
}

TEST_F(MouseReplayTest, RecordOnlyWhenSomethingChanged) {
    mouse->update();
    EXPECT_FALSE(mouse->record());  // still at the origin, up, no wheel
    moveTo(120, 40);
    mouse->update();
    expectRecord(mouse->record(), 120, 40, R, 0, "moved");
    // Each record becomes the state the next one is compared with, so asking again without a
    // change gives null.
    EXPECT_FALSE(mouse->record());
    left(true);
    mouse->update();
    expectRecord(mouse->record(), 120, 40, JP, 0, "pressed");
    // Going from just pressed to pressed is a change of state too, so a held button gives one more
    // record although nothing moved.
    mouse->update();
    expectRecord(mouse->record(), 120, 40, P, 0, "held");
    stage->dispatchMouseWheel(120, 40, 3);
    mouse->update();
    expectRecord(mouse->record(), 120, 40, P, 3, "wheel");
    // The wheel counts for one update only. Its return to 0 is recorded as well, or playback would
    // keep the value 3.
    mouse->update();  // the wheel is back to 0
    expectRecord(mouse->record(), 120, 40, P, 0, "wheel over");
    EXPECT_TRUE(rt::callMethod(rt::Dynamic(mouse), "record").isNull());
}

TEST_F(MouseReplayTest, PlaybackReproducesTheRecordedFrames) {
    // The replay mouse has a stage of its own, so the live events on the fixture's stage cannot
    // reach it and each change comes from playback.
    auto replayStage = std::make_shared<platform::Stage>(640, 360);
    auto replay = std::make_shared<PxMouse>(std::make_shared<platform::Sprite>(), replayStage);
    std::vector<std::pair<double, double>> ups;
    replayStage->addEventListener(platform::MouseEvent::MOUSE_UP,
                                  platform::EventListener([&ups](platform::Event& e) {
                                      auto& m = static_cast<platform::MouseEvent&>(e);
                                      ups.emplace_back(m.localX, m.localY);
                                  }));
    struct Frame {
        double x, y;
        const char* action;  // "", "down", "up", "wheel"
    };
    // The first button press is held over a move and a wheel turn and let go at (50, 60). The
    // second is pressed and released in successive frames at (5, 5). That makes two releases for
    // the listener to see.
    const Frame frames[] = {
        {10, 20, ""}, {10, 20, "down"}, {30, 25, ""}, {30, 25, "wheel"}, {30, 25, ""}, {50, 60, "up"}, {50, 60, ""},
        {5, 5, "down"}, {5, 5, "up"},
    };
    int i = 0;
    for (const Frame& f : frames) {
        moveTo(f.x, f.y);
        const std::string a = f.action;
        if (a == "down") left(true);
        if (a == "up") left(false);
        if (a == "wheel") stage->dispatchMouseWheel(f.x, f.y, -2);
        mouse->update();
        // No record means nothing changed, so playback is skipped and the replay mouse must
        // already match.
        if (MouseRecordPtr r = mouse->record()) replay->playback(*r);
        const std::string where = "frame " + std::to_string(i++);
        EXPECT_EQ(replay->_globalScreenX, mouse->_globalScreenX) << where;
        EXPECT_EQ(replay->_globalScreenY, mouse->_globalScreenY) << where;
        EXPECT_EQ(replay->screenX, mouse->screenX) << where;
        EXPECT_EQ(replay->x, mouse->x) << where;
        EXPECT_EQ(replay->y, mouse->y) << where;
        EXPECT_EQ(replay->_leftButton->current, mouse->_leftButton->current) << where;
        EXPECT_EQ(replay->wheel, mouse->wheel) << where;
    }
    // each release of a held button reached the replay stage's listeners, at the recorded spot
    EXPECT_EQ(ups, (std::vector<std::pair<double, double>>{{50, 60}, {5, 5}}));
}

TEST_F(MouseReplayTest, PlaybackByName) {
    const rt::ClassInfo* info = rt::findClass("engine.system.replay.MouseRecord");
    ASSERT_NE(info, nullptr);
    // The arguments are x, y, button and wheel, in that order.
    rt::Dynamic record(info->create(std::vector<rt::Dynamic>{rt::Dynamic(7), rt::Dynamic(8), rt::Dynamic(JP), rt::Dynamic(1)}));
    const rt::Dynamic args[] = {record};
    rt::callMethod(rt::Dynamic(mouse), "playback", args);
    EXPECT_EQ(mouse->_globalScreenX, 7);
    EXPECT_EQ(mouse->y, 8);
    EXPECT_TRUE(mouse->get_justPressed());
    EXPECT_EQ(mouse->wheel, 1);
    // A null record is ignored and the earlier state stays, so x still reads 7.
    const rt::Dynamic none[] = {rt::Dynamic()};
    EXPECT_NO_THROW(rt::callMethod(rt::Dynamic(mouse), "playback", none));
    EXPECT_EQ(mouse->_globalScreenX, 7);
}

}  // namespace
