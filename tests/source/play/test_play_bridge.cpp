// The play state's script bridge over real script hosts: how the answers of several scripts
// combine, globals to every host, hosts that close or join during a hook, and message lines.
#include "tests/source/play/PlayStateFixture.h"

#include "engine/group/PxTypedGroup.h"
#include "source/scripting/DebugLuaText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using PlayBridgeTest = playtest::ScriptedPlayStateFixture;

// A round starts from the integer Function_Continue, so a caller can pass the answer to isLuaStop
// without first asking whether a host exists. Setting a global with no host is harmless and leaves
// the list empty.
TEST_F(PlayBridgeTest, WithoutHostsAHookAnswersContinue) {
    const rt::Dynamic answer = play->callOnLuas("onPause");
    EXPECT_TRUE(answer.isInt());
    EXPECT_EQ(answer.asInt(), KelvorLua::Function_Continue);
    EXPECT_FALSE(PlayState::isLuaStop(answer));
    play->setOnLuas("score", rt::Dynamic(3));
    EXPECT_TRUE(play->luaArray.empty());
}

// The answer is folded over the hosts in list order. An undefined hook leaves the earlier answer
// alone, while a hook that returns nothing counts as null and replaces it: after a stop the first
// gives "1", the second "null".
TEST_F(PlayBridgeTest, TheLastAnswerThatIsNotAContinueDecides) {
    struct Case {
        const char* what;
        const char* first;   // hook bodies; empty: the script does not define it
        const char* second;
        bool stops;
        const char* combined;
    };
    // A continue has the value 0, and what reads as 0 gives way to the earlier answer. So a stop
    // followed by a table stays "1", and a lone false leaves the starting "0". Stops are
    // recognised as the number 1, the text '1' and true.
    const Case cases[] = {
        {"stop, then no hook", "return Function_Stop", "", true, "1"},
        {"stop, then a hook that returns nothing", "return Function_Stop", "local x = 1", false, "null"},
        {"5, then stop", "return 5", "return Function_Stop", true, "1"},
        {"stop, then 5", "return Function_Stop", "return 5", false, "5"},
        {"stop, then continue", "return Function_Stop", "return Function_Continue", true, "1"},
        {"true stops", "", "return true", true, "true"},
        {"false lets it happen", "", "return false", false, "0"},
        {"the text 1 stops", "return '1'", "", true, "1"},
        {"a table reads 0", "return Function_Stop", "return {}", true, "1"},
    };
    // The counter runs on over the cases, so that no two scripts share a name although the host
    // list is emptied between cases.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        play->luaArray.clear();
        for (const char* body : {c.first, c.second}) {
            // An empty body still makes a host, with a script that defines no hook. That differs
            // from having no host at all, which the test above covers.
            const std::string hook = *body ? std::string("function onPause() ") + body + " end\n" : "";
            script("s" + std::to_string(n++), hook);
        }
        const rt::Dynamic answer = play->callOnLuas("onPause");
        EXPECT_EQ(answer.toString(), c.combined);
        EXPECT_EQ(PlayState::isLuaStop(answer), c.stops);
    }
}

// For 'Boom' the answers are 500 and then 0; the 0 equals a continue, so 500 stays. For 'Other'
// script a returns nothing and b returns 'soon', which becomes the combined answer and must then
// be turned down as an amount.
TEST_F(PlayBridgeTest, EarlyTriggerAmountsCombineAndNonNumbersCountAsNone) {
    script("a", "function eventEarlyTrigger(name) if name == 'Boom' then return 500 end end");
    script("b", "function eventEarlyTrigger(name) if name == 'Boom' then return 0 end return 'soon' end");
    EXPECT_EQ(PlayState::luaAnswerAmount(play->callOnLuas("eventEarlyTrigger", {rt::Dynamic("Boom")})), 500.0)
        << "0 does not replace 500";
    const rt::Dynamic other = play->callOnLuas("eventEarlyTrigger", {rt::Dynamic("Other")});
    EXPECT_EQ(other.toString(), "soon");
    EXPECT_FALSE(PlayState::luaAnswerAmount(other)) << "a text that is no number gives no amount";
    // Infinity is a number by type but still gives no amount, just as null does.
    EXPECT_FALSE(PlayState::luaAnswerAmount(rt::Dynamic(INFINITY)));
    EXPECT_FALSE(PlayState::luaAnswerAmount(rt::Dynamic()));
}

TEST_F(PlayBridgeTest, GlobalsReachEveryHostAndEventsReachTheScripts) {
    script("a", "function onBeatHit() debugPrint('a sees ', curBeat) end");
    script("b", "function onBeatHit() debugPrint('b sees ', curBeat) end\n"
                "function onEvent(n, v1, v2) debugPrint('event ' .. n .. '|' .. v1 .. '|' .. v2) end");
    play->setOnLuas("curBeat", rt::Dynamic(12));
    play->callOnLuas("onBeatHit");
    EXPECT_EQ(traced("a sees 12"), 1);
    EXPECT_EQ(traced("b sees 12"), 1);
    // The second value is empty text and not null. The script joins it with "..", which in Lua
    // raises an error on nil, so the bare "|" at the end of the message also proves that it
    // arrived as text.
    play->triggerEventNote("My Mod Event", rt::Dynamic("x"), rt::Dynamic(""));
    EXPECT_EQ(traced("event My Mod Event|x|"), 1) << "an event without a built-in effect still reaches scripts";
}

TEST_F(PlayBridgeTest, AScriptThatClosesInAHookFinishesItAndIsRetiredAfterwards) {
    // The close comes before the print on purpose: the message can appear only if the hook goes on
    // after asking to be closed.
    const auto closer = script("closer", "function onBeatHit() close(false) debugPrint('closer beat') end");
    const auto stays = script("stays", "function onBeatHit() debugPrint('stays beat') end");
    play->callOnLuas("onBeatHit");
    EXPECT_EQ(traced("closer beat"), 1) << "the hook runs to its end";
    EXPECT_EQ(traced("stays beat"), 1);
    // The list is swept once the round is over, so the size is already 1 here. It is asserted
    // because the next line reads element 0.
    ASSERT_EQ(play->luaArray.size(), 1u);
    EXPECT_EQ(play->luaArray[0], stays);
    EXPECT_TRUE(closer->closed());
    play->callOnLuas("onBeatHit");
    EXPECT_EQ(traced("closer beat"), 1) << "nothing after the close";
    EXPECT_EQ(traced("stays beat"), 2);
}

// Two rounds overlap here: onBeatHit calls outer, whose triggerEvent starts an onEvent round over
// both hosts. If the inner round swept the list at its end, it would take out a host whose
// function is still on the call stack and shift the list the outer round is walking.
TEST_F(PlayBridgeTest, ANestedHookRetiresNoHostWhoseCodeStillRuns) {
    // The event inside the hook sends "onEvent" while the closing script's hook is still running.
    script("outer", "function onBeatHit() close(false) triggerEvent('Nested', '', '') debugPrint('outer after') end\n"
                    "function onEvent(n) debugPrint('outer got ', n) end");
    script("other", "function onEvent(n) debugPrint('other got ', n) end\n"
                    "function onBeatHit() debugPrint('other beat') end");
    play->callOnLuas("onBeatHit");
    EXPECT_EQ(traced("other beat"), 1) << "the outer round's list did not shrink under it";
    // A host that has asked to close still answers hooks until it is retired, so outer hears its
    // own nested event.
    EXPECT_EQ(traced("outer got Nested"), 1);
    EXPECT_EQ(traced("other got Nested"), 1);
    EXPECT_EQ(traced("outer after"), 1) << "the closing script's code went on after the nested round";
    EXPECT_EQ(play->luaArray.size(), 1u) << "retired when the outer round ended";
}

// The new host joins the list at once, which makes the size 2, but the running round does not
// reach it. A script loaded in the middle of a hook therefore cannot count on hearing that same
// hook.
TEST_F(PlayBridgeTest, AHostAddedDuringAHookWaitsForTheNextOne) {
    dir.write("mods/scripts/late.lua", "function onStepHit() debugPrint('late step') end");
    script("adder", "function onStepHit() addLuaScript('scripts/late') end");
    play->callOnLuas("onStepHit");
    EXPECT_EQ(play->luaArray.size(), 2u);
    EXPECT_EQ(traced("late step"), 0);
    play->callOnLuas("onStepHit");
    EXPECT_EQ(traced("late step"), 1);
}

TEST_F(PlayBridgeTest, RemovingAHostTakesItOutWithoutStoppingIt) {
    const auto a = script("a", "function onStepHit() debugPrint('a step') end");
    const auto b = script("b", "");
    play->preventLuaRemove = true;
    play->removeLua(a);
    EXPECT_EQ(play->luaArray.size(), 2u) << "no removal during the teardown";
    play->preventLuaRemove = false;
    // Removal goes by the host object. This one is built fresh and was never put in the list, so
    // nothing matches and both hosts stay.
    play->removeLua(std::make_shared<KelvorLua>("mods/scripts/b.lua"));
    EXPECT_EQ(play->luaArray.size(), 2u) << "a host that is not in the list changes nothing";
    play->removeLua(a);
    ASSERT_EQ(play->luaArray.size(), 1u);
    EXPECT_EQ(play->luaArray[0], b);
    // Removal is not a close: the test's own pointer keeps the host alive, and the host does not
    // count as closed.
    EXPECT_FALSE(a->closed());
}

TEST_F(PlayBridgeTest, FortyMessagesLeaveThirtyFiveLinesNewestOnTop) {
    play->luaDebugGroup = std::make_shared<PxTypedGroup<DebugLuaText>>();
    std::vector<std::shared_ptr<DebugLuaText>> lines;
    // A new line goes in at index 0. Keeping a pointer to it straight after the call lets the test
    // find it later, even once the group has dropped it.
    for (int i = 0; i < 40; ++i) {
        play->addTextToDebug("message " + std::to_string(i));
        lines.push_back(play->luaDebugGroup->memberAt(0));
    }
    EXPECT_EQ(play->luaDebugGroup->length, 35);
    for (int i = 0; i < 35; ++i) {
        const auto line = play->luaDebugGroup->memberAt(i);
        ASSERT_TRUE(line);
        // Member 0 is message 39 and member 34 is message 5, which leaves messages 0 to 4 as the
        // dropped ones. The y positions run in steps of 20 from 10 at the top to 690 at the
        // bottom.
        EXPECT_EQ(line, lines[static_cast<size_t>(39 - i)]);
        EXPECT_DOUBLE_EQ(line->y, 10 + 20 * i);
    }
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(lines[static_cast<size_t>(i)]->exists) << "dropped line " << i;
}

}  // namespace
