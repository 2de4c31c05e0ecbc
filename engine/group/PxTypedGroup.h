/*
 * Puts casts around the untyped group and keeps no state of its own. Objects go into the base as
 * PxBasic pointers, and what comes back is narrowed through cast(), which yields null for an entry
 * that is not a T. Callbacks are wrapped the other way round: the caller's function receives T
 * pointers while the base does the walking, sorting and recycling.
 */
#pragma once
// The typed face of a group: PxTypedGroup<Note> adds and hands out Notes. Every element type
// shares the behaviour of PxTypedGroupBase; entries of another type (reachable only through the
// untyped base) read as empty here.

#include "engine/group/PxTypedGroupBase.h"
#include "engine/group/PxTypedGroupIterator.h"

#include <memory>
#include <type_traits>
#include <utility>

template <class T>
class PxTypedGroup : public PxTypedGroupBase {
    static_assert(std::is_base_of_v<PxBasic, T>, "group members are PxBasic objects");

public:
    using Ptr = std::shared_ptr<T>;
    using TypedFactory = std::function<Ptr()>;

    explicit PxTypedGroup(int32_t maxSize = 0) : PxTypedGroupBase(maxSize) {}

    // A null or an entry of another type gives null. For PxBasic itself the branch is settled at
    // compile time, so PxGroup pays for no dynamic cast.
    static Ptr cast(const PxBasicPtr& basic) {
        if constexpr (std::is_same_v<T, PxBasic>)
            return basic;
        else
            return std::dynamic_pointer_cast<T>(basic);
    }

    Ptr add(const Ptr& object) { return cast(PxTypedGroupBase::add(object)); }
    Ptr insert(int32_t position, const Ptr& object) { return cast(PxTypedGroupBase::insert(position, object)); }
    Ptr remove(const Ptr& object, bool splice = false) { return cast(PxTypedGroupBase::remove(object, splice)); }
    Ptr replace(const Ptr& oldObject, const Ptr& newObject) {
        return cast(PxTypedGroupBase::replace(oldObject, newObject));
    }
    Ptr recycle(const TypedFactory& objectFactory = {}, bool force = false, bool revive = true,
                const rt::ClassInfo* objectClass = nullptr) {
        // f stays empty when no factory was given, because the base tests it before falling back
        // on objectClass. Capturing by reference works since the base runs the factory before it
        // returns and does not store it.
        Factory f;
        if (objectFactory) f = [&objectFactory]() -> PxBasicPtr { return objectFactory(); };
        return cast(PxTypedGroupBase::recycle(objectClass, f, force, revive));
    }

    Ptr memberAt(int32_t index) const { return cast(PxTypedGroupBase::memberAt(index)); }
    Ptr getFirstAvailable(const rt::ClassInfo* objectClass = nullptr, bool force = false) const {
        return cast(PxTypedGroupBase::getFirstAvailable(objectClass, force));
    }
    Ptr getFirstExisting() const { return cast(PxTypedGroupBase::getFirstExisting()); }
    Ptr getFirstAlive() const { return cast(PxTypedGroupBase::getFirstAlive()); }
    Ptr getFirstDead() const { return cast(PxTypedGroupBase::getFirstDead()); }
    Ptr getRandom(int32_t startIndex = 0, int32_t endIndex = 0) const {
        return cast(PxTypedGroupBase::getRandom(startIndex, endIndex));
    }

    // The function gets each member as a T; members of another type are passed over.
    template <class F>
    void forEach(F&& function, bool recurse = false) {
        PxTypedGroupBase::forEach(typed(function), recurse);
    }
    template <class F>
    void forEachAlive(F&& function, bool recurse = false) {
        PxTypedGroupBase::forEachAlive(typed(function), recurse);
    }
    template <class F>
    void forEachDead(F&& function, bool recurse = false) {
        PxTypedGroupBase::forEachDead(typed(function), recurse);
    }
    template <class F>
    void forEachExists(F&& function, bool recurse = false) {
        PxTypedGroupBase::forEachExists(typed(function), recurse);
    }

    // (order, a, b) over T; negative puts a first.
    template <class F>
    void sort(F&& function, int32_t order = ASCENDING) {
        // Empty slots are sorted along with the members. They and entries of another type reach
        // the function as null, so it has to accept null on either side.
        PxTypedGroupBase::sort(
            [&function](int32_t o, const PxBasicPtr& a, const PxBasicPtr& b) { return function(o, cast(a), cast(b)); },
            order);
    }

private:
    template <class F>
    static auto typed(F& function) {
        // Holds the caller's function by reference, so the visitor is good only while that forEach
        // call runs; storing it would leave it dangling.
        return [&function](const PxBasicPtr& member) {
            if (Ptr m = cast(member)) function(m);
        };
    }
};

using PxGroup = PxTypedGroup<PxBasic>;
