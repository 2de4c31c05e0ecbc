/*
 * Checks how a group keeps its slots, holes, size limit and signals as members come and go, and
 * how its walks cope with members that change the group while they run. Groups are written as
 * strings: groupOf turns each letter into a named probe and '-' into an empty slot, and slots
 * turns a group back into such a string for comparison. Probes write their name to a log and run a
 * callback during update or draw, which lets a test act from inside a pass. The length field has
 * to match the size of the member list, holes included.
 */
#include "engine/group/PxTypedGroup.h"
#include "engine/group/PxTypedGroupIterator.h"
#include "runtime/Dynamic.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Members with a name that log their update and draw calls, and can act during them.
class GroupProbe : public PxBasic {
    RT_CLASS(GroupProbe)

public:
    GroupProbe() = default;
    // The log is a plain pointer that the probe does not own, so the vector has to outlive the
    // probe. A null log turns logging off.
    explicit GroupProbe(std::string n, std::vector<std::string>* l = nullptr) : name(std::move(n)), log(l) {}
    void update(double) override {
        // The name goes into the log before the callback runs, so the turn is recorded even if the
        // callback removes this member or destroys the group.
        if (log) log->push_back(name);
        if (onUpdate) onUpdate();
    }
    void draw() override {
        if (log) log->push_back(name);
        if (onDraw) onDraw();
    }
    void destroy() override {
        // Counts calls, so a test can tell a member that was merely removed (0) from one that was
        // destroyed once (1) or twice.
        ++destroyed;
        PxBasic::destroy();
    }
    std::string name;
    std::vector<std::string>* log = nullptr;
    std::function<void()> onUpdate;
    std::function<void()> onDraw;
    int destroyed = 0;
};

class GroupProbeChild : public GroupProbe {
    // Behaves like its parent. It exists so that lookups by class can tell an exact match from a
    // subclass.
    RT_CLASS(GroupProbeChild)

public:
    using GroupProbe::GroupProbe;
};

RT_REGISTER_CLASS(GroupProbe)
void GroupProbe::describe(rt::ClassBuilder<GroupProbe>& c) {
    c.name("tests.GroupProbe").parent<PxBasic>();
    c.constructor<>();
}
RT_REGISTER_CLASS(GroupProbeChild)
void GroupProbeChild::describe(rt::ClassBuilder<GroupProbeChild>& c) {
    c.name("tests.GroupProbeChild").parent<GroupProbe>();
    // recycle can be given a class in place of a factory, and an instance then has to be built
    // without arguments.
    c.constructor<>();
}

namespace {

using ProbePtr = std::shared_ptr<GroupProbe>;

ProbePtr probe(const std::string& name, std::vector<std::string>* log = nullptr) {
    return std::make_shared<GroupProbe>(name, log);
}

// Names of the slots, "-" for an empty one.
std::string slots(const PxTypedGroupBase& g) {
    std::string s;
    for (int32_t i = 0; i < g.slotCount(); ++i) {
        // A member that is no GroupProbe fails the cast and shows as "-" as well, so this notation
        // suits groups made of probes.
        auto m = std::dynamic_pointer_cast<GroupProbe>(g.memberAt(i));
        s += m ? m->name : "-";
    }
    return s;
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    // There is no separator, so a log of "a" and "b" reads "ab", the same form that slots gives.
    for (const auto& e : v) s += e;
    return s;
}

// Group with probes named by the letters of names ('-' leaves an empty slot).
std::shared_ptr<PxTypedGroup<GroupProbe>> groupOf(const std::string& names, std::vector<std::string>* log = nullptr,
                                                  int32_t maxSize = 0) {
    // A maxSize of 0 means no limit.
    auto g = std::make_shared<PxTypedGroup<GroupProbe>>(maxSize);
    // Slots are laid out directly so holes stay where the pattern puts them.
    for (char c : names) g->members->push_back(c == '-' ? nullptr : probe(std::string(1, c), log));
    // Writing to the list directly bypasses add, so length has to be set by hand. It counts holes
    // too: "a-c" has length 3. No added signal is sent for these members.
    g->length = static_cast<int32_t>(g->members->size());
    return g;
}

// Without splice the slot is emptied and the length stays: "abc" minus b is "a-c", and adding d
// gives "adc". With splice the list closes up to "ac", so d goes to the end.
TEST(PxTypedGroup, AddFillsTheFirstHoleAndRemoveLeavesOneUnlessSpliced) {
    struct Case {
        const char* start;
        char removed;
        bool splice;
        const char* afterRemove;
        const char* afterAddD;
    };
    const Case cases[] = {
        {"abc", 'b', false, "a-c", "adc"},
        {"abc", 'b', true, "ac", "acd"},
        {"abc", 'a', false, "-bc", "dbc"},
        {"abc", 'c', true, "ab", "abd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " remove " + c.removed + (c.splice ? " splice" : ""));
        auto g = groupOf(c.start);
        ProbePtr victim;
        // The start strings contain no '-', so the name can be read without checking for an empty
        // slot.
        for (int32_t i = 0; i < g->slotCount(); ++i)
            if (g->memberAt(i)->name[0] == c.removed) victim = g->memberAt(i);
        EXPECT_EQ(g->remove(victim, c.splice), victim);
        EXPECT_EQ(slots(*g), c.afterRemove);
        // The expected string has one character per slot, so its size is the wanted length with
        // holes counted.
        EXPECT_EQ(g->length, static_cast<int32_t>(std::string(c.afterRemove).size()));
        g->add(probe("d"));
        EXPECT_EQ(slots(*g), c.afterAddD);
        EXPECT_EQ(static_cast<int32_t>(g->members->size()), g->length);
        // After the first removal the victim is unknown to the group, and null tells the caller
        // that nothing was removed.
        EXPECT_EQ(g->remove(victim), nullptr);  // no longer a member
    }
}

TEST(PxTypedGroup, AddingTwiceKeepsOneSlotAndSignalsOnce) {
    auto g = std::make_shared<PxGroup>();
    int added = 0, removed = 0;
    g->get_memberAdded().add([&](PxBasicPtr) { ++added; });
    g->get_memberRemoved().add([&](PxBasicPtr) { ++removed; });
    auto a = probe("a");
    EXPECT_EQ(g->add(a), a);
    // The second add still returns the member, so callers can chain on it, but it takes no new
    // slot and sends no signal.
    EXPECT_EQ(g->add(a), a);
    EXPECT_EQ(g->length, 1);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(g->add(nullptr), nullptr);
    g->remove(a);
    // A second removal finds nothing and must stay silent, or listeners would count the member as
    // leaving twice.
    g->remove(a);
    EXPECT_EQ(removed, 1);
}

// The limit is on slots, not on living members. add returns the member even when the group is
// full, so the return value does not tell whether it was taken in. The slots and the signal do.
TEST(PxTypedGroup, SizeLimitRefusesAppendsButFillsHoles) {
    struct Case {
        const char* start;
        const char* afterAdd;
        bool signalled;
    };
    const Case cases[] = {
        {"ab", "ab", false},  // full: returned, not added, no signal
        {"a-", "ax", true},   // a hole is filled even at the limit
        {"a", "ax", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        auto g = groupOf(c.start, nullptr, 2);
        int added = 0;
        g->get_memberAdded().add([&](PxBasicPtr) { ++added; });
        auto x = probe("x");
        EXPECT_EQ(g->add(x), x);
        EXPECT_EQ(slots(*g), c.afterAdd);
        EXPECT_EQ(added, c.signalled ? 1 : 0);
    }
}

// An empty slot at the position is filled without moving anything, while an occupied one pushes
// the rest back by one. Position 9 in a group of three appends. At limit 3 "abc" cannot grow and
// is left alone, but "a-c" can still take x in its hole.
TEST(PxTypedGroup, InsertFillsAnEmptySlotInPlaceOrShiftsTheRest) {
    struct Case {
        const char* start;
        int32_t position;
        int32_t maxSize;
        const char* after;
    };
    const Case cases[] = {
        {"a-c", 1, 0, "axc"}, {"abc", 1, 0, "axbc"}, {"abc", 0, 0, "xabc"},
        {"abc", 9, 0, "abcx"}, {"abc", 1, 3, "abc"}, {"a-c", 1, 3, "axc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " at " + std::to_string(c.position));
        auto g = groupOf(c.start, nullptr, c.maxSize);
        g->insert(c.position, probe("x"));
        EXPECT_EQ(slots(*g), c.after);
        EXPECT_EQ(static_cast<int32_t>(g->members->size()), g->length);
    }
}

TEST(PxTypedGroup, ReplaceSwapsTheSlotAndSignalsBoth) {
    auto g = groupOf("abc");
    std::string events;
    g->get_memberAdded().add([&](PxBasicPtr m) { events += "+" + std::static_pointer_cast<GroupProbe>(m)->name; });
    g->get_memberRemoved().add([&](PxBasicPtr m) { events += "-" + std::static_pointer_cast<GroupProbe>(m)->name; });
    auto x = probe("x");
    EXPECT_EQ(g->replace(g->memberAt(1), x), x);
    EXPECT_EQ(slots(*g), "axc");
    // The removal is signalled before the addition, so a listener that keeps count does not see
    // one member too many in between.
    EXPECT_EQ(events, "-b+x");
    // The probe to be replaced is not in the group, so there is no slot to swap and the result is
    // null.
    EXPECT_EQ(g->replace(probe("q"), x), nullptr);
}

TEST(PxTypedGroup, RecycleWithoutLimitRevivesTheFirstAvailableOrCreates) {
    int made = 0;
    auto factory = [&made]() -> ProbePtr { return probe("n" + std::to_string(++made)); };

    auto g = groupOf("abc");
    // c is killed before b, yet b is handed out first: the search goes by slot order, not by time
    // of death.
    g->memberAt(2)->kill();
    g->memberAt(1)->kill();
    ProbePtr r = g->recycle(factory);
    EXPECT_EQ(r->name, "b");  // first non-existing slot
    EXPECT_TRUE(r->exists);
    EXPECT_TRUE(r->alive);

    // The last argument is revive. With false the caller gets the member as it was left and has to
    // revive it before use.
    ProbePtr kept = g->recycle(factory, false, false);
    EXPECT_EQ(kept->name, "c");
    EXPECT_FALSE(kept->exists);  // revive false hands it out still killed
    EXPECT_FALSE(kept->alive);
    EXPECT_EQ(made, 0);

    // Brings c back so that no slot is free for reuse, which forces the next call to use the
    // factory.
    kept->revive();
    ProbePtr fresh = g->recycle(factory);
    EXPECT_EQ(fresh->name, "n1");
    EXPECT_EQ(slots(*g), "abcn1");

    EXPECT_EQ(g->recycle(), nullptr);  // nothing to reuse, nothing to make with
    // A factory may return null. The result is null then, and no slot is added, as the length
    // check at the end confirms.
    EXPECT_EQ(g->recycle([]() -> ProbePtr { return nullptr; }), nullptr);

    // A class stands in for the factory.
    auto byClass = g->PxTypedGroupBase::recycle(GroupProbeChild::staticClassInfo());
    EXPECT_TRUE(std::dynamic_pointer_cast<GroupProbeChild>(byClass));
    // Three members from the start, n1 from the factory and the child made from its class add up
    // to 5. The two calls that gave null left no trace.
    EXPECT_EQ(g->length, 5);
}

// Once the group is full, recycle hands out slots in turn whether the member is alive or not. A
// marker moves on by one per call and wraps, so four calls on "abc" give a, b, c and a again.
TEST(PxTypedGroup, RecycleAtFullSizeHandsOutTheRingInTurn) {
    int made = 0;
    auto factory = [&made]() -> ProbePtr { return probe("n" + std::to_string(++made)); };
    auto g = groupOf("abc", nullptr, 3);
    g->memberAt(0)->kill();
    std::string order;
    for (int i = 0; i < 4; ++i) {
        ProbePtr r = g->recycle(factory);
        ASSERT_TRUE(r);
        order += r->name;
        EXPECT_TRUE(r->exists);
    }
    EXPECT_EQ(order, "abca");
    EXPECT_EQ(made, 0);

    // Below the limit a new element is made even while a dead member waits.
    auto h = groupOf("ab", nullptr, 3);
    h->memberAt(0)->kill();
    // With 2 of 3 slots used there is still room, so the factory is called and the dead a stays
    // where it is.
    EXPECT_EQ(h->recycle(factory)->name, "n1");
    EXPECT_EQ(slots(*h), "abn1");
}

TEST(PxTypedGroup, RecycleRingNeverHandsOutAnEmptySlot) {
    int made = 0;
    auto factory = [&made]() -> ProbePtr { return probe("n" + std::to_string(++made)); };
    auto g = groupOf("a-", nullptr, 2);
    // The marker points at slot 0 (a), then the hole in slot 1: it is refilled in place.
    EXPECT_EQ(g->recycle(factory)->name, "a");
    ProbePtr filled = g->recycle(factory);
    ASSERT_TRUE(filled);
    EXPECT_EQ(filled->name, "n1");
    // The new member went into the hole, so the group is still at its limit of 2 and did not grow.
    EXPECT_EQ(slots(*g), "an1");

    // Without a way to make one, the ring moves on to the next member.
    auto h = groupOf("-b", nullptr, 2);
    // Slot 0 is empty and no factory is given, so the ring steps past it to b in slot 1.
    ProbePtr next = h->recycle();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->name, "b");
    // With nothing but holes the search has to stop after a full round and return null instead of
    // circling for ever.
    auto empty = groupOf("--", nullptr, 2);
    EXPECT_EQ(empty->recycle(), nullptr);
}

TEST(PxTypedGroup, ShrinkingTheLimitDestroysTheCutMembers) {
    auto g = groupOf("abcd");
    std::string removed;
    g->get_memberRemoved().add([&](PxBasicPtr m) { removed += std::static_pointer_cast<GroupProbe>(m)->name; });
    // Holding c and d here keeps them alive after the group lets go, so that their destroy counts
    // can be read.
    ProbePtr c = g->memberAt(2), d = g->memberAt(3);
    EXPECT_EQ(g->set_maxSize(2), 2);
    EXPECT_EQ(slots(*g), "ab");
    EXPECT_EQ(g->length, 2);
    // The cut members are signalled in slot order, c before d.
    EXPECT_EQ(removed, "cd");
    EXPECT_EQ(c->destroyed, 1);
    EXPECT_EQ(d->destroyed, 1);
    EXPECT_EQ(g->memberAt(0)->destroyed, 0);
    // A negative limit is taken as its absolute value. 3 is above the current length of 2, so
    // nothing is cut.
    EXPECT_EQ(g->set_maxSize(-3), 3);
    // INT32_MIN has no positive counterpart in 32 bits, since negating it overflows. It is
    // therefore mapped to the largest value.
    EXPECT_EQ(g->set_maxSize(INT32_MIN), INT32_MAX);  // no negative limit sneaks through
    EXPECT_EQ(slots(*g), "ab");
}

TEST(PxTypedGroup, MaxSizeWrittenByNameRunsTheSetter) {
    const rt::ClassInfo* cls = rt::findClass("engine.group.PxTypedGroup");
    ASSERT_NE(cls, nullptr);
    // The constructor treats a negative size as the setter does, so -5 arrives as 5.
    const rt::Dynamic args[] = {rt::Dynamic(-5)};
    auto g = std::dynamic_pointer_cast<PxTypedGroupBase>(cls->create(args));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->maxSize, 5);
    EXPECT_EQ(g->engineType, PxBasic::TYPE_GROUP);
    for (const char* n : {"a", "b", "c"}) g->add(probe(n));
    // The handle is typed as PxBasic, so the field has to be found through the real class of the
    // object. A plain write would leave three members. The length of 1 shows that the setter cut
    // the group.
    rt::Dynamic(std::static_pointer_cast<PxBasic>(g)).setField("maxSize", 1);
    EXPECT_EQ(g->length, 1);
    EXPECT_EQ(g->maxSize, 1);
}

// A count of 0 means that members exist but none matches, while -1 means there are no members at
// all. A killed "a" gives 0 living and 1 dead. "--" gives -1 for both, because holes are not
// members.
TEST(PxTypedGroup, CountsAreMinusOneWithoutAnyMember) {
    struct Case {
        const char* start;
        const char* kill;  // letters to kill
        int32_t living, dead;
    };
    const Case cases[] = {
        {"", "", -1, -1}, {"--", "", -1, -1}, {"a", "a", 0, 1}, {"a-bc", "b", 2, 1}, {"ab", "", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        auto g = groupOf(c.start);
        // Holes give null, so m is tested before its name is read.
        for (int32_t i = 0; i < g->slotCount(); ++i)
            if (auto m = g->memberAt(i); m && std::string(c.kill).find(m->name) != std::string::npos) m->kill();
        EXPECT_EQ(g->countLiving(), c.living);
        EXPECT_EQ(g->countDead(), c.dead);
    }
}

TEST(PxTypedGroup, FindFamilyTestsTheRightFlags) {
    auto g = groupOf("-abc");
    g->memberAt(1)->kill();           // a: dead, gone
    g->memberAt(2)->alive = false;    // b: exists but not alive
    // The leading hole shifts the indexes, so a is in slot 1. The result here is a slot index,
    // with -1 for none, while the other finders return a member.
    EXPECT_EQ(g->getFirstNull(), 0);
    EXPECT_EQ(g->getFirstExisting()->name, "b");
    EXPECT_EQ(g->getFirstAlive()->name, "c");
    // Both a and b are not alive, and a wins by its lower slot. getFirstAvailable tests exists
    // instead, so it would pass over b, which still exists.
    EXPECT_EQ(g->getFirstDead()->name, "a");
    EXPECT_EQ(g->getFirstAvailable()->name, "a");
    EXPECT_EQ(groupOf("ab")->getFirstNull(), -1);
}

TEST(PxTypedGroup, FirstAvailableByClassAndForce) {
    auto g = std::make_shared<PxGroup>();
    auto child = std::make_shared<GroupProbeChild>("child");
    auto plain = probe("plain");
    g->add(child);
    g->add(plain);
    // Both are killed because only members that no longer exist count as available. The child sits
    // in the earlier slot, so it wins unless the class test rules it out.
    child->kill();
    plain->kill();
    const rt::ClassInfo* base = GroupProbe::staticClassInfo();
    const rt::ClassInfo* sub = GroupProbeChild::staticClassInfo();
    EXPECT_EQ(g->getFirstAvailable(base), child);          // a subclass counts
    EXPECT_EQ(g->getFirstAvailable(base, true), plain);    // force wants the exact class
    EXPECT_EQ(g->getFirstAvailable(sub), child);
    // Force asks for an exact class, and with no class given nothing can match.
    EXPECT_EQ(g->getFirstAvailable(nullptr, true), nullptr);
    EXPECT_EQ(g->getFirstAvailable(PxTypedGroupBase::staticClassInfo()), nullptr);
}

TEST(PxTypedGroup, SortIsStable) {
    auto g = std::make_shared<PxTypedGroup<GroupProbe>>();
    // Many members with few distinct keys, so an unstable sort would reorder ties.
    for (int i = 0; i < 200; ++i) g->add(probe(std::to_string((i * 7) % 3) + ":" + std::to_string(i)));
    // The comparison gets the sort direction as order and returns it when a has the smaller key,
    // or its negative when a has the larger. The same function thus serves both directions, and 0
    // marks a tie.
    g->sort([](int32_t order, const ProbePtr& a, const ProbePtr& b) {
        const int ka = a->name[0] - '0', kb = b->name[0] - '0';
        return ka < kb ? order : ka > kb ? -order : 0;
    });
    int lastKey = -1, lastIndex = -1;
    for (int32_t i = 0; i < g->length; ++i) {
        const std::string& n = g->memberAt(i)->name;
        const int key = n[0] - '0';
        // Names look like "1:25", so the number of the add call starts at character 2, after the
        // one-digit key and the colon.
        const int index = std::stoi(n.substr(2));
        ASSERT_GE(key, lastKey);
        // Among equal keys the add order has to survive, so the index must rise. lastIndex is not
        // compared when the key changes, because a new run starts there.
        if (key == lastKey) {
            ASSERT_GT(index, lastIndex) << "tie reordered at slot " << i;
        }
        lastKey = key;
        lastIndex = index;
    }
    // Descending order flips the keys but still keeps ties in place.
    g->sort([](int32_t order, const ProbePtr& a, const ProbePtr& b) {
        const int ka = a->name[0] - '0', kb = b->name[0] - '0';
        return ka < kb ? order : ka > kb ? -order : 0;
    }, PxTypedGroupBase::DESCENDING);
    // Keys run from 0 to 2, so after the descending sort a 2 stands first and a 0 last.
    EXPECT_EQ(g->memberAt(0)->name[0], '2');
    EXPECT_EQ(g->memberAt(g->length - 1)->name[0], '0');
}

TEST(PxTypedGroup, ForEachFormsVisitTheMembersTheyTest) {
    // a: in play; b: killed; c: exists but not alive; d: alive but gone; e: inactive, invisible.
    auto g = groupOf("ab-cde");
    // Slot 2 is the hole, so c, d and e sit in slots 3, 4 and 5.
    g->memberAt(1)->kill();
    g->memberAt(3)->alive = false;
    g->memberAt(4)->exists = false;
    g->memberAt(5)->active = false;
    g->memberAt(5)->visible = false;
    struct Case {
        const char* name;
        std::function<void(PxTypedGroup<GroupProbe>&, std::string&)> run;
        const char* visited;
    };
    // forEachAlive wants both alive and exists, so c and d drop out. forEachDead looks at alive
    // alone, which gives b and c but not d. forEachExists looks at exists alone. The active and
    // visible flags play no part in these walks, so e turns up wherever its other flags allow.
    const Case cases[] = {
        {"forEach", [](auto& gr, std::string& s) { gr.forEach([&](const ProbePtr& m) { s += m->name; }); }, "abcde"},
        {"forEachAlive", [](auto& gr, std::string& s) { gr.forEachAlive([&](const ProbePtr& m) { s += m->name; }); }, "ae"},
        {"forEachDead", [](auto& gr, std::string& s) { gr.forEachDead([&](const ProbePtr& m) { s += m->name; }); }, "bc"},
        {"forEachExists", [](auto& gr, std::string& s) { gr.forEachExists([&](const ProbePtr& m) { s += m->name; }); }, "ace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string s;
        c.run(*g, s);
        EXPECT_EQ(s, c.visited);
    }
}

TEST(PxTypedGroup, RecursiveWalksVisitNestedMembersBeforeTheirGroup) {
    auto outer = std::make_shared<PxGroup>();
    auto inner = std::make_shared<PxGroup>();
    outer->add(probe("a"));
    outer->add(inner);
    inner->add(probe("b"));
    inner->add(std::make_shared<GroupProbeChild>("c"));
    outer->add(probe("d"));
    auto name = [](const PxBasicPtr& m) {
        auto p = std::dynamic_pointer_cast<GroupProbe>(m);
        // Groups are not probes, so the inner group shows up as "G" in the visited order.
        return p ? p->name : std::string("G");
    };
    std::string flat, deep, typed;
    outer->forEach([&](const PxBasicPtr& m) { flat += name(m); });
    outer->forEach([&](const PxBasicPtr& m) { deep += name(m); }, true);
    outer->forEachOfType(GroupProbeChild::staticClassInfo(), [&](const PxBasicPtr& m) { typed += name(m); }, true);
    EXPECT_EQ(flat, "aGd");
    // The walk goes into the inner group first, so b and c come before their own G. The flat walk
    // does not enter it and gives "aGd".
    EXPECT_EQ(deep, "abcGd");
    // b is a plain GroupProbe, the parent of the wanted class, and does not match. c is found
    // although it is one level down.
    EXPECT_EQ(typed, "c");
}

TEST(PxTypedGroup, UpdateSurvivesMembersChangingTheGroup) {
    struct Case {
        const char* name;
        std::function<void(PxTypedGroup<GroupProbe>&, std::vector<std::string>&)> arrange;
        const char* updated;
        const char* after;
    };
    const Case cases[] = {
        // Removing a later member without splice: it is not updated in this pass.
        {"remove later", [](auto& g, auto&) { g.memberAt(0)->onUpdate = [&g] { g.remove(g.memberAt(2)); }; }, "ab", "ab-"},
        // Removing itself with splice moves the next member into a passed slot: skipped once.
        {"splice self", [](auto& g, auto&) {
             ProbePtr a = g.memberAt(0);
             // Held weakly: a member holding itself would never be freed.
             a->onUpdate = [&g, self = std::weak_ptr<GroupProbe>(a)] { g.remove(self.lock(), true); };
         }, "ac", "bc"},
        // An appended member is updated in the same pass.
        {"append", [](auto& g, auto& log) {
             g.memberAt(1)->onUpdate = [&g, &log] { g.add(probe("x", &log)); };
         }, "abcx", "abcx"},
        // Killing a later member keeps it out of this pass.
        {"kill later", [](auto& g, auto&) { g.memberAt(0)->onUpdate = [&g] { g.memberAt(1)->kill(); }; }, "ac", "abc"},
        // Emptying the group ends the pass.
        {"clear", [](auto& g, auto&) { g.memberAt(0)->onUpdate = [&g] { g.clear(); }; }, "a", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the group, so it is destroyed after it. The probes keep a plain pointer
        // to this vector.
        std::vector<std::string> log;
        auto g = groupOf("abc", &log);
        // This just installs a callback. The group itself changes later, in the middle of the
        // update.
        c.arrange(*g, log);
        g->update(0.016);
        EXPECT_EQ(joined(log), c.updated);
        // The slots are checked as well as the log, because the two can differ: a killed member
        // misses its turn but keeps its slot, so "ac" goes with "abc".
        EXPECT_EQ(slots(*g), c.after);
    }
}

// Update and draw visit members without holding them one by one: what the group lets go of
// during the pass stays alive until the pass ends, and is freed then.
TEST(PxTypedGroup, MembersLetGoDuringAPassLiveUntilItEnds) {
    // letGo gets the member whose turn it is and makes the group give it up in one of six ways.
    struct Case {
        const char* name;
        std::function<void(PxTypedGroup<GroupProbe>&, const ProbePtr&)> letGo;
    };
    const Case cases[] = {
        {"remove", [](auto& g, const ProbePtr& self) { g.remove(self); }},
        {"splice", [](auto& g, const ProbePtr& self) { g.remove(self, true); }},
        {"replace", [](auto& g, const ProbePtr& self) { g.replace(self, probe("x")); }},
        {"clear", [](auto& g, const ProbePtr&) { g.clear(); }},
        {"limit", [](auto& g, const ProbePtr&) { g.set_maxSize(1); }},
        {"destroy", [](auto& g, const ProbePtr&) { g.destroy(); }},
    };
    for (const bool drawing : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (drawing ? " in draw" : " in update"));
            auto g = groupOf("abc");
            // The last member is used because it has to be cut by the limit of 1 as well. A weak
            // pointer does not add a hold, so it can show when the member is really freed.
            std::weak_ptr<GroupProbe> last = g->memberAt(2);
            std::string afterLetGo;
            // The callback is stored inside the member it acts on, so it must not capture a strong
            // pointer to that member. Freeing the member in mid-turn would also destroy the
            // callback that is still running.
            std::function<void()> act = [&g, &c, &last, &afterLetGo] {
                ProbePtr self = last.lock();
                // The plain pointer is needed to reach the member after self is reset.
                GroupProbe* raw = self.get();
                c.letGo(*g, self);
                // Drops the test's own hold, so from here on the member lives only because the
                // pass keeps it.
                self.reset();
                // The group's was the only hold; the member is still there to finish its turn.
                afterLetGo = raw->name;
            };
            (drawing ? last.lock()->onDraw : last.lock()->onUpdate) = act;
            if (drawing)
                g->draw();
            else
                g->update(0.016);
            EXPECT_EQ(afterLetGo, "c");
            EXPECT_TRUE(last.expired()) << "freed once the pass is over";
        }
    }
}

TEST(PxTypedGroup, ForEachToleratesRemovalAndDestruction) {
    auto g = groupOf("abcd");
    std::string seen;
    g->forEach([&](const ProbePtr& m) {
        seen += m->name;
        // Splicing b out turns "abcd" into "acd". The walk goes on at slot 2, which is now d, so c
        // is skipped this time.
        if (m->name == "b") g->remove(m, true);  // c moves into b's slot and waits a pass
        // Without splice this empties slot 0, and the others keep their places: "-cd".
        if (m->name == "d") g->remove(g->memberAt(0));
    });
    EXPECT_EQ(seen, "abd");
    EXPECT_EQ(slots(*g), "-cd");
    seen.clear();
    // Slot 0 is a hole, so c is visited first. Its callback destroys the group, and the walk has
    // to notice that the list is gone before it looks for d.
    g->forEach([&](const ProbePtr& m) {
        seen += m->name;
        g->destroy();
    });
    EXPECT_EQ(seen, "c");
    EXPECT_EQ(g->members, nullptr);
}

TEST(PxTypedGroup, DestroyingTheGroupFromAMemberEndsThePassSafely) {
    std::vector<std::string> log;
    auto g = groupOf("abc", &log);
    // Held here so that b and its callback outlive the group.
    ProbePtr b = g->memberAt(1);
    // The member destroying its group drops the last outside hold on it, too.
    PxTypedGroup<GroupProbe>* raw = g.get();
    // The callback both destroys the group and gives up g, so nothing outside holds the group
    // while update is still running on it. The pass has to keep the group alive until it returns.
    b->onUpdate = [raw, &g] {
        raw->destroy();
        g.reset();
    };
    raw->update(0.016);
    // raw must not be used after the update, since the group may be gone by then. The log belongs
    // to the test and shows that c did not get a turn.
    EXPECT_EQ(joined(log), "ab");
    EXPECT_FALSE(g);
}

TEST(PxTypedGroup, DrawUsesTheGroupsCamerasForItsMembersAndRestoresThem) {
    std::vector<std::string> log;
    auto g = groupOf("ab", &log);
    g->memberAt(1)->visible = false;
    // The list is empty on purpose: a list that has been set counts, even with no cameras in it.
    auto own = std::make_shared<std::vector<PxCameraPtr>>();
    g->set_cameras(own);
    PxCameraList before = PxBasic::defaultCameras();
    PxCameraList seen;
    // Records the default cameras at the moment a member draws, which is when the group's own list
    // should be in place.
    g->memberAt(0)->onDraw = [&seen] { seen = PxBasic::defaultCameras(); };
    g->visible = false;  // the owner tests this; a direct draw still draws the members
    g->draw();
    // b is not visible and is left out, although the group's own visible flag is not consulted
    // here.
    EXPECT_EQ(joined(log), "a");
    EXPECT_EQ(seen, own);
    // The previous list has to come back after the pass, or whatever draws next would use the
    // cameras of this group.
    EXPECT_EQ(PxBasic::defaultCameras(), before);
}

TEST(PxTypedGroup, KillReviveAndDestroyReachTheMembers) {
    auto g = groupOf("ab-");
    ProbePtr a = g->memberAt(0), b = g->memberAt(1);
    // b is already dead when the group is killed. Reviving the group brings it back too, because
    // no record is kept of who was dead before.
    b->kill();
    g->kill();
    EXPECT_FALSE(a->exists);
    EXPECT_FALSE(g->exists);
    EXPECT_FALSE(g->alive);
    g->revive();
    EXPECT_TRUE(a->exists && b->exists && g->exists && g->alive);

    // Asks for the signal beforehand, so the null check on _memberAdded below tests what destroy
    // does and not a signal nobody had used.
    g->get_memberAdded();
    g->destroy();
    EXPECT_EQ(a->destroyed, 1);
    EXPECT_EQ(b->destroyed, 1);
    EXPECT_EQ(g->members, nullptr);
    EXPECT_EQ(g->_memberAdded, nullptr);
    EXPECT_EQ(g->remove(a), nullptr);
    // A destroyed group returns null for a valid member, unlike a full group, which hands the
    // member back.
    EXPECT_EQ(g->add(a), nullptr);
    g->update(0.1);  // nothing left to walk
}

TEST(PxTypedGroup, ClearSignalsEveryMemberAndKeepsTheList) {
    auto g = groupOf("a-b");
    auto list = g->members;
    std::string removed;
    g->get_memberRemoved().add([&](PxBasicPtr m) { removed += std::static_pointer_cast<GroupProbe>(m)->name; });
    g->clear();
    // The hole between a and b sends no signal.
    EXPECT_EQ(removed, "ab");
    EXPECT_EQ(g->length, 0);
    // clear empties the same list object, so code that holds the list sees it empty. destroy, in
    // contrast, sets members to null.
    EXPECT_EQ(g->members, list);
    EXPECT_TRUE(list->empty());
}

TEST(PxTypedGroupIterator, SkipsHolesAndRejectedMembers) {
    struct Case {
        const char* start;
        bool onlyB;
        const char* yielded;
    };
    const Case cases[] = {{"a-b", false, "ab"}, {"a-b", true, "b"}, {"", false, ""}, {"--", false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        auto g = groupOf(c.start);
        // An unset filter accepts the members as they are. The filter is set just for the case
        // that wants b alone.
        PxTypedGroupBase::Filter filter;
        if (c.onlyB)
            filter = [](const PxBasicPtr& m) { return std::static_pointer_cast<GroupProbe>(m)->name == "b"; };
        auto it = g->iterator(filter);
        std::string s;
        while (it->hasNext()) {
            // Finding out whether there is a next member means looking past holes and rejected
            // members. That search must not use up the member it finds.
            EXPECT_TRUE(it->hasNext());  // asking twice consumes nothing
            s += std::static_pointer_cast<GroupProbe>(it->next())->name;
        }
        EXPECT_EQ(s, c.yielded);
        // Calling next past the end gives null and does not read beyond the list.
        EXPECT_EQ(it->next(), nullptr);
    }
}

TEST(PxTypedGroupIterator, EndIsFixedWhenMadeAndShrinkingIsSafe) {
    auto g = groupOf("abc");
    // The end is taken here as 3, the number of slots at this moment.
    auto it = g->iterator();
    EXPECT_EQ(std::static_pointer_cast<GroupProbe>(it->next())->name, "a");
    g->add(probe("d"));                 // appended after creation: not visited
    g->remove(g->memberAt(1), true);    // the list shrinks under the iterator
    // After a, the iterator stands at slot 1. Adding d and splicing b out leaves "acd", again
    // three slots, so d is reached because it moved down into slot 2, below the fixed end.
    std::string s;
    while (it->hasNext()) s += std::static_pointer_cast<GroupProbe>(it->next())->name;
    EXPECT_EQ(s, "cd");  // slot 1 now holds c, slot 2 holds d, slot 3 is past the end
}

TEST(PxTypedGroup, GetRandomDrawsOnlyFromTheRange) {
    auto g = groupOf("abcde");
    // A single draw could hit the range by luck. If the draw took in all five members evenly,
    // staying within b and c for 50 rounds would have a chance of 0.4 to the power of 50.
    for (int i = 0; i < 50; ++i) {
        ProbePtr m = g->getRandom(1, 2);
        ASSERT_TRUE(m);
        EXPECT_TRUE(m->name == "b" || m->name == "c") << m->name;
    }
    // An empty group has nothing to draw from and gives null.
    EXPECT_EQ(groupOf("")->getRandom(), nullptr);
}

}  // namespace
