// rt::Convert<T>: between Dynamic and the C++ types of registered fields, arguments and results.
//   from(d, out) -> false when d is of a kind T cannot hold (out untouched)
//   to(value)    -> Dynamic
//   name()       -> the kind's name for error texts ("Int", "Float", ...)
// Rules: Int widens to Float; Float to Int goes through the float-to-int rule (rt::toInt);
// null reads as 0 / false / "" for plain values; an object-typed slot takes only an instance of
// its class and stores null for anything else.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "runtime/Dynamic.h"
#include "runtime/Error.h"
#include "runtime/Num.h"

namespace rt {

// "<what>: expected <expected>, got <kind of got>".
Error conversionError(const std::string& what, std::string_view expected, const Dynamic& got);
// Registered names of C++ types (defined with the registry); "Object" / null when unknown.
std::string classNameFor(std::type_index t);
const EnumInfo* enumInfoFor(std::type_index t);
int enumIndexOf(const Dynamic& d, const EnumInfo* info);  // -1 when not a value of info
Dynamic enumValueAt(const EnumInfo* info, int index);

template <class T, class = void>
struct Convert;

template <>
struct Convert<Dynamic> {
    static bool from(const Dynamic& d, Dynamic& out) { out = d; return true; }
    static Dynamic to(const Dynamic& v) { return v; }
    static std::string name() { return "Dynamic"; }
};

template <>
struct Convert<bool> {
    static bool from(const Dynamic& d, bool& out) {
        if (d.isBool()) { out = d.asBool(); return true; }
        if (d.isNull()) { out = false; return true; }
        return false;
    }
    static Dynamic to(bool v) { return Dynamic(v); }
    static std::string name() { return "Bool"; }
};

template <class I>
struct Convert<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static bool from(const Dynamic& d, I& out) {
        if (d.isInt()) { out = static_cast<I>(d.asInt()); return true; }
        if (d.isFloat()) { out = static_cast<I>(rt::toInt(d.asFloat())); return true; }
        if (d.isNull()) { out = 0; return true; }
        return false;
    }
    static Dynamic to(I v) { return Dynamic(v); }
    static std::string name() { return "Int"; }
};

template <class F>
struct Convert<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static bool from(const Dynamic& d, F& out) {
        if (d.isNumber()) { out = static_cast<F>(d.asFloat()); return true; }
        if (d.isNull()) { out = 0; return true; }
        return false;
    }
    static Dynamic to(F v) { return Dynamic(static_cast<double>(v)); }
    static std::string name() { return "Float"; }
};

template <>
struct Convert<std::string> {
    static bool from(const Dynamic& d, std::string& out) {
        if (d.isString()) { out = d.asString(); return true; }
        if (d.isNull()) { out.clear(); return true; }
        return false;
    }
    static Dynamic to(const std::string& v) { return Dynamic(v); }
    static std::string name() { return "String"; }
};

// For arguments only: the view points into the caller's value, alive for the call.
template <>
struct Convert<std::string_view> {
    static bool from(const Dynamic& d, std::string_view& out) {
        if (d.isString()) { out = d.asString(); return true; }
        if (d.isNull()) { out = {}; return true; }
        return false;
    }
    static Dynamic to(std::string_view v) { return Dynamic(v); }
    static std::string name() { return "String"; }
};

template <>
struct Convert<Array> {
    static bool from(const Dynamic& d, Array& out) {
        if (!d.isArray() && !d.isNull()) return false;
        out = d.asArray();
        return true;
    }
    static Dynamic to(const Array& v) { return Dynamic(v); }
    static std::string name() { return "Array"; }
};

template <>
struct Convert<Record> {
    static bool from(const Dynamic& d, Record& out) {
        if (!d.isRecord() && !d.isNull()) return false;
        out = d.asRecord();
        return true;
    }
    static Dynamic to(const Record& v) { return Dynamic(v); }
    static std::string name() { return "Record"; }
};

template <>
struct Convert<Function> {
    static bool from(const Dynamic& d, Function& out) {
        if (!d.isFunction() && !d.isNull()) return false;
        out = d.asFunction();
        return true;
    }
    static Dynamic to(const Function& v) { return Dynamic(v); }
    static std::string name() { return "Function"; }
};

template <>
struct Convert<EnumValue> {
    static bool from(const Dynamic& d, EnumValue& out) {
        if (!d.isEnum() && !d.isNull()) return false;
        out = d.asEnum();
        return true;
    }
    static Dynamic to(const EnumValue& v) { return Dynamic(v); }
    static std::string name() { return "Enum"; }
};

template <>
struct Convert<const ClassInfo*> {
    static bool from(const Dynamic& d, const ClassInfo*& out) {
        if (!d.isClass() && !d.isNull()) return false;
        out = d.asClass();
        return true;
    }
    static Dynamic to(const ClassInfo* v) { return Dynamic(v); }
    static std::string name() { return "Class"; }
};

// Objects: an instance of another class (or any other value) stores null.
template <class U>
struct Convert<std::shared_ptr<U>, std::enable_if_t<std::is_base_of_v<Object, U>>> {
    static bool from(const Dynamic& d, std::shared_ptr<U>& out) {
        out = d.isObject() ? d.asObject<U>() : nullptr;
        return true;
    }
    static Dynamic to(const std::shared_ptr<U>& v) { return Dynamic(v); }
    static std::string name() { return classNameFor(typeid(U)); }
};

// C++ enums registered with RT_REGISTER_ENUM hold their value's index.
template <class E>
struct Convert<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool from(const Dynamic& d, E& out) {
        const int i = enumIndexOf(d, enumInfoFor(typeid(E)));
        if (i < 0) return false;
        out = static_cast<E>(i);
        return true;
    }
    static Dynamic to(E v) { return enumValueAt(enumInfoFor(typeid(E)), static_cast<int>(v)); }
    static std::string name() { return "Enum"; }
};

template <class T>
struct Convert<std::optional<T>> {
    static bool from(const Dynamic& d, std::optional<T>& out) {
        if (d.isNull()) { out.reset(); return true; }
        T v{};
        if (!Convert<T>::from(d, v)) return false;
        out = std::move(v);
        return true;
    }
    static Dynamic to(const std::optional<T>& v) { return v ? Convert<T>::to(*v) : Dynamic(); }
    static std::string name() { return "Null<" + Convert<T>::name() + ">"; }
};

// Typed lists copy element by element (the Array's sharing is not kept).
template <class T>
struct Convert<std::vector<T>, std::enable_if_t<!std::is_same_v<T, Dynamic>>> {
    static bool from(const Dynamic& d, std::vector<T>& out) {
        if (d.isNull()) { out.clear(); return true; }
        if (!d.isArray()) return false;
        std::vector<T> result;
        result.reserve(d.asArray()->size());
        for (const Dynamic& e : *d.asArray()) {
            T v{};
            if (!Convert<T>::from(e, v)) return false;
            result.push_back(std::move(v));
        }
        out = std::move(result);
        return true;
    }
    static Dynamic to(const std::vector<T>& v) { return toList(v); }
    // Any list of T, element by element.
    template <class List>
    static Dynamic toList(const List& v) {
        auto a = std::make_shared<ArrayData>();
        a->reserve(v.size());
        for (const T& e : v) a->push_back(Convert<T>::to(e));
        return Dynamic(a);
    }
    static std::string name() { return "Array<" + Convert<T>::name() + ">"; }
};

// A queue reads and writes as the list of its elements, front first.
template <class T>
struct Convert<std::deque<T>> {
    static bool from(const Dynamic& d, std::deque<T>& out) {
        std::vector<T> items;
        if (!Convert<std::vector<T>>::from(d, items)) return false;
        out.assign(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
        return true;
    }
    static Dynamic to(const std::deque<T>& v) { return Convert<std::vector<T>>::toList(v); }
    static std::string name() { return Convert<std::vector<T>>::name(); }
};

}  // namespace rt
