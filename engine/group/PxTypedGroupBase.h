#pragma once
// The engine's ordered container of updatable and drawable members (by name:
// "engine.group.PxTypedGroup"). Members are updated and drawn in index order, may be killed and
// recycled, and the group can be capped in size. Slots may be empty: removing without splice
// leaves a hole that the next add fills. The typed face is PxTypedGroup<T> (PxTypedGroup.h).
//
// Members may be added or removed from inside update, draw or a forEach function: every loop
// re-reads the length after each slot and keeps the member it is visiting alive, so nothing is
// freed under it (update and draw, which visit every member every frame, do so without touching
// reference counts: what the group lets go of during them is held until they end). A splice at
// or before the current index moves the next member into a slot already passed, and that member
// waits for the next pass.

#include "engine/PxBasic.h"
#include "engine/util/PxTypedSignal.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class PxTypedGroupBase;
class PxTypedGroupIterator;
using PxTypedGroupBasePtr = std::shared_ptr<PxTypedGroupBase>;

class PxTypedGroupBase : public PxBasic {
    RT_CLASS(PxTypedGroupBase)

public:
    using Members = std::vector<PxBasicPtr>;
    using MembersPtr = std::shared_ptr<Members>;
    using Factory = std::function<PxBasicPtr()>;
    using Filter = std::function<bool(const PxBasicPtr&)>;
    // (order, a, b): negative puts a first.
    using Comparator = std::function<int32_t(int32_t, const PxBasicPtr&, const PxBasicPtr&)>;
    using MemberSignal = PxTypedSignal<void(PxBasicPtr)>;

    static constexpr int32_t ASCENDING = -1;
    static constexpr int32_t DESCENDING = 1;

    explicit PxTypedGroupBase(int32_t maxSize = 0);

    PxBasicPtr add(const PxBasicPtr& object);
    PxBasicPtr insert(int32_t position, const PxBasicPtr& object);
    PxBasicPtr remove(const PxBasicPtr& object, bool splice = false);
    PxBasicPtr replace(const PxBasicPtr& oldObject, const PxBasicPtr& newObject);
    // With the size limit reached, hands out the slots in turn; an empty slot there is refilled
    // from the class or factory (or skipped), so a caller never gets an empty slot's nothing
    // while a member or a way to make one exists.
    PxBasicPtr recycle(const rt::ClassInfo* objectClass = nullptr, const Factory& objectFactory = {},
                       bool force = false, bool revive = true);
    PxBasicPtr recycleCreateObject(const rt::ClassInfo* objectClass = nullptr,
                                   const Factory& objectFactory = {});
    void clear();
    void sort(const Comparator& function, int32_t order = ASCENDING);

    PxBasicPtr getFirstAvailable(const rt::ClassInfo* objectClass = nullptr, bool force = false) const;
    int32_t getFirstNull() const;
    PxBasicPtr getFirstExisting() const;
    PxBasicPtr getFirstAlive() const;
    PxBasicPtr getFirstDead() const;
    int32_t countLiving() const;
    int32_t countDead() const;
    PxBasicPtr getRandom(int32_t startIndex = 0, int32_t endIndex = 0) const;
    std::shared_ptr<PxTypedGroupIterator> iterator(Filter filter = {}) const;

    template <class F>
    void forEach(F&& function, bool recurse = false) {
        walk([](const PxBasic&) { return true; }, function, recurse);
    }
    template <class F>
    void forEachAlive(F&& function, bool recurse = false) {
        walk([](const PxBasic& b) { return b.exists && b.alive; }, function, recurse);
    }
    template <class F>
    void forEachDead(F&& function, bool recurse = false) {
        walk([](const PxBasic& b) { return !b.alive; }, function, recurse);
    }
    template <class F>
    void forEachExists(F&& function, bool recurse = false) {
        walk([](const PxBasic& b) { return b.exists; }, function, recurse);
    }
    // Descends into every present member; calls the function only for instances of the class.
    template <class F>
    void forEachOfType(const rt::ClassInfo* objectClass, F&& function, bool recurse = false);

    int32_t get_maxSize() const { return maxSize; }
    int32_t set_maxSize(int32_t size);
    MemberSignal& get_memberAdded();
    MemberSignal& get_memberRemoved();
    // By-name views: a copy of the slots, and the signals (made on first read).
    std::vector<PxBasicPtr> membersValue() const;
    std::shared_ptr<PxSignal1> memberAddedSignal();
    std::shared_ptr<PxSignal1> memberRemovedSignal();

    void update(double elapsed) override;
    void draw() override;
    void kill() override;
    void revive() override;
    void destroy() override;

    // test(member, x, y, inScreenSpace, camera) for each present member; true at the first yes.
    template <class F>
    static bool overlaps(F&& test, const PxBasicPtr& group, double x, double y, bool inScreenSpace,
                         const PxCameraPtr& camera);
    // The group itself, a sprite group's inner group, or none.
    static PxTypedGroupBasePtr resolveGroup(const PxBasicPtr& objectOrGroup);

    // Member at a slot; none for an empty or missing slot.
    PxBasicPtr memberAt(int32_t index) const {
        if (!members || index < 0 || index >= slotCount()) return nullptr;
        return (*members)[static_cast<size_t>(index)];
    }
    // Slots a loop may visit: length, kept within the list (length is writable by name).
    int32_t slotCount() const {
        if (!members) return 0;
        return std::max(0, std::min(length, static_cast<int32_t>(members->size())));
    }

    MembersPtr members;
    int32_t maxSize = 0;
    int32_t length = 0;
    std::unique_ptr<MemberSignal> _memberAdded;
    std::unique_ptr<MemberSignal> _memberRemoved;
    int32_t _marker = 0;

private:
    // Counts the update and draw passes running over the slots; members the group lets go of
    // meanwhile wait in _held until the outermost pass ends.
    struct Pass;
    void holdDropped(const PxBasicPtr& member);
    int32_t _passes = 0;
    Members _held;

    template <class Test, class F>
    void walk(const Test& test, F& function, bool recurse);
    void dispatchAdded(const PxBasicPtr& object);
    void dispatchRemoved(const PxBasicPtr& object);
    int32_t indexOf(const PxBasic* object) const;
};

template <class Test, class F>
void PxTypedGroupBase::walk(const Test& test, F& function, bool recurse) {
    for (int32_t i = 0; i < slotCount(); ++i) {
        PxBasicPtr member = (*members)[static_cast<size_t>(i)];
        if (!member || !test(*member)) continue;
        if (recurse) {
            if (PxTypedGroupBasePtr inner = resolveGroup(member)) inner->walk(test, function, recurse);
        }
        function(member);
    }
}

template <class F>
void PxTypedGroupBase::forEachOfType(const rt::ClassInfo* objectClass, F&& function, bool recurse) {
    for (int32_t i = 0; i < slotCount(); ++i) {
        PxBasicPtr member = (*members)[static_cast<size_t>(i)];
        if (!member) continue;
        if (recurse) {
            if (PxTypedGroupBasePtr inner = resolveGroup(member))
                inner->forEachOfType(objectClass, function, recurse);
        }
        const rt::ClassInfo* own = member->classInfo();
        if (objectClass && own && own->is(objectClass)) function(member);
    }
}

template <class F>
bool PxTypedGroupBase::overlaps(F&& test, const PxBasicPtr& group, double x, double y,
                                bool inScreenSpace, const PxCameraPtr& camera) {
    PxTypedGroupBasePtr g = resolveGroup(group);
    if (!g) return false;
    const int32_t count = g->slotCount();
    for (int32_t i = 0; i < count && i < g->slotCount(); ++i) {
        PxBasicPtr member = (*g->members)[static_cast<size_t>(i)];
        if (member && test(member, x, y, inScreenSpace, camera)) return true;
    }
    return false;
}
