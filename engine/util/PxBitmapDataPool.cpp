#include "engine/util/PxBitmapDataPool.h"

#include <utility>

RT_REGISTER_CLASS(PxBitmapDataPool)

// One pooled bitmap; newer entries own the older ones through next.
struct PxBitmapDataPoolNode {
    PxBitmapDataPoolNode(platform::BitmapDataPtr bmd, PxBitmapDataPoolNode* prev,
                         std::shared_ptr<PxBitmapDataPoolNode> next)
        : bmd(std::move(bmd)), prev(prev), next(std::move(next)) {}

    platform::BitmapDataPtr bmd;
    PxBitmapDataPoolNode* prev = nullptr;  // toward the head
    std::shared_ptr<PxBitmapDataPoolNode> next;  // toward the tail
};

platform::BitmapDataPtr PxBitmapDataPool::get(int32_t w, int32_t h, bool transparent,
                                              std::optional<uint32_t> fillColor, bool exactSize) {
    PxBitmapDataPoolNode* node = _head.get();
    for (; node; node = node->next.get()) {
        const platform::BitmapData& b = *node->bmd;
        if (b.transparent() != transparent || b.width() < w || b.height() < h) continue;
        if (exactSize && (b.width() != w || b.height() != h)) continue;
        break;
    }
    if (!node) return platform::BitmapData::create(w, h, transparent, fillColor.value_or(0xFFFFFFFFu));

    platform::BitmapDataPtr bmd = node->bmd;
    // Unlink: keep the node alive until its neighbours no longer point at it.
    std::shared_ptr<PxBitmapDataPoolNode> keep = node->prev ? node->prev->next : _head;
    if (node->next) node->next->prev = node->prev;
    if (node->prev)
        node->prev->next = node->next;
    else
        _head = node->next;
    if (_tail == node) _tail = node->prev;
    --length;

    if (fillColor) {
        _rect.setTo(0, 0, w, h);
        bmd->fillRect(_rect, *fillColor);
    }
    return bmd;
}

void PxBitmapDataPool::evictOldest() {
    if (!_tail) return;
    PxBitmapDataPoolNode* oldTail = _tail;
    oldTail->bmd->dispose();
    _tail = oldTail->prev;
    if (_tail)
        _tail->next = nullptr;  // destroys the old tail
    else
        _head = nullptr;
    --length;
}

void PxBitmapDataPool::put(const platform::BitmapDataPtr& bmd) {
    if (!bmd) return;
    // Pooling one bitmap twice would hand it to two callers at once.
    for (PxBitmapDataPoolNode* n = _head.get(); n; n = n->next.get())
        if (n->bmd == bmd) return;
    if (maxLength <= 0) {
        bmd->dispose();
        return;
    }
    if (length >= maxLength) evictOldest();

    auto node = std::make_shared<PxBitmapDataPoolNode>(bmd, nullptr, _head);
    if (_head)
        _head->prev = node.get();
    else
        _tail = node.get();
    _head = std::move(node);
    ++length;
}

void PxBitmapDataPool::clear() {
    for (PxBitmapDataPoolNode* n = _head.get(); n; n = n->next.get()) n->bmd->dispose();
    // Unlinked one by one so that a long chain is not freed recursively.
    while (_head) _head = std::move(_head->next);
    _tail = nullptr;
    length = 0;
}

int32_t PxBitmapDataPool::set_maxLength(int32_t value) {
    if (value != maxLength)
        while (length > value && _tail) evictOldest();
    maxLength = value;
    return value;
}

platform::BitmapDataPtr PxBitmapDataPool::newest() { return _head ? _head->bmd : nullptr; }

platform::BitmapDataPtr PxBitmapDataPool::oldest() { return _tail ? _tail->bmd : nullptr; }

void PxBitmapDataPool::describe(rt::ClassBuilder<PxBitmapDataPool>& c) {
    c.name("engine.util.PxBitmapDataPool").parent<rt::Object>();
    // get and put are not offered by name: bitmaps are not script values.
    c.staticProperty("maxLength", &PxBitmapDataPool::get_maxLength, &PxBitmapDataPool::set_maxLength);
    c.staticProperty("length", &PxBitmapDataPool::get_length);
    c.staticFunction("set_maxLength", &PxBitmapDataPool::set_maxLength);
    c.staticFunction("clear", &PxBitmapDataPool::clear);
}
