/*
 * Adds a member type to PxSpriteGroup without storing anything itself. Calls go down to the base
 * or to its inner group, and what comes back passes through a dynamic cast to the member type.
 */
#pragma once
// The typed face of a sprite group: PxTypedSpriteGroup<Letter> adds and hands out Letters. Every
// member type shares PxSpriteGroup's behaviour; members of another type read as empty here.

#include "engine/group/PxSpriteGroup.h"

#include <concepts>
#include <type_traits>

template <class T>
class PxTypedSpriteGroup : public PxSpriteGroup {
    static_assert(std::is_base_of_v<PxSprite, T>, "sprite group members are sprites");

public:
    using Ptr = std::shared_ptr<T>;

    explicit PxTypedSpriteGroup(double x = 0, double y = 0, int32_t maxSize = 0) : PxSpriteGroup(x, y, maxSize) {}

    // An empty pointer and a member of another type both give an empty result, so callers cannot
    // tell the two apart.
    static Ptr cast(const PxBasicPtr& member) {
        if constexpr (std::is_same_v<T, PxSprite>)
            return std::dynamic_pointer_cast<PxSprite>(member);
        else
            return std::dynamic_pointer_cast<T>(member);
    }

    using PxSpriteGroup::add;
    using PxSpriteGroup::insert;
    using PxSpriteGroup::remove;
    // Returns the caller's own type U. A plain PxSprite pointer is excluded and goes to the base
    // overloads, which the using lines keep visible beside these templates.
    template <class U>
        requires(std::derived_from<U, T> && !std::is_same_v<U, PxSprite>)
    std::shared_ptr<U> add(const std::shared_ptr<U>& sprite) {
        return std::dynamic_pointer_cast<U>(PxSpriteGroup::add(sprite));
    }
    template <class U>
        requires(std::derived_from<U, T> && !std::is_same_v<U, PxSprite>)
    std::shared_ptr<U> insert(int32_t position, const std::shared_ptr<U>& sprite) {
        return std::dynamic_pointer_cast<U>(PxSpriteGroup::insert(position, sprite));
    }
    template <class U>
        requires(std::derived_from<U, T> && !std::is_same_v<U, PxSprite>)
    std::shared_ptr<U> remove(const std::shared_ptr<U>& sprite, bool splice = false) {
        return std::dynamic_pointer_cast<U>(PxSpriteGroup::remove(sprite, splice));
    }

    Ptr memberAt(int32_t index) const { return group ? cast(group->PxTypedGroupBase::memberAt(index)) : nullptr; }
    Ptr recycleTyped(const std::function<Ptr()>& factory = {}, bool force = false, bool revive = true) {
        Inner::TypedFactory f;
        // The wrapper refers to the caller's factory instead of copying it, so it is good only
        // during this call. An empty factory leaves f empty.
        if (factory) f = [&factory]() -> PxSpritePtr { return factory(); };
        return cast(PxSpriteGroup::recycle(f, force, revive));
    }

    // The function gets each member as a T; members of another type are passed over.
    template <class F>
    void forEach(F&& function, bool recurse = false) {
        // The type check sits in the wrapper, not in the walk, so with recurse a nested group is
        // still entered when it is not itself a T.
        if (group) group->PxTypedGroupBase::forEach(typed(function), recurse);
    }
    template <class F>
    void forEachAlive(F&& function, bool recurse = false) {
        if (group) group->PxTypedGroupBase::forEachAlive(typed(function), recurse);
    }
    template <class F>
    void forEachExists(F&& function, bool recurse = false) {
        if (group) group->PxTypedGroupBase::forEachExists(typed(function), recurse);
    }

protected:
    // A class derived further gets this type, not its own, unless it overrides this again.
    PxSpriteGroupPtr makeEmpty(double px, double py, int32_t size) const override {
        return std::make_shared<PxTypedSpriteGroup<T>>(px, py, size);
    }

private:
    template <class F>
    static auto typed(F& function) {
        return [&function](const PxBasicPtr& member) {
            if (Ptr m = cast(member)) function(m);
        };
    }
};
