/*
 * Checks the four state flags, the identity numbers, the camera lists and the by-name access of
 * the base object. A small subclass overrides two setters to count calls, which shows whether
 * kill, revive, destroy and writes by name go through the virtual setters or straight to the
 * fields. The identity counter and the default camera list are shared by the whole program, so the
 * tests measure from the counter's current value, and swap in their own list and put the old one
 * back.
 */
#include "engine/PxBasic.h"
#include "runtime/Dynamic.h"
#include "runtime/Reflect.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Flags {
    bool active, visible, alive, exists;
};

Flags flagsOf(const PxBasic& b) { return {b.active, b.visible, b.alive, b.exists}; }

// These checks do not stop at the first mismatch, so one failing case reports each wrong flag.
void expectFlags(const PxBasic& b, Flags f) {
    EXPECT_EQ(b.active, f.active);
    EXPECT_EQ(b.visible, f.visible);
    EXPECT_EQ(b.alive, f.alive);
    EXPECT_EQ(b.exists, f.exists);
}

// A subclass that counts how the base operations route through the virtual setters.
struct CountingBasic : PxBasic {
    int aliveWrites = 0;
    int existsWrites = 0;
    bool set_alive(bool v) override {
        ++aliveWrites;
        return PxBasic::set_alive(v);
    }
    bool set_exists(bool v) override {
        ++existsWrites;
        return PxBasic::set_exists(v);
    }
};

TEST(PxBasic, EveryObjectTakesTheNextIdentityNumber) {
    // Objects made earlier have already moved the counter, so the test compares with its present
    // value and not with a fixed number.
    const int32_t start = PxBasic::idEnumerator;
    auto a = std::make_shared<PxBasic>();
    auto b = std::make_shared<CountingBasic>();
    auto c = std::make_shared<PxBasic>();
    EXPECT_EQ(a->ID, start);
    EXPECT_EQ(b->ID, start + 1);
    EXPECT_EQ(c->ID, start + 2);
    EXPECT_EQ(PxBasic::idEnumerator, start + 3);
}

TEST(PxBasic, LifeCycleOperationsMoveOnlyTheirFlags) {
    struct Case {
        const char* name;
        Flags before;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer.
        void (*op)(PxBasic&);
        Flags after;
    };
    const Case cases[] = {
        {"kill", {true, true, true, true}, [](PxBasic& b) { b.kill(); }, {true, true, false, false}},
        {"kill hidden inactive", {false, false, true, true}, [](PxBasic& b) { b.kill(); }, {false, false, false, false}},
        {"revive", {false, true, false, false}, [](PxBasic& b) { b.revive(); }, {false, true, true, true}},
        {"destroy keeps alive", {true, false, true, true}, [](PxBasic& b) { b.destroy(); }, {true, false, true, false}},
        {"destroy of killed", {true, true, false, false}, [](PxBasic& b) { b.destroy(); }, {true, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PxBasic b;
        // The start state is written straight into the fields, so no setter takes part before the
        // operation under test.
        b.active = c.before.active;
        b.visible = c.before.visible;
        b.alive = c.before.alive;
        b.exists = c.before.exists;
        c.op(b);
        expectFlags(b, c.after);
    }
}

TEST(PxBasic, KillAndReviveGoThroughTheSetters) {
    CountingBasic b;
    b.kill();
    b.revive();
    // Kill and revive each write both flags once, which gives two and two.
    EXPECT_EQ(b.aliveWrites, 2);
    EXPECT_EQ(b.existsWrites, 2);
    // Destroy writes exists and leaves alive as it was, so only the first counter moves.
    b.destroy();
    EXPECT_EQ(b.existsWrites, 3);
    EXPECT_EQ(b.aliveWrites, 2);
}

TEST(PxBasic, CameraListsFallBackToTheDefaultListItself) {
    // An empty default list, whatever earlier tests left there.
    PxCameraList& defaults = PxBasic::defaultCameras();
    const PxCameraList saved = defaults;
    defaults = std::make_shared<std::vector<PxCameraPtr>>();
    PxBasic b;
    EXPECT_EQ(b.get_cameras(), defaults);  // the very list, not a copy
    EXPECT_EQ(b.get_camera(), nullptr);     // empty default list

    // With an own list, the object no longer follows the defaults; null gives them back.
    auto own = std::make_shared<std::vector<PxCameraPtr>>();
    b.set_cameras(own);
    EXPECT_EQ(b.get_cameras(), own);
    b.set_cameras(nullptr);
    EXPECT_EQ(b.get_cameras(), defaults);

    // set_camera on no own list makes a one-element list; on an empty own list grows it to one.
    b.set_camera(nullptr);
    ASSERT_TRUE(b._cameras);
    EXPECT_EQ(b._cameras->size(), 1u);
    b._cameras->clear();
    b.set_camera(nullptr);
    EXPECT_EQ(b._cameras->size(), 1u);

    // Destroy drops the object's own list, after which lookups reach the defaults again.
    b.destroy();
    EXPECT_EQ(b._cameras, nullptr);
    EXPECT_EQ(b.get_cameras(), defaults);
    defaults = saved;
}

TEST(PxBasic, DebugTextListsTheFourFlags) {
    PxBasic b;
    EXPECT_EQ(b.toString(), "(active: true | visible: true | alive: true | exists: true)");
    b.kill();
    b.visible = false;
    EXPECT_EQ(b.toString(), "(active: true | visible: false | alive: false | exists: false)");
}

TEST(PxBasic, ByNameWritesRunTheSetters) {
    auto b = std::make_shared<CountingBasic>();
    // The object is wrapped through its base pointer, so the counters also show that by-name
    // access reaches the subclass overrides.
    rt::Dynamic d(std::static_pointer_cast<PxBasic>(b));
    d.setField("alive", false);
    d.setField("exists", false);
    EXPECT_EQ(b->aliveWrites, 1);
    EXPECT_EQ(b->existsWrites, 1);
    EXPECT_FALSE(b->alive);
    EXPECT_EQ(d.field("ID").asInt(), b->ID);
    EXPECT_EQ(d.field("engineType").asInt(), 0);
    d.field("revive").call();
    EXPECT_TRUE(b->alive);
    EXPECT_TRUE(b->exists);
    const rt::ClassInfo* cls = rt::findClass("engine.PxBasic");
    ASSERT_NE(cls, nullptr);
    // Creation by name works with an empty argument list, and the new object starts out existing.
    auto made = std::dynamic_pointer_cast<PxBasic>(cls->create({}));
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->exists);
}

}  // namespace
