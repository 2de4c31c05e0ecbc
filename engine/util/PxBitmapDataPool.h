#pragma once
// A few spare bitmaps kept for scratch work: get() one of at least a size, put() it back. The
// pool keeps the most recently returned ones, up to maxLength, disposing the oldest beyond that.
// Global state, main thread only.

#include "platform/display/BitmapData.h"
#include "platform/geom/Rectangle.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <optional>

struct PxBitmapDataPoolNode;

class PxBitmapDataPool : public rt::Object {
    RT_CLASS(PxBitmapDataPool)

public:
    PxBitmapDataPool() = delete;

    // A bitmap of at least w x h (exactly, with exactSize) with the given transparency: the
    // newest pooled one that fits, else a new one filled with fillColor (opaque white without).
    // A reused bitmap gets only its top-left w x h filled, and only when fillColor is given.
    static platform::BitmapDataPtr get(int32_t w, int32_t h, bool transparent = true,
                                       std::optional<uint32_t> fillColor = std::nullopt, bool exactSize = false);
    // Hands the bitmap to the pool as its newest entry. Null, and a bitmap already pooled, are
    // ignored; with a maximum of 0 or less the bitmap is disposed at once.
    static void put(const platform::BitmapDataPtr& bmd);
    // Disposes every pooled bitmap.
    static void clear();

    static int32_t get_maxLength() { return maxLength; }
    // Disposes the oldest entries beyond the new maximum.
    static int32_t set_maxLength(int32_t value);
    static int32_t get_length() { return length; }
    // The newest and the oldest pooled bitmap (null when empty).
    static platform::BitmapDataPtr newest();
    static platform::BitmapDataPtr oldest();

private:
    static void evictOldest();

    static inline int32_t maxLength = 8;
    static inline int32_t length = 0;
    static inline std::shared_ptr<PxBitmapDataPoolNode> _head;
    static inline PxBitmapDataPoolNode* _tail = nullptr;
    static inline platform::Rectangle _rect;
};
