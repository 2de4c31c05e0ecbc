/*
 * Keeps an ordered array of shared slots and runs updating, drawing, killing and recycling over
 * it. A slot may be null: plain removal leaves a hole that add fills again, so length counts
 * slots, not members. update and draw walk raw pointers, so they raise _passes for their duration,
 * and members dropped meanwhile wait in _held until the outermost pass ends. The two signals are
 * built on first request, and maxSize together with _marker turns recycle into a ring once the
 * group is full. describe offers the operations to by-name callers.
 */
#include "engine/group/PxTypedGroupBase.h"

#include "engine/PxG.h"
#include "engine/group/PxTypedGroupIterator.h"
#include "runtime/Function.h"
#include "runtime/Num.h"

#include <algorithm>
#include <climits>

namespace {
// The absolute value; the one integer without a positive counterpart counts as the largest.
int32_t sizeLimit(int32_t size) {
    // A limit of -8 becomes 8, and 0 stays 0, which the rest of the class reads as no limit.
    const int32_t a = rt::absInt(size);
    return a < 0 ? INT32_MAX : a;
}
}  // namespace

PxTypedGroupBase::PxTypedGroupBase(int32_t size)
    : members(std::make_shared<Members>()), maxSize(sizeLimit(size)) {
    // resolveGroup recognises a group by this tag before it casts.
    engineType = TYPE_GROUP;
}

std::vector<PxBasicPtr> PxTypedGroupBase::membersValue() const {
    return members ? *members : Members();
}

std::shared_ptr<PxSignal1> PxTypedGroupBase::memberAddedSignal() { return get_memberAdded().signal(); }
std::shared_ptr<PxSignal1> PxTypedGroupBase::memberRemovedSignal() { return get_memberRemoved().signal(); }

// Compares by identity, not by content. The null check up front keeps a null argument from
// matching a hole.
int32_t PxTypedGroupBase::indexOf(const PxBasic* object) const {
    if (!members || !object) return -1;
    for (size_t i = 0; i < members->size(); ++i)
        if ((*members)[i].get() == object) return static_cast<int32_t>(i);
    return -1;
}

// Until someone asks for the signal there is none, and a change to the group costs only this test.
void PxTypedGroupBase::dispatchAdded(const PxBasicPtr& object) {
    if (_memberAdded) _memberAdded->dispatch(object);
}

void PxTypedGroupBase::dispatchRemoved(const PxBasicPtr& object) {
    if (_memberRemoved) _memberRemoved->dispatch(object);
}

PxTypedGroupBase::MemberSignal& PxTypedGroupBase::get_memberAdded() {
    if (!_memberAdded) _memberAdded = std::make_unique<MemberSignal>();
    return *_memberAdded;
}

PxTypedGroupBase::MemberSignal& PxTypedGroupBase::get_memberRemoved() {
    if (!_memberRemoved) _memberRemoved = std::make_unique<MemberSignal>();
    return *_memberRemoved;
}

// Fills the first hole before growing: with slots [A, null, C] and maxSize 3, adding D puts it at
// index 1 and length stays 3. An object already present is returned without a second signal. A
// full group returns the object unstored, so a non-null result does not prove membership.
PxBasicPtr PxTypedGroupBase::add(const PxBasicPtr& object) {
    if (!object || !members) return nullptr;
    if (indexOf(object.get()) >= 0) return object;
    const int32_t index = getFirstNull();
    if (index != -1) {
        (*members)[static_cast<size_t>(index)] = object;
    } else {
        if (maxSize > 0 && length >= maxSize) return object;
        members->push_back(object);
        length = static_cast<int32_t>(members->size());
    }
    dispatchAdded(object);
    return object;
}

// Only a hole at exactly this position is filled in place; otherwise later slots move up by one. A
// negative position means the front and one past the end means the end, so insert(5, C) on [A, B]
// lands at index 2. Unlike add, a full group refuses here even if it has a hole elsewhere.
PxBasicPtr PxTypedGroupBase::insert(int32_t position, const PxBasicPtr& object) {
    if (!object || !members) return nullptr;
    if (indexOf(object.get()) >= 0) return object;
    if (position >= 0 && position < slotCount() && !(*members)[static_cast<size_t>(position)]) {
        (*members)[static_cast<size_t>(position)] = object;
    } else {
        if (maxSize > 0 && length >= maxSize) return object;
        const size_t at = std::min(static_cast<size_t>(std::max(0, position)), members->size());
        members->insert(members->begin() + static_cast<std::ptrdiff_t>(at), object);
        length = static_cast<int32_t>(members->size());
    }
    dispatchAdded(object);
    return object;
}

// Without splice the slot turns null and length stays, which keeps the indexes steady for a loop
// that is under way. With splice the later members move down by one. The member is not destroyed,
// and an object that is not in the group gives null.
PxBasicPtr PxTypedGroupBase::remove(const PxBasicPtr& object, bool splice) {
    if (!members || !object) return nullptr;
    const int32_t index = indexOf(object.get());
    if (index < 0) return nullptr;
    // Must come before the slot lets go: a running update or draw may be inside this very member
    // through a raw pointer.
    holdDropped((*members)[static_cast<size_t>(index)]);
    if (splice) {
        members->erase(members->begin() + index);
        length = static_cast<int32_t>(members->size());
    } else {
        (*members)[static_cast<size_t>(index)] = nullptr;
    }
    dispatchRemoved(object);
    return object;
}

PxBasicPtr PxTypedGroupBase::replace(const PxBasicPtr& oldObject, const PxBasicPtr& newObject) {
    const int32_t index = indexOf(oldObject.get());
    if (index < 0) return nullptr;
    // oldObject may refer to the slot that is about to be overwritten, so the signal needs a copy
    // of its own.
    const PxBasicPtr old = oldObject;
    holdDropped(old);
    (*members)[static_cast<size_t>(index)] = newObject;
    dispatchRemoved(old);
    dispatchAdded(newObject);
    return newObject;
}

// Without a limit, the first member that no longer exists is reused, and a new one is made if
// there is none. With a limit, new objects are made until length reaches maxSize, even while dead
// members are waiting; after that the slots are handed out in turn. With maxSize 3 and _marker at
// 0, calls on a full group give slots 0, 1, 2, then 0 again. In the ring objectClass serves only
// to fill an empty slot, and force is not looked at.
PxBasicPtr PxTypedGroupBase::recycle(const rt::ClassInfo* objectClass, const Factory& objectFactory,
                                     bool force, bool revive) {
    if (maxSize <= 0) {
        if (PxBasicPtr basic = getFirstAvailable(objectClass, force)) {
            if (revive) basic->revive();
            return basic;
        }
        return recycleCreateObject(objectClass, objectFactory);
    }
    if (length < maxSize) return recycleCreateObject(objectClass, objectFactory);
    // The ring: the slot handed out longest ago comes next, whatever its state.
    for (int32_t tries = 0; tries < maxSize && members; ++tries) {
        const int32_t index = _marker;
        // _marker moves on before the slot is examined, so a skipped slot or an early return still
        // leaves the next call one place further.
        if (++_marker >= maxSize) _marker = 0;
        if (index >= static_cast<int32_t>(members->size())) continue;
        PxBasicPtr basic = (*members)[static_cast<size_t>(index)];
        if (!basic && (objectFactory || objectClass)) {
            // An empty slot in the ring is refilled in place rather than handed out empty.
            basic = objectFactory ? objectFactory() : nullptr;
            if (!objectFactory && objectClass)
                basic = std::dynamic_pointer_cast<PxBasic>(objectClass->create({}));
            if (!basic) return nullptr;
            // The factory may have added the object to this group itself; storing it again would
            // give it two slots and a second signal.
            if (indexOf(basic.get()) >= 0) return basic;
            (*members)[static_cast<size_t>(index)] = basic;
            dispatchAdded(basic);
            return basic;
        }
        if (!basic) continue;
        if (revive) basic->revive();
        return basic;
    }
    // Reached after one full round without a usable slot, for instance when the slots are empty
    // and neither factory nor class was given.
    return nullptr;
}

// The factory wins over objectClass when both are given. Null comes back if neither is there, or
// if the result is not a PxBasic. A factory that has already added its object does no harm, since
// add ignores duplicates.
PxBasicPtr PxTypedGroupBase::recycleCreateObject(const rt::ClassInfo* objectClass,
                                                 const Factory& objectFactory) {
    PxBasicPtr basic;
    if (objectFactory)
        basic = objectFactory();
    else if (objectClass)
        basic = std::dynamic_pointer_cast<PxBasic>(objectClass->create({}));
    if (!basic) return nullptr;
    add(basic);
    return basic;
}

// Empties the array but destroys no member. Length drops to 0 first, so listeners to the removal
// signal already see it at 0 while the old slots are still in place.
void PxTypedGroupBase::clear() {
    length = 0;
    if (!members) return;
    if (_memberRemoved) {
        // A copy: listeners may touch the group while it is being emptied.
        const Members old = *members;
        for (const PxBasicPtr& m : old)
            if (m) _memberRemoved->dispatch(m);
    }
    // Outside a pass nothing needs holding, so the walk is skipped altogether.
    if (_passes > 0)
        for (const PxBasicPtr& m : *members) holdDropped(m);
    members->clear();
}

// Members that compare equal keep their relative order. Holes take part, so the function must cope
// with null arguments, and it must give a consistent ordering as std::stable_sort demands. The
// array is rearranged in place, so others sharing it see the new order.
void PxTypedGroupBase::sort(const Comparator& function, int32_t order) {
    if (!members || !function) return;
    std::stable_sort(members->begin(), members->end(),
                     [&](const PxBasicPtr& a, const PxBasicPtr& b) { return function(order, a, b) < 0; });
}

PxBasicPtr PxTypedGroupBase::getFirstAvailable(const rt::ClassInfo* objectClass, bool force) const {
    for (int32_t i = 0; i < slotCount(); ++i) {
        const PxBasicPtr& m = (*members)[static_cast<size_t>(i)];
        if (!m || m->exists) continue;
        const rt::ClassInfo* own = m->classInfo();
        if (objectClass && !(own && own->is(objectClass))) continue;
        // force asks for the exact class by name, where the check above also accepts subclasses.
        // With force but no objectClass nothing matches, so recycle on an unlimited group then
        // goes straight to creating.
        if (force && (!objectClass || !own || own->name() != objectClass->name())) continue;
        return m;
    }
    return nullptr;
}

int32_t PxTypedGroupBase::getFirstNull() const {
    for (int32_t i = 0; i < slotCount(); ++i)
        if (!(*members)[static_cast<size_t>(i)]) return i;
    return -1;
}

PxBasicPtr PxTypedGroupBase::getFirstExisting() const {
    for (int32_t i = 0; i < slotCount(); ++i) {
        const PxBasicPtr& m = (*members)[static_cast<size_t>(i)];
        if (m && m->exists) return m;
    }
    return nullptr;
}

PxBasicPtr PxTypedGroupBase::getFirstAlive() const {
    for (int32_t i = 0; i < slotCount(); ++i) {
        const PxBasicPtr& m = (*members)[static_cast<size_t>(i)];
        if (m && m->exists && m->alive) return m;
    }
    return nullptr;
}

// Looks at alive only, so a member that is dead but still exists is found too, whereas
// getFirstAvailable would pass it over.
PxBasicPtr PxTypedGroupBase::getFirstDead() const {
    for (int32_t i = 0; i < slotCount(); ++i) {
        const PxBasicPtr& m = (*members)[static_cast<size_t>(i)];
        if (m && !m->alive) return m;
    }
    return nullptr;
}

// Gives -1 when there is no member at all and 0 when there are members but none is living: [null,
// null] gives -1, one dead member gives 0.
int32_t PxTypedGroupBase::countLiving() const {
    int32_t count = -1;
    for (int32_t i = 0; i < slotCount(); ++i) {
        const PxBasicPtr& m = (*members)[static_cast<size_t>(i)];
        if (!m) continue;
        if (count < 0) count = 0;
        if (m->exists && m->alive) ++count;
    }
    return count;
}

// Uses the same -1 for a group without members. A member that is alive but does not exist is
// counted neither here nor in countLiving, so the two need not add up to the number of members.
int32_t PxTypedGroupBase::countDead() const {
    int32_t count = -1;
    for (int32_t i = 0; i < slotCount(); ++i) {
        const PxBasicPtr& m = (*members)[static_cast<size_t>(i)];
        if (!m) continue;
        if (count < 0) count = 0;
        if (!m->alive) ++count;
    }
    return count;
}

PxBasicPtr PxTypedGroupBase::getRandom(int32_t startIndex, int32_t endIndex) const {
    if (!members || !PxG::random) return nullptr;
    if (startIndex < 0) startIndex = 0;
    // An end of 0 or less stands for the whole length, which is what the default arguments of the
    // typed group rely on.
    if (endIndex <= 0) endIndex = length;
    return PxG::random->getObject(*members, nullptr, startIndex, endIndex);
}

std::shared_ptr<PxTypedGroupIterator> PxTypedGroupBase::iterator(Filter filter) const {
    return std::make_shared<PxTypedGroupIterator>(members, std::move(filter));
}

// Lowering the limit signals and destroys the members beyond it, unlike remove and clear, which
// only let go. With length 5 and a new limit of 3, slots 3 and 4 are destroyed and the array is
// cut to 3. A limit of 0 lifts the restriction and drops nobody.
int32_t PxTypedGroupBase::set_maxSize(int32_t size) {
    maxSize = sizeLimit(size);
    // The ring would otherwise start at an index beyond its new end.
    if (_marker >= maxSize) _marker = 0;
    if (maxSize == 0 || !members || maxSize >= length) return maxSize;
    for (int32_t i = maxSize; i < slotCount(); ++i) {
        PxBasicPtr m = (*members)[static_cast<size_t>(i)];
        if (!m) continue;
        dispatchRemoved(m);
        m->destroy();
    }
    // Checked afresh because listeners and destroy calls above may have shortened the array or
    // dropped it.
    if (members && static_cast<int32_t>(members->size()) > maxSize) {
        if (_passes > 0)
            for (size_t i = static_cast<size_t>(maxSize); i < members->size(); ++i) holdDropped((*members)[i]);
        members->resize(static_cast<size_t>(maxSize));
    }
    if (members) length = static_cast<int32_t>(members->size());
    return maxSize;
}

// Counts how deeply update and draw are nested on one group. Only the outermost pass releases the
// held members, as an outer loop may still be using a raw pointer that an inner one has finished
// with.
struct PxTypedGroupBase::Pass {
    explicit Pass(PxTypedGroupBase& g) : group(g) { ++group._passes; }
    ~Pass() {
        if (--group._passes > 0 || group._held.empty()) return;
        // Released after the pass, when a destructor reaching back into the group is harmless;
        // the list keeps its storage for the next pass.
        Members released;
        // Swapped out first, so a destructor that reaches the group's held list does not disturb
        // the one being cleared.
        released.swap(group._held);
        released.clear();
        if (group._held.empty()) group._held.swap(released);
    }
    PxTypedGroupBase& group;
};

void PxTypedGroupBase::holdDropped(const PxBasicPtr& member) {
    if (_passes > 0 && member) _held.push_back(member);
}

void PxTypedGroupBase::update(double elapsed) {
    // A member may drop the last outside hold on this group; keep it until the pass ends.
    const std::shared_ptr<rt::Object> keep = weak_from_this().lock();
    // Declared after keep and therefore destroyed before it, so the pass can still reach the
    // group's fields when it ends.
    const Pass pass(*this);
    // Walks by index and asks for the count each round, because a member's update may add or
    // remove members and so move the array's storage.
    for (int32_t i = 0; i < slotCount(); ++i) {
        prefetchAhead(*members, static_cast<size_t>(i), static_cast<size_t>(slotCount()), false);
        PxBasic* m = (*members)[static_cast<size_t>(i)].get();
        if (m && m->exists && m->active) m->update(elapsed);
    }
}

void PxTypedGroupBase::draw() {
    const std::shared_ptr<rt::Object> keep = weak_from_this().lock();
    PxCameraList& defaults = defaultCameras();
    const PxCameraList previous = defaults;
    // While the members draw, the group's own cameras serve as the default list; a group without
    // any leaves the surrounding default in place, so nested groups inherit it.
    if (PxCameraList own = get_cameras()) defaults = std::move(own);
    {
        const Pass pass(*this);
        for (int32_t i = 0; i < slotCount(); ++i) {
            prefetchAhead(*members, static_cast<size_t>(i), static_cast<size_t>(slotCount()), true);
            PxBasic* m = (*members)[static_cast<size_t>(i)].get();
            if (m && m->exists && m->visible) m->draw();
        }
    }
    // Put back for whatever is drawn after this group, which would otherwise go to the group's
    // cameras.
    defaults = previous;
}

// Members that no longer exist are skipped, so their kill does not run twice. The copied pointer
// keeps each member alive even if its kill takes it out of the group. The group itself follows
// last.
void PxTypedGroupBase::kill() {
    for (int32_t i = 0; i < slotCount(); ++i) {
        PxBasicPtr m = (*members)[static_cast<size_t>(i)];
        if (m && m->exists) m->kill();
    }
    PxBasic::kill();
}

// Brings back each member that does not exist, including those killed singly before the group was,
// as nothing records the reason.
void PxTypedGroupBase::revive() {
    for (int32_t i = 0; i < slotCount(); ++i) {
        PxBasicPtr m = (*members)[static_cast<size_t>(i)];
        if (m && !m->exists) m->revive();
    }
    PxBasic::revive();
}

// The signals go first, so listeners hear nothing of the members destroyed here. A second call
// finds no members and stops early.
void PxTypedGroupBase::destroy() {
    PxBasic::destroy();
    if (_memberAdded) {
        _memberAdded->destroy();
        _memberAdded = nullptr;
    }
    if (_memberRemoved) {
        _memberRemoved->destroy();
        _memberRemoved = nullptr;
    }
    if (!members) return;
    // The list is dropped first, so a member's destroy that reaches back finds no group to walk.
    const MembersPtr old = std::move(members);
    members = nullptr;
    if (_passes > 0)
        for (const PxBasicPtr& m : *old) holdDropped(m);
    // length is a separate field that by-name callers are also given, so it is clamped at both
    // ends: a negative value destroys none and a large one cannot run past the array.
    const size_t count = std::min(old->size(), static_cast<size_t>(std::max(0, length)));
    for (size_t i = 0; i < count; ++i) {
        PxBasicPtr m = (*old)[i];
        if (m) m->destroy();
    }
}

// Gives the group behind either kind of object, and null for anything else. The sprite group's
// inner group is fetched by field name, so its type need not be known here.
PxTypedGroupBasePtr PxTypedGroupBase::resolveGroup(const PxBasicPtr& objectOrGroup) {
    if (!objectOrGroup) return nullptr;
    if (objectOrGroup->engineType == TYPE_GROUP)
        return std::dynamic_pointer_cast<PxTypedGroupBase>(objectOrGroup);
    if (objectOrGroup->engineType == TYPE_SPRITEGROUP) {
        // The sprite group exposes its inner group by name.
        const rt::Dynamic inner = rt::getFieldRaw(rt::Dynamic(objectOrGroup), "group");
        return inner.asObject<PxTypedGroupBase>();
    }
    return nullptr;
}

RT_REGISTER_CLASS(PxTypedGroupBase)

namespace {

PxTypedGroupBase::Factory factoryFrom(const rt::Function& f) {
    // An empty script function has to become an empty Factory; a wrapper around it would test as
    // present and keep recycle from falling back on objectClass.
    if (!f) return {};
    return [f]() -> PxBasicPtr { return f().asObject<PxBasic>(); };
}

auto visitorFrom(const rt::Function& f) {
    return [f](const PxBasicPtr& m) { f(rt::Dynamic(m)); };
}

}  // namespace

// Registers the class for by-name use. The lambdas translate between loose script values and the
// typed methods, filling in defaults that C++ callers get from the declarations.
void PxTypedGroupBase::describe(rt::ClassBuilder<PxTypedGroupBase>& c) {
    c.name("engine.group.PxTypedGroup").parent<PxBasic>();
    c.factory({"maxSize"}, [](std::span<const rt::Dynamic> args) {
        // A missing or null size means 0, a group without limit.
        const int32_t size = args.empty() || args[0].isNull() ? 0 : rt::toInt(args[0].toNumber());
        return std::make_shared<PxTypedGroupBase>(size);
    });
    // Writes go through the setter, so lowering the limit by name also trims the group.
    c.property("maxSize", &PxTypedGroupBase::maxSize, &PxTypedGroupBase::set_maxSize);
    c.field("length", &PxTypedGroupBase::length);
    c.field("_marker", &PxTypedGroupBase::_marker);
    // Readers get a copy of the slots, so editing that list leaves the group unchanged.
    c.property("members", &PxTypedGroupBase::membersValue);
    c.method("add", [](PxTypedGroupBase& g, PxBasicPtr o) { return g.add(o); });
    c.method("insert", [](PxTypedGroupBase& g, int32_t p, PxBasicPtr o) { return g.insert(p, o); });
    c.method("remove", [](PxTypedGroupBase& g, PxBasicPtr o, bool splice) { return g.remove(o, splice); });
    c.method("replace", [](PxTypedGroupBase& g, PxBasicPtr a, PxBasicPtr b) { return g.replace(a, b); });
    c.method("recycle", [](PxTypedGroupBase& g, const rt::ClassInfo* cls, rt::Function factory, rt::Dynamic force,
                           rt::Dynamic revive) {
        // revive arrives as a Dynamic so that an omitted value can be told from false: null counts
        // as true here.
        return g.recycle(cls, factoryFrom(factory), force.isTruthy(), revive.isNull() || revive.isTruthy());
    });
    c.method("recycleCreateObject", [](PxTypedGroupBase& g, const rt::ClassInfo* cls, rt::Function factory) {
        return g.recycleCreateObject(cls, factoryFrom(factory));
    });
    c.method("clear", [](PxTypedGroupBase& g) { g.clear(); });
    c.method("sort", [](PxTypedGroupBase& g, rt::Function f, rt::Dynamic order) {
        if (!f) return;
        g.sort([f](int32_t o, const PxBasicPtr& a, const PxBasicPtr& b) {
                   return rt::toInt(f(o, rt::Dynamic(a), rt::Dynamic(b)).toNumber());
               },
               order.isNull() ? ASCENDING : rt::toInt(order.toNumber()));
    });
    c.method("getFirstAvailable", [](PxTypedGroupBase& g, const rt::ClassInfo* cls, bool force) {
        return g.getFirstAvailable(cls, force);
    });
    c.method("getFirstNull", [](PxTypedGroupBase& g) { return g.getFirstNull(); });
    c.method("getFirstExisting", [](PxTypedGroupBase& g) { return g.getFirstExisting(); });
    c.method("getFirstAlive", [](PxTypedGroupBase& g) { return g.getFirstAlive(); });
    c.method("getFirstDead", [](PxTypedGroupBase& g) { return g.getFirstDead(); });
    c.method("countLiving", [](PxTypedGroupBase& g) { return g.countLiving(); });
    c.method("countDead", [](PxTypedGroupBase& g) { return g.countDead(); });
    c.method("getRandom", [](PxTypedGroupBase& g, int32_t s, int32_t e) { return g.getRandom(s, e); });
    // The visitor calls its function unchecked, so the test for an empty one has to happen here,
    // as in the variants below.
    c.method("forEach", [](PxTypedGroupBase& g, rt::Function f, bool r) { if (f) g.forEach(visitorFrom(f), r); });
    c.method("forEachAlive", [](PxTypedGroupBase& g, rt::Function f, bool r) { if (f) g.forEachAlive(visitorFrom(f), r); });
    c.method("forEachDead", [](PxTypedGroupBase& g, rt::Function f, bool r) { if (f) g.forEachDead(visitorFrom(f), r); });
    c.method("forEachExists", [](PxTypedGroupBase& g, rt::Function f, bool r) { if (f) g.forEachExists(visitorFrom(f), r); });
    c.method("forEachOfType", [](PxTypedGroupBase& g, const rt::ClassInfo* cls, rt::Function f, bool r) {
        if (f) g.forEachOfType(cls, visitorFrom(f), r);
    });
    c.method("iterator", [](PxTypedGroupBase& g, rt::Function filter) {
        Filter fn;
        if (filter) fn = [filter](const PxBasicPtr& m) { return filter(rt::Dynamic(m)).isTruthy(); };
        return g.iterator(std::move(fn));
    });
    c.method("set_maxSize", [](PxTypedGroupBase& g, int32_t v) { return g.set_maxSize(v); });
    c.method("get_memberAdded", [](PxTypedGroupBase& g) { return g.get_memberAdded().signal(); });
    c.method("get_memberRemoved", [](PxTypedGroupBase& g) { return g.get_memberRemoved().signal(); });
    c.property("memberAdded", &PxTypedGroupBase::memberAddedSignal);
    c.property("memberRemoved", &PxTypedGroupBase::memberRemovedSignal);
    c.staticFunction("resolveGroup", [](PxBasicPtr b) { return PxTypedGroupBase::resolveGroup(b); });
    c.staticFunction("overlaps", [](rt::Function test, PxBasicPtr group, double x, double y, bool ss) {
        if (!test) return false;
        // The by-name form has no camera parameter: the walk runs with a null camera and the
        // script test gets a null in that place.
        return PxTypedGroupBase::overlaps(
            [&test](const PxBasicPtr& m, double mx, double my, bool s, const PxCameraPtr&) {
                return test(rt::Dynamic(m), mx, my, s, rt::Dynamic()).isTruthy();
            },
            group, x, y, ss, nullptr);
    });
}
