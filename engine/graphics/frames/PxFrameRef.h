#pragma once

#include <cstddef>
#include <memory>

class PxFrame;

// A frame some owner keeps alive, held without a reference count of its own: what a sprite
// draws changes every frame, and a count would be a locked instruction each time. Built only from
// an owner that outlives it, never from a temporary.
class PxFrameRef {
public:
    PxFrameRef() = default;
    PxFrameRef(std::nullptr_t) {}
    PxFrameRef& operator=(const std::shared_ptr<PxFrame>& owner) {
        ptr_ = owner.get();
        return *this;
    }
    PxFrameRef& operator=(std::shared_ptr<PxFrame>&&) = delete;
    PxFrameRef& operator=(std::nullptr_t) {
        ptr_ = nullptr;
        return *this;
    }

    PxFrame* get() const { return ptr_; }
    PxFrame* operator->() const { return ptr_; }
    PxFrame& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    void reset() { ptr_ = nullptr; }

    friend bool operator==(const PxFrameRef& a, const PxFrameRef& b) { return a.ptr_ == b.ptr_; }
    friend bool operator==(const PxFrameRef& a, const std::shared_ptr<PxFrame>& b) { return a.ptr_ == b.get(); }
    friend bool operator==(const PxFrameRef& a, const PxFrame* b) { return a.ptr_ == b; }
    friend bool operator==(const PxFrameRef& a, std::nullptr_t) { return a.ptr_ == nullptr; }

private:
    PxFrame* ptr_ = nullptr;
};
