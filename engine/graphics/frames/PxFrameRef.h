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
    explicit PxFrameRef(PxFrame* frame) : ptr_(frame) {}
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

// A sprite's current frame: borrowed while it is one of the frames of the sprite's own collection
// (which keeps it alive, so an animation step changes it with no reference count), owned when it
// came from anywhere else. Whoever lets go of the collection first takes a share with own().
class PxFrameSlot {
public:
    PxFrameSlot() = default;
    PxFrameSlot(const PxFrameSlot&) = delete;
    PxFrameSlot& operator=(const PxFrameSlot&) = delete;

    PxFrameSlot& operator=(const std::shared_ptr<PxFrame>& frame) {
        owner_ = frame;
        ptr_ = frame.get();
        return *this;
    }
    PxFrameSlot& operator=(std::shared_ptr<PxFrame>&& frame) {
        ptr_ = frame.get();
        owner_ = std::move(frame);
        return *this;
    }
    PxFrameSlot& operator=(std::nullptr_t) {
        reset();
        return *this;
    }
    void borrow(PxFrame* frame) {
        if (owner_) owner_.reset();
        ptr_ = frame;
    }
    // A share of a borrowed frame, taken before its collection may go.
    void own();
    void reset() {
        owner_.reset();
        ptr_ = nullptr;
    }

    PxFrame* get() const { return ptr_; }
    PxFrame* operator->() const { return ptr_; }
    PxFrame& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    // A shared handle on the frame (a new share when it is borrowed).
    std::shared_ptr<PxFrame> shared() const;
    operator std::shared_ptr<PxFrame>() const { return shared(); }

    friend bool operator==(const PxFrameSlot& a, const std::shared_ptr<PxFrame>& b) { return a.ptr_ == b.get(); }
    friend bool operator==(const PxFrameSlot& a, const PxFrame* b) { return a.ptr_ == b; }
    friend bool operator==(const PxFrameSlot& a, std::nullptr_t) { return a.ptr_ == nullptr; }
    friend bool operator==(const PxFrameRef& a, const PxFrameSlot& b) { return a.get() == b.ptr_; }

private:
    PxFrame* ptr_ = nullptr;
    std::shared_ptr<PxFrame> owner_;
};
