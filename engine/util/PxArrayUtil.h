#pragma once
// In-place array helpers that allocate nothing: trimming, unordered removal, clearing and
// comparing. Typed forms work on std::vector; the rt::Array forms serve loosely typed callers.

#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class PxArrayUtil : public rt::Object {
    RT_CLASS(PxArrayUtil)

public:
    PxArrayUtil() = delete;

    // Never lengthens: a negative length, or one not below the current length, changes nothing.
    template <class T>
    static std::vector<T>& setLength(std::vector<T>& array, int32_t newLength) {
        if (newLength < 0) return array;
        while (array.size() > static_cast<std::size_t>(newLength)) array.pop_back();
        return array;
    }

    // Moves the last element into index and drops the last slot; order is not kept. An index
    // outside the array changes nothing.
    template <class T>
    static std::vector<T>& swapAndPop(std::vector<T>& array, std::size_t index) {
        if (index >= array.size()) return array;
        if (index + 1 != array.size()) array[index] = std::move(array.back());
        array.pop_back();
        return array;
    }

    // Removes the first element equal to element (identity for shared objects) by swapAndPop.
    template <class T, class E>
    static std::vector<T>& fastSplice(std::vector<T>& array, const E& element) {
        for (std::size_t i = 0; i < array.size(); ++i)
            if (array[i] == element) return swapAndPop(array, i);
        return array;
    }

    template <class T>
    static std::vector<T>* clearArray(std::vector<T>* array) {
        if (array)
            while (!array->empty()) array->pop_back();
        return array;
    }

    // Both missing: equal; one missing or different lengths: not; else element by element.
    template <class T>
    static bool equals(const std::vector<T>* array1, const std::vector<T>* array2) {
        if (!array1 || !array2) return array1 == array2;
        if (array1->size() != array2->size()) return false;
        for (std::size_t i = 0; i < array1->size(); ++i)
            if (!((*array1)[i] == (*array2)[i])) return false;
        return true;
    }

    static std::vector<int32_t> flatten2DArray(const std::vector<std::vector<int32_t>>& data);

    template <class T, class E>
    static bool contains(const std::vector<T>& array, const E& element) {
        for (const T& e : array)
            if (e == element) return true;
        return false;
    }

    // Loosely typed forms; elements compare as values compare (numbers and texts by value,
    // everything else by identity).
    static const rt::Array& setLength(const rt::Array& array, int32_t newLength);
    static const rt::Array& swapAndPop(const rt::Array& array, int32_t index);
    static const rt::Array& fastSplice(const rt::Array& array, const rt::Dynamic& element);
    // With recursive, removed elements that are arrays are cleared first.
    static rt::Array clearArray(const rt::Array& array, bool recursive = false);
    static bool equals(const rt::Array& array1, const rt::Array& array2);
    static rt::Array flatten2DArray(const rt::Array& data);
    static rt::Dynamic last(const rt::Array& array);
    // A missing array is replaced by a new one, which is the result.
    static rt::Array safePush(rt::Array array, const rt::Dynamic& element);
    static bool contains(const rt::Array& array, const rt::Dynamic& element);
};
