/*
 * Keeps used list nodes in a cache, itself a chain through their next pointers, so that lists can
 * be rebuilt without allocating. recycle takes a node from the head and destroy puts a whole chain
 * back.
 */
#include "engine/system/PxLinkedList.h"

#include "engine/PxObject.h"

#include <vector>

PxLinkedListPtr PxLinkedList::_cachedListsHead;
int32_t PxLinkedList::_NUM_CACHED_PX_LIST = 0;

PxLinkedList::~PxLinkedList() {
    // Unlinks successors one by one, since letting each node release the next would recurse once
    // per node. It stops at a node with another owner, which stays alive.
    while (next && next.use_count() == 1) {
        PxLinkedListPtr n = std::move(next);
        next = std::move(n->next);
    }
}

PxLinkedListPtr PxLinkedList::recycle() {
    if (_cachedListsHead) {
        PxLinkedListPtr node = _cachedListsHead;
        _cachedListsHead = node->next;
        --_NUM_CACHED_PX_LIST;
        node->exists = true;
        node->next = nullptr;
        return node;
    }
    return std::make_shared<PxLinkedList>(Token{});
}

void PxLinkedList::destroy() {
    // A node already in the cache must not enter it twice, or the chain would loop.
    if (!exists) return;
    // Walked as a loop so a long list cannot exhaust the stack. The successors go first, so the
    // list's first node ends on top of the cache, as a recursive release would leave it.
    PxLinkedListPtr self = std::static_pointer_cast<PxLinkedList>(shared_from_this());
    static thread_local std::vector<PxLinkedListPtr> chain;
    const size_t base = chain.size();
    // The chain is collected first because the next loop overwrites each next pointer with a cache
    // link.
    for (PxLinkedListPtr node = self; node && node->exists; node = node->next) chain.push_back(node);
    // For A, B, C the cache receives C, then B, then A, so recycle hands them out again as A, B,
    // C.
    for (size_t i = chain.size(); i > base; --i) {
        PxLinkedListPtr& node = chain[i - 1];
        node->object = nullptr;
        node->exists = false;
        node->next = _cachedListsHead;
        ++_NUM_CACHED_PX_LIST;
        _cachedListsHead = std::move(node);
    }
    chain.resize(base);
}

void PxLinkedList::clearCache() {
    while (_cachedListsHead) {
        PxLinkedListPtr node = std::move(_cachedListsHead);
        // Each node is detached before it is released, so a long cache does not recurse either.
        _cachedListsHead = std::move(node->next);
        node->object = nullptr;
        node->next = nullptr;
    }
    _NUM_CACHED_PX_LIST = 0;
}

RT_REGISTER_CLASS(PxLinkedList)

void PxLinkedList::describe(rt::ClassBuilder<PxLinkedList>& c) {
    c.name("engine.system.PxLinkedList").parent<rt::Object>();
    c.field("object", &PxLinkedList::object);
    c.field("next", &PxLinkedList::next);
    c.field("exists", &PxLinkedList::exists);
    c.staticField("_cachedListsHead", &PxLinkedList::_cachedListsHead);
    c.staticField("_NUM_CACHED_PX_LIST", &PxLinkedList::_NUM_CACHED_PX_LIST);
    c.staticFunction("recycle", [] { return PxLinkedList::recycle(); });
    c.staticFunction("clearCache", [] { PxLinkedList::clearCache(); });
    c.method("destroy", [](PxLinkedList& l) { l.destroy(); });
}
