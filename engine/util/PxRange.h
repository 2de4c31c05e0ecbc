#pragma once
// A start and an end value with an on/off flag (text format ranges hold character indexes in
// one). PxRangeBase is what loosely typed callers see of any range.

#include "runtime/Convert.h"
#include "runtime/Dynamic.h"
#include "runtime/Error.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <optional>
#include <string>

class PxRangeBase : public rt::Object {
    RT_CLASS(PxRangeBase)

public:
    virtual rt::Dynamic get_start() const = 0;
    virtual rt::Dynamic get_end() const = 0;
    // A value the range's type cannot hold raises rt::Error.
    virtual rt::Dynamic set_start(rt::Dynamic value) = 0;
    virtual rt::Dynamic set_end(rt::Dynamic value) = 0;

    // Starts and ends equal: none equals none, numbers by value, texts by content, objects by identity.
    bool equalsRange(const PxRangeBase& other) const;
    // "(start: 1 | end: 9)".
    std::string toString() const override;

    bool active = true;
};

template <class T>
class PxRange : public PxRangeBase {
public:
    PxRange() = default;
    explicit PxRange(T start, std::optional<T> end = std::nullopt) { set(std::move(start), std::move(end)); }

    // The same assignment as construction; active is left alone.
    PxRange& set(T newStart, std::optional<T> newEnd = std::nullopt) {
        end = newEnd ? std::move(*newEnd) : newStart;
        start = std::move(newStart);
        return *this;
    }

    bool equals(const PxRange& other) const { return same(start, other.start) && same(end, other.end); }

    rt::Dynamic get_start() const override { return rt::Convert<T>::to(start); }
    rt::Dynamic get_end() const override { return rt::Convert<T>::to(end); }
    rt::Dynamic set_start(rt::Dynamic value) override { return store(start, "start", value); }
    rt::Dynamic set_end(rt::Dynamic value) override { return store(end, "end", value); }

    T start{};
    T end{};

private:
    static bool same(const T& a, const T& b) {
        if constexpr (std::is_same_v<T, rt::Dynamic>)
            return a.equals(b);
        else
            return a == b;
    }
    static rt::Dynamic store(T& slot, const char* field, const rt::Dynamic& value) {
        T converted{};
        if (!rt::Convert<T>::from(value, converted))
            throw rt::conversionError(std::string("Invalid field type for PxRange.") + field, rt::Convert<T>::name(), value);
        slot = std::move(converted);
        return value;
    }
};
