// States and substates: which level of the substate stack updates and draws, when opening and
// closing requests take effect, callbacks, signals, and the substate background.
#include "GameLoopFixture.h"

#include "engine/PxCamera.h"
#include "platform/display/BitmapData.h"
#include "runtime/Reflect.h"

using namespace gameloop;

namespace {

// Counts its draws; a plain member of a state.
class Drawn : public PxBasic {
public:
    void draw() override { ++draws; }
    int draws = 0;
};

// The member initializers copy the PxG globals and the default camera list while the fixture is
// being built, before SetUp replaces them, and TearDown puts the copies back. GoogleTest builds a
// fresh fixture for each test, so the log starts empty.
struct StateTest : ::testing::Test {
    Log log;
    std::shared_ptr<InputFrontEnd> oldInputs = PxG::inputs;
    PxCameraList oldDefaults = PxBasic::defaultCameras();
    bool oldTile = PxG::renderTile, oldBlit = PxG::renderBlit;
    int32_t oldW = PxG::width, oldH = PxG::height;

    void SetUp() override {
        PxG::inputs = std::make_shared<InputFrontEnd>();
        // The recording input gets the address of this fixture's log, which is how "inputs.reset"
        // lands among the state entries. It must therefore leave PxG::inputs before the fixture
        // dies.
        PxG::inputs->add(std::make_shared<RecInput>(&log));
        // Installs a new list instead of clearing the current one, because oldDefaults shares that
        // vector and would be emptied with it.
        PxBasic::defaultCameras() = std::make_shared<std::vector<PxCameraPtr>>();
    }
    void TearDown() override {
        PxG::inputs = oldInputs;
        PxBasic::defaultCameras() = oldDefaults;
        PxG::renderTile = oldTile;
        PxG::renderBlit = oldBlit;
        PxG::width = oldW;
        PxG::height = oldH;
    }
    std::shared_ptr<RecState> state(const std::string& name) { return std::make_shared<RecState>(&log, name); }
    std::shared_ptr<RecSubState> sub(const std::string& name, uint32_t color = 0) {
        return std::make_shared<RecSubState>(&log, name, color);
    }
    // Edits the given log in place. A search with rfind from position 0 can match only at the
    // start, so it serves as a prefix test.
    void withoutInputs(Log& l) {
        std::erase_if(l, [](const std::string& s) { return s.rfind("inputs.", 0) == 0; });
    }
};

TEST_F(StateTest, OnlyLevelsThatMayUpdateDo) {
    struct Case {
        bool sPersistent, aPersistent;
        Log updates;
    };
    // For {true, false}, S updates because it is persistent, A is skipped because B is open on top
    // of it and A is not persistent, and B updates as the top level.
    const Case cases[] = {
        {false, false, {"B.update"}},
        {true, false, {"S.update", "B.update"}},
        {false, true, {"A.update", "B.update"}},
        {true, true, {"S.update", "A.update", "B.update"}},
    };
    for (const Case& c : cases) {
        auto s = state("S");
        auto a = sub("A");
        auto b = sub("B");
        s->openSubState(a);
        // openSubState only records a request. Calling resetSubState applies it at once, so the
        // stack S, A, B stands before the pass under test.
        s->resetSubState();
        a->openSubState(b);
        a->resetSubState();
        s->persistentUpdate = c.sPersistent;
        a->persistentUpdate = c.aPersistent;
        // Drops what building the stack logged, so the comparison sees the update pass alone.
        log.clear();
        s->tryUpdate(0.1);
        EXPECT_EQ(log, c.updates) << c.sPersistent << c.aPersistent;
        EXPECT_EQ(s->subState, a) << "a change applied directly stays applied";
        EXPECT_EQ(a->subState, b);
    }
}

TEST_F(StateTest, SubstateOpenedDuringTheParentsUpdateRunsInTheSamePass) {
    auto s = state("S");
    auto a = sub("A");
    a->openCallback = [this] { log.push_back("A.opened callback"); };
    s->get_subStateOpened().add([this](PxSubStatePtr opened) { log.push_back(opened ? "opened signal" : "?"); });
    // Asks for the substate from inside the update. The check on subState keeps a later update
    // from requesting it again while it is open.
    s->onUpdate = [&](RecState& self) {
        if (!self.subState) self.openSubState(a);
    };
    s->tryUpdate(0.1);
    // Opening a substate on a state that is not persistent also resets the inputs, and this test
    // leaves that entry to another one.
    withoutInputs(log);
    // The request is applied after S.update and before the substate level runs. Create comes
    // first, then the substate's own callback, then the parent's signal, and only then the first
    // update.
    EXPECT_EQ(log, (Log{"S.update", "A.create", "A.opened callback", "opened signal", "A.update"}));
    EXPECT_EQ(a->get_parentState(), s);
    log.clear();
    s->tryUpdate(0.1);
    EXPECT_EQ(log, (Log{"A.update"})) << "the parent stops updating under an open substate";
}

TEST_F(StateTest, RequestsCombineByTheirFields) {
    struct Case {
        const char* name;
        bool startWithA;
        std::function<void(PxState&, PxSubStatePtr, PxSubStatePtr)> requests;
        const char* openAfter;  // "A", "B" or ""
    };
    // In the first case the close does not withdraw the pending A, so the pass ends with A open.
    // In the third, the second open overwrites the first, so A is never shown.
    const Case cases[] = {
        {"open then close still opens", false,
         [](PxState& s, PxSubStatePtr a, PxSubStatePtr) { s.openSubState(a); s.closeSubState(); }, "A"},
        {"close then open replaces", true,
         [](PxState& s, PxSubStatePtr, PxSubStatePtr b) { s.closeSubState(); s.openSubState(b); }, "B"},
        {"last open wins", false,
         [](PxState& s, PxSubStatePtr a, PxSubStatePtr b) { s.openSubState(a); s.openSubState(b); }, "B"},
        {"close with nothing open", false, [](PxState& s, PxSubStatePtr, PxSubStatePtr) { s.closeSubState(); }, ""},
        {"close the open one", true, [](PxState& s, PxSubStatePtr, PxSubStatePtr) { s.closeSubState(); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = state("S");
        auto a = sub("A");
        auto b = sub("B");
        // Opens A without a pass, so that the requests of the case are the only ones pending when
        // tryUpdate runs.
        if (c.startWithA) {
            s->openSubState(a);
            s->resetSubState();
        }
        c.requests(*s, a, b);
        EXPECT_EQ(s->subState, c.startWithA ? a : nullptr) << "nothing changes before the next pass";
        s->tryUpdate(0.1);
        const std::string open = c.openAfter;
        EXPECT_EQ(s->subState, open == "A" ? a : open == "B" ? b : nullptr);
        // The pass has to clear the flag, or the same request would be applied again on the next
        // one.
        EXPECT_FALSE(s->_requestSubStateReset);
    }
}

TEST_F(StateTest, KeptSubstateReopensWithoutASecondCreate) {
    auto s = state("S");
    // With this off, closing detaches the substate but leaves it intact, so the same object can be
    // opened again.
    s->destroySubStates = false;
    auto a = sub("A");
    int opens = 0, closes = 0, closedSignals = 0;
    a->openCallback = [&] { ++opens; };
    a->closeCallback = [&] { ++closes; };
    s->get_subStateClosed().add([&](PxSubStatePtr) { ++closedSignals; });
    for (int round = 0; round < 2; ++round) {
        s->openSubState(a);
        s->tryUpdate(0.1);
        // Goes through the parent and only marks a request. The callback and the signal come with
        // the next tryUpdate, so a round takes two passes.
        a->close();
        s->tryUpdate(0.1);
    }
    // Two rounds open the substate twice but create it once, because a kept substate remembers
    // that it has been created.
    EXPECT_EQ(a->creates, 1);
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(closedSignals, 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "A.destroy"), 0);

    // The flag counts at the time of closing: the same object, kept twice before, is now destroyed
    // once.
    s->destroySubStates = true;
    s->openSubState(a);
    s->tryUpdate(0.1);
    s->closeSubState();
    s->tryUpdate(0.1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "A.destroy"), 1);
}

TEST_F(StateTest, InputsAreResetWhenASubstateOpensOnANonPersistentState) {
    struct Case {
        bool persistent;
        long resetsOnOpen;
    };
    // A state that stops updating under its substate resets the inputs once on opening. A
    // persistent one goes on reading them, so its count is 0.
    for (const Case c : {Case{false, 1}, Case{true, 0}}) {
        auto s = state("S");
        s->persistentUpdate = c.persistent;
        log.clear();
        s->openSubState(sub("A"));
        s->tryUpdate(0.1);
        EXPECT_EQ(std::count(log.begin(), log.end(), "inputs.reset"), c.resetsOnOpen) << c.persistent;
        // Cleared between the two passes, so that the reset from opening is not counted against
        // the closing.
        log.clear();
        s->closeSubState();
        s->tryUpdate(0.1);
        EXPECT_EQ(std::count(log.begin(), log.end(), "inputs.reset"), 0) << "closing never resets";
    }
}

TEST_F(StateTest, CloseActsOnlyForTheParentsCurrentSubstateAndOnce) {
    auto s = state("S");
    auto a = sub("A");
    auto b = sub("B");
    a->close();  // never opened
    EXPECT_FALSE(s->_requestSubStateReset);
    s->openSubState(a);
    s->tryUpdate(0.1);
    s->openSubState(b);
    s->tryUpdate(0.1);
    // B took A's place in the previous pass, so a late close from A must not mark a request that
    // would shut B.
    a->close();  // replaced already
    EXPECT_FALSE(s->_requestSubStateReset);
    b->close();
    // The second call finds the request already marked, and the single pass below destroys B once.
    b->close();
    log.clear();
    s->tryUpdate(0.1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "B.destroy"), 1);
    EXPECT_EQ(s->subState, nullptr);
    b->close();  // destroyed: no parent any more
    EXPECT_FALSE(s->_requestSubStateReset);
}

TEST_F(StateTest, DrawKeepsMembersUnderAnOpenSubstateOnlyWhenPersistent) {
    for (bool persistentDraw : {true, false}) {
        auto s = state("S");
        auto member = std::make_shared<Drawn>();
        s->add(member);
        // The flag covers the state's own members only. The substate draws in both rounds, so
        // inner counts 1 whichever way it is set.
        s->persistentDraw = persistentDraw;
        auto a = sub("A");
        auto inner = std::make_shared<Drawn>();
        a->add(inner);
        s->openSubState(a);
        s->resetSubState();
        s->draw();
        EXPECT_EQ(member->draws, persistentDraw ? 1 : 0);
        EXPECT_EQ(inner->draws, 1);
    }
}

TEST_F(StateTest, DestroyingAStateDestroysItsOpenSubstate) {
    auto s = state("S");
    auto a = sub("A");
    s->openSubState(a);
    s->resetSubState();
    log.clear();
    s->destroy();
    // The parent logs its destruction first and then takes the open substate down with it, leaving
    // subState null.
    EXPECT_EQ(log, (Log{"S.destroy", "A.destroy"}));
    EXPECT_EQ(s->subState, nullptr);
}

TEST_F(StateTest, StatesAreMadeByName) {
    const rt::ClassInfo* cls = rt::resolveClass("engine.PxState");
    ASSERT_TRUE(cls);
    // The argument list reaches the constructor through reflection: the 5 becomes maxSize. The
    // substate below is made with no arguments and gets a background of 0.
    const rt::Dynamic args[] = {rt::Dynamic(5)};
    auto made = std::dynamic_pointer_cast<PxState>(cls->create(args));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->maxSize, 5);
    auto sub = std::dynamic_pointer_cast<PxSubState>(rt::resolveClass("engine.PxSubState")->create());
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->get_bgColor(), 0u);
    // A substate also counts as a PxState, which holds only if its registration names that parent.
    EXPECT_TRUE(rt::isOf(rt::Dynamic(std::static_pointer_cast<rt::Object>(sub)), cls));
}

TEST_F(StateTest, SubstateBackgroundFillsItsCamerasInBlitMode) {
    PxG::renderBlit = true;
    PxG::renderTile = false;
    auto camera = std::make_shared<PxCamera>(0, 0, 8, 8, 1);
    // Stops the test here if there is no buffer, since the loop below dereferences it.
    ASSERT_TRUE(camera->buffer);
    PxBasic::defaultCameras()->push_back(camera);
    struct Case {
        uint32_t color;
        uint32_t pixel;
    };
    for (const Case c : {Case{0, 0xFF102030}, Case{0xFFFF0000, 0xFFFF0000}, Case{0xFF00FF00, 0xFF00FF00}}) {
        // Repaints the buffer each round, so a pixel left by the previous colour cannot pass for a
        // new fill. Colour 0 draws nothing, and this paint must still show.
        camera->buffer->fillRect(camera->buffer->rect(), 0xFF102030);
        auto a = sub("A", 0);
        a->set_bgColor(c.color);  // a change after construction counts
        a->draw();
        EXPECT_EQ(camera->buffer->getPixel32(4, 4), c.pixel) << std::hex << c.color;
    }
}

TEST_F(StateTest, SubstateBackgroundIsAQuadOnTheDefaultCamerasInTileMode) {
    PxG::renderBlit = false;
    PxG::renderTile = true;
    PxG::width = 64;
    PxG::height = 32;
    auto shown = std::make_shared<PxCamera>(0, 0, 64, 32, 1);
    auto hidden = std::make_shared<PxCamera>(0, 0, 64, 32, 1);
    hidden->visible = false;
    PxBasic::defaultCameras()->push_back(shown);
    PxBasic::defaultCameras()->push_back(hidden);
    // The top byte is the alpha: 0x00FF0000 >> 24 is 0, so no quad is queued, while 0x80FF0000 >>
    // 24 is 0x80 and queues one.
    for (uint32_t color : {0x00FF0000u, 0x80FF0000u}) {
        // Empties both draw stacks, so a head found after the draw must come from this round.
        shown->clearDrawStack();
        hidden->clearDrawStack();
        auto a = sub("A", color);
        a->draw();
        EXPECT_EQ(shown->_headOfDrawStack != nullptr, (color >> 24) != 0) << std::hex << color;
        EXPECT_EQ(hidden->_headOfDrawStack, nullptr);
    }
    // The fixture does not save or restore this global, so the test that draws in tile mode resets
    // it itself.
    PxG::bitmap().reset();
}

}  // namespace
