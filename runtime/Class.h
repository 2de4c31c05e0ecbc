// rt::ClassInfo: the by-name descriptor of a registered class (fields, properties, methods,
// statics, constructor), chained to its parent. Built by rt::ClassBuilder (runtime/Reflect.h).
#pragma once

#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "runtime/Dynamic.h"

namespace rt {

// How a write by name treats properties: Property runs the setter; Raw stores into the backing
// field when the property has one (and runs the setter otherwise).
enum class Access : uint8_t { Property, Raw };

struct MemberInfo {
    enum class Kind : uint8_t { Field, Property, Method };
    std::string name;
    Kind kind = Kind::Field;
    std::string typeName;  // the declared kind, for error texts ("Float", "String", ...)
    std::function<Dynamic(Object&)> get;
    // Null for a read-only property.
    std::function<Dynamic(Object&, const Dynamic&)> set;
    // A property's plain store into its backing field; null when it has none.
    std::function<Dynamic(Object&, const Dynamic&)> setRaw;
    // Methods: called with the arguments, or bound to an object as a Function value.
    std::function<Dynamic(Object&, std::span<const Dynamic>)> invoke;
    std::function<Function(Object&)> bind;
    int arity = -1;
};

struct StaticInfo {
    enum class Kind : uint8_t { Field, Property, Function };
    std::string name;
    Kind kind = Kind::Field;
    std::string typeName;
    std::function<Dynamic()> get;
    std::function<Dynamic(const Dynamic&)> set;  // null when read-only
    Function function;                           // for Kind::Function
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
