#pragma once
// A node of a singly linked list of objects, with a process-wide cache of spare nodes: the
// overlap test builds its per-call lists from recycled nodes and gives them back in one
// destroy, so once the cache has grown no overlap test allocates a node.

#include "engine/util/IPxDestroyable.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

class PxObject;
class PxLinkedList;
using PxLinkedListPtr = std::shared_ptr<PxLinkedList>;

class PxLinkedList : public rt::Object, public IPxDestroyable {
    RT_CLASS(PxLinkedList)

    struct Token {};

public:
    static PxLinkedListPtr _cachedListsHead;
    static int32_t _NUM_CACHED_PX_LIST;

    // A node ready for use: exists, no successor, no object.
    static PxLinkedListPtr recycle();
    // Drops every cached node.
    static void clearCache();

    // Nodes are made only by recycle.
    explicit PxLinkedList(Token) {}
    // Unlinks the chain behind this node one by one, so dropping a long chain cannot overflow
    // the stack through nested destructors.
    ~PxLinkedList() override;

    // Returns this node and every node after it to the cache, this one on top.
    void destroy() override;

    std::shared_ptr<PxObject> object;
    PxLinkedListPtr next;
    bool exists = true;
};
