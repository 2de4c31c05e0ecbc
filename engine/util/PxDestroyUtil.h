#pragma once
// Release helpers that ignore null and return null, so that releasing and clearing a field is
// one statement: field = PxDestroyUtil::destroy(field).

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <memory>
#include <vector>

class PxDestroyUtil : public rt::Object {
    RT_CLASS(PxDestroyUtil)

public:
    PxDestroyUtil() = delete;

    template <class T>
    static std::shared_ptr<T> destroy(const std::shared_ptr<T>& object) {
        if (object) object->destroy();
        return nullptr;
    }
    template <class T>
    static T* destroy(T* object) {
        if (object) object->destroy();
        return nullptr;
    }

    // Destroys each non-null element (elements added meanwhile included), then empties the
    // array in place.
    template <class T>
    static void destroyArray(std::vector<T>& array) {
        for (size_t i = 0; i < array.size(); ++i) {
            T element = array[i];
            if (element) element->destroy();
        }
        array.clear();
    }
    template <class V>
    static std::shared_ptr<V> destroyArray(const std::shared_ptr<V>& array) {
        if (array) destroyArray(*array);
        return nullptr;
    }

    template <class T>
    static std::shared_ptr<T> put(const std::shared_ptr<T>& object) {
        if (object) object->put();
        return nullptr;
    }
    template <class T>
    static void putArray(std::vector<T>& array) {
        for (size_t i = 0; i < array.size(); ++i) {
            T element = array[i];
            if (element) element->put();
        }
        array.clear();
    }
    template <class V>
    static std::shared_ptr<V> putArray(const std::shared_ptr<V>& array) {
        if (array) putArray(*array);
        return nullptr;
    }

    // Bitmaps: releases the pixel memory.
    template <class B>
    static std::shared_ptr<B> dispose(const std::shared_ptr<B>& bitmap) {
        if (bitmap) bitmap->dispose();
        return nullptr;
    }
    // Keeps the bitmap when its size is exactly width x height; otherwise disposes it.
    template <class B>
    static std::shared_ptr<B> disposeIfNotEqual(const std::shared_ptr<B>& bitmap, double width,
                                                double height) {
        if (!bitmap) return nullptr;
        if (static_cast<double>(sizeOf(*bitmap, 0)) == width &&
            static_cast<double>(sizeOf(*bitmap, 1)) == height)
            return bitmap;
        bitmap->dispose();
        return nullptr;
    }
    // Display objects: takes child off parent when parent holds it.
    template <class P, class C>
    static std::shared_ptr<C> removeChild(const std::shared_ptr<P>& parent,
                                          const std::shared_ptr<C>& child) {
        if (!parent || !child) return nullptr;
        if constexpr (requires { parent->contains(child.get()); }) {
            if (parent->contains(child.get())) parent->removeChild(child.get());
        } else if (parent->contains(child)) {
            parent->removeChild(child);
        }
        return nullptr;
    }

private:
    // A bitmap's width (axis 0) or height (axis 1), as a method or a field.
    template <class B>
    static auto sizeOf(const B& b, int axis) {
        if constexpr (requires { b.width(); })
            return axis == 0 ? b.width() : b.height();
        else
            return axis == 0 ? b.width : b.height;
    }
};
