/*
 * Checks object pooling at several levels: a pool template filled with objects that count their
 * releases, points and rectangles that carry their own pool flags, and helpers that release a
 * value and return null so a caller can clear its field. The closing tests reach the same helpers
 * and the point pool by name through runtime reflection. Generic pool tests build a local pool,
 * while the point and rectangle pools are static and keep their contents between tests, so tests
 * that count their entries clear them first.
 */
#include "engine/math/PxPoint.h"
#include "engine/math/PxRect.h"
#include "engine/util/PxDestroyUtil.h"
#include "engine/util/PxPool.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Counts destroy calls so a test can see when the pool resets an object.
struct Counted {
    // Both destroy() and put() raise this counter, so it tells how often the object was released
    // but not by which route.
    int destroyed = 0;
    int value = 0;
    void destroy() { ++destroyed; }
    void put() { ++destroyed; }
};
using CountedPtr = std::shared_ptr<Counted>;

TEST(PxPool, GetOnEmptyPoolBuildsNewObjects) {
    PxPool<Counted> pool;
    CountedPtr a = pool.get();
    CountedPtr b = pool.get();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    // The length counts free objects waiting in the pool, not objects handed out, so two gets on
    // an empty pool leave it at 0.
    EXPECT_EQ(pool.length(), 0);
    EXPECT_EQ(a->destroyed, 0);
}

TEST(PxPool, LastInFirstOut) {
    PxPool<Counted> pool;
    CountedPtr a = pool.get(), b = pool.get();
    pool.put(a);
    pool.put(b);
    EXPECT_EQ(pool.length(), 2);
    // The pool works as a stack: b went in last and lies on top, so it comes out before a.
    EXPECT_EQ(pool.get(), b);
    EXPECT_EQ(pool.get(), a);
    EXPECT_EQ(pool.length(), 0);
}

TEST(PxPool, SearchingPutIgnoresAnObjectAlreadyFree) {
    PxPool<Counted> pool;
    CountedPtr a = pool.get();
    pool.put(a);
    pool.put(a);
    EXPECT_EQ(pool.length(), 1);
    // The repeated put is dropped before the object is released again, so the counter stays at 1
    // along with the length.
    EXPECT_EQ(a->destroyed, 1);
    pool.put(nullptr);
    EXPECT_EQ(pool.length(), 1);
}

TEST(PxPool, UnsafePutDoesNotSearch) {
    PxPool<Counted> pool;
    CountedPtr a = pool.get();
    pool.putUnsafe(a);
    pool.putUnsafe(a);
    EXPECT_EQ(pool.length(), 2);
    EXPECT_EQ(a->destroyed, 2);
    // The same object fills two slots, so two callers would now share it. A caller of putUnsafe
    // must therefore know that the object is not already free.
    EXPECT_EQ(pool.get(), a);
    EXPECT_EQ(pool.get(), a);
}

TEST(PxPool, ObjectHandedOutAgainIsPushedAgain) {
    PxPool<Counted> pool;
    CountedPtr a = pool.get();
    pool.put(a);
    EXPECT_EQ(pool.get(), a);  // its slot is now at _count: stale
    // The search may look only at the slots below _count. If the stale slot counted as a match,
    // this put would be dropped and the length would stay 0.
    pool.put(a);
    EXPECT_EQ(pool.length(), 1);
    EXPECT_EQ(a->destroyed, 2);
}

TEST(PxPool, PreAllocate) {
    struct Case { int n; int expected; };
    // A negative count acts like zero instead of shrinking the pool or failing.
    for (const Case c : {Case{3, 3}, Case{0, 0}, Case{-1, 0}}) {
        PxPool<Counted> pool;
        pool.preAllocate(c.n);
        EXPECT_EQ(pool.length(), c.expected) << c.n;
        // Preallocated objects go into the slots as built, without passing through a release, so
        // their counters are still 0.
        for (const auto& obj : pool.slots()) EXPECT_EQ(obj->destroyed, 0);
    }
}

TEST(PxPool, ClearHandsBackStorageWithStaleTail) {
    PxPool<Counted> pool;
    pool.preAllocate(3);
    // This takes the top object, index 2, and lowers the length to 2, but the slot keeps its
    // reference until something overwrites it.
    CountedPtr taken = pool.get();
    std::vector<CountedPtr> old = pool.clearAndTake();
    EXPECT_EQ(old.size(), 3u);  // longer than the old length of 2
    EXPECT_EQ(old[2], taken);
    EXPECT_EQ(pool.length(), 0);
    CountedPtr fresh = pool.get();
    // After the clear the pool no longer draws on the old storage, so the next get has to build an
    // object that matches none of the three.
    for (const auto& o : old) EXPECT_NE(fresh, o);
}

TEST(PxPooledProtocol, PointPutTwiceLeavesOneEntry) {
    PxPoint::get_pool().clear();
    PxPointPtr p = PxPoint::get(1, 2);
    EXPECT_FALSE(p->_inPool);
    p->put();
    // A second entry for the same point would let two later gets hand out one object to two
    // owners.
    p->put();
    EXPECT_TRUE(p->_inPool);
    EXPECT_EQ(PxPoint::get_pool().length(), 1);
    PxPointPtr again = PxPoint::get(5, 6);
    EXPECT_EQ(again, p);
    EXPECT_FALSE(again->_inPool);
    // A reused point takes the new coordinates: x was 1 before the put and is 5 now.
    EXPECT_EQ(again->x, 5);
}

TEST(PxPooledProtocol, PutWeakOnlyReleasesWeakObjects) {
    PxPoint::get_pool().clear();
    PxPointPtr strong = PxPoint::get();
    // A point from get() is not marked weak, so this call leaves it with its owner and the pool
    // stays empty.
    strong->putWeak();
    EXPECT_EQ(PxPoint::get_pool().length(), 0);
    PxPointPtr weak = PxPoint::weak();
    weak->putWeak();
    EXPECT_EQ(PxPoint::get_pool().length(), 1);
    // Going back to the pool clears the weak mark, so it does not follow the object to its next
    // user.
    EXPECT_FALSE(weak->_weak);
}

TEST(PxPooledProtocol, ConstructedObjectsJoinThePoolOnPut) {
    PxRect::get_pool().clear();
    // A rectangle built without the pool starts with both flags clear, yet it can be put, and
    // get() then returns this very object.
    auto r = std::make_shared<PxRect>(1, 2, 3, 4);
    EXPECT_FALSE(r->_inPool);
    EXPECT_FALSE(r->_weak);
    r->put();
    EXPECT_EQ(PxRect::get_pool().length(), 1);
    EXPECT_EQ(PxRect::get(), r);
}

TEST(PxDestroyUtil, NullArgumentsAreIgnored) {
    EXPECT_EQ(PxDestroyUtil::destroy(CountedPtr()), nullptr);
    EXPECT_EQ(PxDestroyUtil::put(CountedPtr()), nullptr);
    // This is a missing array, which differs from an empty one: there is no vector to loop over or
    // clear.
    EXPECT_EQ(PxDestroyUtil::destroyArray(std::shared_ptr<std::vector<CountedPtr>>()), nullptr);
    EXPECT_EQ(PxDestroyUtil::putArray(std::shared_ptr<std::vector<CountedPtr>>()), nullptr);
}

TEST(PxDestroyUtil, DestroyReleasesAndClears) {
    CountedPtr field = std::make_shared<Counted>();
    // The second owner keeps the object alive after the field is cleared, so its counter can still
    // be read.
    CountedPtr held = field;
    field = PxDestroyUtil::destroy(field);
    EXPECT_EQ(field, nullptr);
    EXPECT_EQ(held->destroyed, 1);
}

TEST(PxDestroyUtil, DestroyArraySkipsNullsAndEmptiesTheSameArray) {
    auto a = std::make_shared<Counted>(), c = std::make_shared<Counted>();
    auto array = std::make_shared<std::vector<CountedPtr>>(std::vector<CountedPtr>{a, nullptr, c});
    // Both pointers name one vector, so finding it empty through held shows that it was cleared in
    // place.
    auto held = array;
    EXPECT_EQ(PxDestroyUtil::destroyArray(array), nullptr);
    EXPECT_EQ(a->destroyed, 1);
    EXPECT_EQ(c->destroyed, 1);
    EXPECT_TRUE(held->empty());
}

// An element whose destroy appends to the array being destroyed.
struct Spawner {
    // Both pointers lead to locals of the test and are not owned, so those locals must outlive
    // every destroy() call.
    std::vector<std::shared_ptr<Spawner>>* list = nullptr;
    int* destroyed = nullptr;
    bool spawn = false;
    void destroy() {
        ++*destroyed;
        // The append may move the vector's storage, so the loop calling destroy() can't keep
        // iterators or references into it. The new element has spawn off, which ends the growth
        // after one step.
        if (spawn) list->push_back(std::make_shared<Spawner>(Spawner{list, destroyed, false}));
    }
};

TEST(PxDestroyUtil, DestroyArrayReachesElementsAddedDuringTheLoop) {
    int destroyed = 0;
    std::vector<std::shared_ptr<Spawner>> list;
    list.push_back(std::make_shared<Spawner>(Spawner{&list, &destroyed, true}));
    list.push_back(std::make_shared<Spawner>(Spawner{&list, &destroyed, false}));
    PxDestroyUtil::destroyArray(list);
    // Two elements were there at the start and the first one appended a third, which must be
    // destroyed before the list is cleared.
    EXPECT_EQ(destroyed, 3);
    EXPECT_TRUE(list.empty());
}

TEST(PxDestroyUtil, PutArrayReturnsPooledValues) {
    PxPoint::get_pool().clear();
    std::vector<PxPointPtr> points{PxPoint::get(), nullptr, PxPoint::get()};
    PxDestroyUtil::putArray(points);
    EXPECT_TRUE(points.empty());
    // Three slots held two points and a null. The null is skipped, so the pool gains two entries.
    EXPECT_EQ(PxPoint::get_pool().length(), 2);
}

struct FakeBitmap {
    int width = 64;
    int height = 32;
    bool disposed = false;
    void dispose() { disposed = true; }
};

TEST(PxDestroyUtil, DisposeIfNotEqualKeepsOnlyAnExactSize) {
    struct Case { double w, h; bool kept; };
    // The 32 by 64 case has the right area with its sides swapped, so each side must be compared
    // on its own. NaN equals nothing, not even itself, so it counts as a mismatch and the bitmap
    // is disposed.
    const Case cases[] = {{64, 32, true}, {64, 33, false}, {32, 64, false},
                          {std::numeric_limits<double>::quiet_NaN(), 32, false}};
    for (const auto& c : cases) {
        auto bmp = std::make_shared<FakeBitmap>();
        auto result = PxDestroyUtil::disposeIfNotEqual(bmp, c.w, c.h);
        EXPECT_EQ(result == bmp, c.kept) << c.w << "x" << c.h;
        EXPECT_EQ(bmp->disposed, !c.kept) << c.w << "x" << c.h;
    }
    EXPECT_EQ(PxDestroyUtil::disposeIfNotEqual(std::shared_ptr<FakeBitmap>(), 1, 1), nullptr);
}

struct FakeChild {};
// Shaped like the display kit's container: children are named by raw pointer.
struct FakeContainer {
    std::vector<std::shared_ptr<FakeChild>> children;
    bool contains(const FakeChild* c) const {
        for (const auto& child : children)
            if (child.get() == c) return true;
        return false;
    }
    void removeChild(const FakeChild* c) {
        for (auto it = children.begin(); it != children.end(); ++it)
            if (it->get() == c) {
                // Erasing invalidates the iterator, so the method has to return here. At most one
                // entry is removed per call.
                children.erase(it);
                return;
            }
    }
};

TEST(PxDestroyUtil, RemoveChildOnlyWhenContained) {
    auto parent = std::make_shared<FakeContainer>();
    auto inside = std::make_shared<FakeChild>(), outside = std::make_shared<FakeChild>();
    parent->children.push_back(inside);
    // The helper returns null whether or not it removed anything, so the child count is what tells
    // the two cases apart.
    EXPECT_EQ(PxDestroyUtil::removeChild(parent, outside), nullptr);
    EXPECT_EQ(parent->children.size(), 1u);
    EXPECT_EQ(PxDestroyUtil::removeChild(parent, inside), nullptr);
    EXPECT_TRUE(parent->children.empty());
}

}  // namespace

#include "runtime/Reflect.h"

namespace {

TEST(PxDestroyUtilByName, ArraysOfAnyValues) {
    const rt::ClassInfo* cls = rt::findClass("engine.util.PxDestroyUtil");
    ASSERT_NE(cls, nullptr);
    PxPoint::get_pool().clear();
    // Of the four values only the point can go to a pool. The null, the number and the string are
    // passed over, and the array is still emptied.
    rt::Array items = rt::makeArray({rt::Dynamic(PxPoint::get()), rt::Dynamic(), 5, "text"});
    EXPECT_TRUE(cls->getStatic("putArray").call(items).isNull());
    EXPECT_TRUE(items->empty());
    EXPECT_EQ(PxPoint::get_pool().length(), 1);
    EXPECT_TRUE(cls->getStatic("destroy").call(rt::Dynamic()).isNull());
    EXPECT_TRUE(cls->getStatic("dispose").call(rt::Dynamic()).isNull());
}

}  // namespace

namespace {

TEST(PxPoolByName, ThePointPoolIsReachableAndGuarded) {
    const rt::ClassInfo* point = rt::findClass("engine.math.PxPoint");
    ASSERT_NE(point, nullptr);
    PxPoint::get_pool().clear();
    rt::Dynamic pool = point->getStatic("pool");
    ASSERT_TRUE(pool.isObject());
    rt::callMethod(pool, "preAllocate", std::vector<rt::Dynamic>{2});
    EXPECT_EQ(pool.field("length").asInt(), 2);
    // The object reached by name is the same static pool, so the two points added through
    // reflection show up here.
    EXPECT_EQ(PxPoint::get_pool().length(), 2);
    EXPECT_EQ(pool.field("_class").asClass(), point);
    // A count written past the storage is kept within it.
    pool.setField("_count", 50);
    EXPECT_EQ(pool.field("_count").asInt(), 2);
    // Slots written by name may hold other values; get() then builds a new point.
    pool.setField("_pool", rt::makeArray({"junk", rt::Dynamic()}));
    rt::Dynamic got = rt::callMethod(pool, "get");
    ASSERT_TRUE(got.isObject());
    EXPECT_NE(got.asObject<PxPoint>(), nullptr);
    rt::Array old = rt::callMethod(pool, "clear").asArray();
    // The old storage comes back whole, with its two slots, even though neither of them held a
    // point.
    EXPECT_EQ(old->size(), 2u);
    EXPECT_EQ(pool.field("length").asInt(), 0);
}

}  // namespace
