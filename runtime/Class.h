// rt::ClassInfo: the by-name descriptor of a registered class (fields, properties, methods,
// statics, constructor), chained to its parent. Built by rt::ClassBuilder (runtime/Reflect.h).
#pragma once

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "runtime/Dynamic.h"

namespace rt {

// How a write by name treats properties: Property runs the setter; Raw stores into the backing
// field when the property has one (and runs the setter otherwise).
enum class Access : uint8_t { Property, Raw };

// What a write by name may store beyond the declared kind. A slot that holds an object, array,
// map, function, enum value or class by reference refuses null unless it is declared OrNull:
// the game reads most such slots without a check, and a script can give nothing else in their
// place. A Dynamic slot declared KeepsKind takes only a value of the kind it holds (null included).
enum class WriteRule : uint8_t { Typed, OrNull, KeepsKind };

// What an accessor needs beside its code: up to two member pointers or a small callable inline,
// a larger callable on the heap. Accessors are plain functions taking their info, so a registered
// member costs one pointer store, not a std::function per member.
class Payload {
public:
    static constexpr std::size_t kSlot = 16;
    template <class P>
    static constexpr bool fitsInline =
        std::is_trivially_copyable_v<P> && sizeof(P) <= 2 * kSlot && alignof(P) <= alignof(std::max_align_t);

    // Slot 0 or 1 of a trivially copyable value of at most 16 bytes (a member pointer).
    template <class P>
    void putSlot(int slot, const P& p) {
        static_assert(std::is_trivially_copyable_v<P> && sizeof(P) <= kSlot);
        std::memcpy(bytes_ + slot * kSlot, &p, sizeof(P));
    }
    template <class P>
    P slot(int slot) const {
        P p;
        std::memcpy(&p, bytes_ + slot * kSlot, sizeof(P));
        return p;
    }
    // A callable, inline when it fits.
    template <class P>
    void put(P p) {
        if constexpr (fitsInline<P>)
            ::new (static_cast<void*>(bytes_)) P(std::move(p));
        else
            heap_ = std::make_shared<const P>(std::move(p));
    }
    template <class P>
    const P& get() const {
        if constexpr (fitsInline<P>)
            return *std::launder(reinterpret_cast<const P*>(bytes_));
        else
            return *static_cast<const P*>(heap_.get());
    }

private:
    alignas(std::max_align_t) unsigned char bytes_[2 * kSlot] = {};
    std::shared_ptr<const void> heap_;
};

struct MemberInfo {
    enum class Kind : uint8_t { Field, Property, Method };
    using GetFn = Dynamic (*)(const MemberInfo&, Object&);
    using SetFn = Dynamic (*)(const MemberInfo&, Object&, const Dynamic&);
    using InvokeFn = Dynamic (*)(const MemberInfo&, Object&, std::span<const Dynamic>);

    std::string name;
    Kind kind = Kind::Field;
    bool loose = false;  // loosely typed writes (ClassBuilder::looseWrites)
    WriteRule rule = WriteRule::Typed;
    int arity = -1;
    const ClassInfo* owner = nullptr;
    std::string (*typeNameFn)() = nullptr;  // the declared kind, for error texts ("Float", ...)
    GetFn getFn = nullptr;
    SetFn setFn = nullptr;     // null for a read-only property
    SetFn setRawFn = nullptr;  // a property's plain store into its backing field; null when none
    InvokeFn invokeFn = nullptr;
    // Methods: defaults of the trailing parameters, and what makes a bound method equal to the
    // same method bound in C++ (rt::method); a null code means this info is the identity.
    std::vector<Dynamic> defaults;
    const void* methodCode = nullptr;
    uint64_t methodExtra[2] = {0, 0};
    Payload payload;

    Dynamic get(Object& o) const { return getFn(*this, o); }
    Dynamic set(Object& o, const Dynamic& v) const { return setFn(*this, o, v); }
    Dynamic setRaw(Object& o, const Dynamic& v) const { return setRawFn(*this, o, v); }
    Dynamic invoke(Object& o, std::span<const Dynamic> args) const { return invokeFn(*this, o, args); }
    // The method as a Function value bound to o (held weakly when o is shared).
    Function bind(Object& o) const;
    std::string typeName() const { return typeNameFn ? typeNameFn() : std::string(); }
    // Argument i of a call, or the declared default where it is missing or null.
    const Dynamic& argument(std::span<const Dynamic> args, std::size_t i) const;
};

struct StaticInfo {
    enum class Kind : uint8_t { Field, Property, Function };
    using GetFn = Dynamic (*)(const StaticInfo&);
    using SetFn = Dynamic (*)(const StaticInfo&, const Dynamic&);

    std::string name;
    Kind kind = Kind::Field;
    bool loose = false;
    WriteRule rule = WriteRule::Typed;
    const ClassInfo* owner = nullptr;
    std::string (*typeNameFn)() = nullptr;
    GetFn getFn = nullptr;
    SetFn setFn = nullptr;  // null when read-only
    Function function;      // for Kind::Function
    Payload payload;

    Dynamic get() const { return getFn(*this); }
    Dynamic set(const Dynamic& v) const { return setFn(*this, v); }
    std::string typeName() const { return typeNameFn ? typeNameFn() : std::string(); }
};

class ClassInfo {
public:
    ClassInfo(std::type_index cppType, std::string fullName);
    ClassInfo(const ClassInfo&) = delete;
    ClassInfo& operator=(const ClassInfo&) = delete;

    // "engine.util.PxSave"; the simple name is the part after the last ".".
    const std::string& name() const noexcept { return name_; }
    const std::string& simpleName() const noexcept { return simpleName_; }
    const ClassInfo* parent() const noexcept { return parent_; }
    std::type_index cppType() const noexcept { return cppType_; }
    // This class or a class descending from it.
    bool is(const ClassInfo* other) const noexcept;

    // Instance members, looked up through the parent chain.
    const MemberInfo* findMember(std::string_view name) const;
    // Declared names: this class's in declaration order, then the parent's.
    std::vector<std::string> instanceFields() const;
    // False when no class of the chain has the name (out is left alone).
    bool getField(Object& self, std::string_view name, Dynamic& out) const;
    // Throws rt::Error "Invalid field:<name>" for an unknown name (or a method), a read-only
    // property, or a value of the wrong kind. Gives the stored value.
    Dynamic setField(Object& self, std::string_view name, const Dynamic& value,
                     Access access = Access::Property) const;

    // Statics belong to the class itself (not inherited).
    const StaticInfo* findStatic(std::string_view name) const;
    std::vector<std::string> staticFields() const;
    Dynamic getStatic(std::string_view name) const;  // null when missing
    // An unknown name is ignored; a read-only one or a wrong kind throws rt::Error.
    void setStatic(std::string_view name, const Dynamic& value) const;

    bool hasConstructor() const noexcept { return static_cast<bool>(factory_); }
    const std::vector<std::string>& constructorParams() const noexcept { return ctorParams_; }
    // Missing arguments take the declared defaults; throws rt::Error without a constructor.
    ObjectPtr create(std::span<const Dynamic> args = {}) const;
    // An instance without constructor arguments (default-constructed); null when impossible.
    ObjectPtr createEmpty() const;

    // ---- building (used by ClassBuilder) ----
    void setName(std::string fullName);
    void setParentType(std::type_index parentType);
    MemberInfo& addMember(MemberInfo m);
    StaticInfo& addStatic(StaticInfo s);
    // A new (or redeclared, emptied) member or static of this class, filled in by the builder.
    MemberInfo& newMember(std::string_view name, MemberInfo::Kind kind);
    StaticInfo& newStatic(std::string_view name, StaticInfo::Kind kind);
    void setFactory(std::vector<std::string> params, std::function<ObjectPtr(std::span<const Dynamic>)> f);
    void setEmptyFactory(std::function<ObjectPtr()> f);
    // Links the declared parent when it is registered (the registry calls it).
    void resolveParent() const;
    bool hasDeclaredParent() const noexcept;
    std::type_index parentType() const noexcept { return parentType_; }

private:
    bool findMemberBelow(const ClassInfo* upTo, std::string_view name) const;
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    template <class V>
    using NameMap = std::unordered_map<std::string, V, Hash, std::equal_to<>>;

    std::type_index cppType_;
    std::string name_;
    std::string simpleName_;
    mutable const ClassInfo* parent_ = nullptr;
    std::type_index parentType_;
    std::deque<MemberInfo> members_;  // declaration order; references stay valid
    NameMap<std::size_t> memberIndex_;
    std::deque<StaticInfo> statics_;
    NameMap<std::size_t> staticIndex_;
    std::vector<std::string> ctorParams_;
    std::function<ObjectPtr(std::span<const Dynamic>)> factory_;
    std::function<ObjectPtr()> emptyFactory_;
};

}  // namespace rt
