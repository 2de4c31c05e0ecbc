/*
 * Holds the process-wide registry of class and enum descriptors and carries out the by-name
 * operations on Dynamic values. Registration moves a descriptor into the registry and files its
 * raw pointer under full name, simple name and C++ type; the find and resolve functions read those
 * tables. Creation, field writes and method calls then go through the descriptor found for a
 * value. Registered descriptors are not removed, so their pointers can be kept and compared for
 * identity. The tables have no lock, so registration must not overlap with other use of them.
 */
#include "runtime/Reflect.h"

#include <cstdio>
#include <unordered_map>

namespace rt {

namespace {

// is_transparent, together with std::equal_to<>, lets the maps be searched by string_view without
// building a std::string for each lookup.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
template <class V>
using NameMap = std::unordered_map<std::string, V, NameHash, std::equal_to<>>;

struct Registry {
    // The vectors own the descriptors and the maps only point at them. Holding them by unique_ptr
    // keeps their addresses fixed while the vector grows.
    std::vector<std::unique_ptr<ClassInfo>> classes;
    NameMap<const ClassInfo*> byName;
    NameMap<const ClassInfo*> bySimpleName;  // the first class registered under a simple name
    std::unordered_map<std::type_index, const ClassInfo*> byType;
    // Classes waiting for their parent to register (shared libraries load in any order).
    std::unordered_multimap<std::type_index, const ClassInfo*> waitingForParent;

    std::vector<std::unique_ptr<EnumInfo>> enums;
    NameMap<const EnumInfo*> enumByName;
    NameMap<const EnumInfo*> enumBySimpleName;
    std::unordered_map<std::type_index, const EnumInfo*> enumByType;
};

// Built on first use, so registrars in any library's static initialisers find it ready.
Registry& registry() {
    static Registry r;
    return r;
}

// The mapped type must be a pointer, since null stands for "not found".
template <class M>
auto lookup(const M& map, std::string_view key) -> typename M::mapped_type {
    auto it = map.find(key);
    return it == map.end() ? nullptr : it->second;
}

}  // namespace

const ClassInfo* registerClass(std::unique_ptr<ClassInfo> info) {
    Registry& r = registry();
    // The name is the registry key, so an unnamed class gets its C++ type name before the
    // duplicate check.
    if (info->name().empty()) {
        std::fprintf(stderr, "rt: class %s registered without a name\n", info->cppType().name());
        info->setName(info->cppType().name());
    }
    if (auto existing = lookup(r.byName, info->name())) {
        std::fprintf(stderr, "rt: class name %s registered twice; the first stays\n", info->name().c_str());
        // The refused descriptor is destroyed on return and the caller gets the earlier one, which
        // may describe another C++ type. RT_REGISTER_CLASS then keeps that pointer as the class's
        // staticClassInfo().
        return existing;
    }
    // Taken before the move below, which leaves info null.
    const ClassInfo* c = info.get();
    r.classes.push_back(std::move(info));
    r.byName.emplace(c->name(), c);
    // emplace leaves an existing entry alone, so when two classes share a simple name the first
    // keeps it and the second is found by its full name.
    r.bySimpleName.emplace(c->simpleName(), c);
    r.byType.emplace(c->cppType(), c);

    c->resolveParent();
    // The declared parent is not known yet, so the class is parked under the parent's type until
    // that type registers.
    if (!c->parent() && c->hasDeclaredParent()) r.waitingForParent.emplace(c->parentType(), c);
    // The other direction: classes that registered before this one and named it as their parent
    // are linked now.
    auto [from, to] = r.waitingForParent.equal_range(c->cppType());
    for (auto it = from; it != to; ++it) it->second->resolveParent();
    // Erased only after the loop, because erasing invalidates the iterators it walks.
    r.waitingForParent.erase(c->cppType());
    return c;
}

const EnumInfo* registerEnum(std::unique_ptr<EnumInfo> info, std::type_index cppType) {
    Registry& r = registry();
    if (auto existing = lookup(r.enumByName, info->name())) {
        std::fprintf(stderr, "rt: enum name %s registered twice; the first stays\n", info->name().c_str());
        return existing;
    }
    const EnumInfo* e = info.get();
    r.enums.push_back(std::move(info));
    r.enumByName.emplace(e->name(), e);
    r.enumBySimpleName.emplace(e->simpleName(), e);
    // typeid(void) marks an enum with no C++ type behind it, as EnumRegistrar passes. Filing those
    // by type would make them all share one key.
    if (cppType != std::type_index(typeid(void))) r.enumByType.emplace(cppType, e);
    return e;
}

std::vector<const ClassInfo*> registeredClasses() {
    std::vector<const ClassInfo*> out;
    for (const auto& c : registry().classes) out.push_back(c.get());
    return out;
}

const ClassInfo* findClass(std::string_view fullName) { return lookup(registry().byName, fullName); }
const ClassInfo* findClassBySimpleName(std::string_view simpleName) { return lookup(registry().bySimpleName, simpleName); }
const ClassInfo* resolveClass(std::string_view name) {
    const ClassInfo* c = findClass(name);
    return c ? c : findClassBySimpleName(name);
}
const ClassInfo* findClassByType(std::type_index t) {
    const auto& m = registry().byType;
    auto it = m.find(t);
    return it == m.end() ? nullptr : it->second;
}

const EnumInfo* findEnum(std::string_view fullName) { return lookup(registry().enumByName, fullName); }
const EnumInfo* resolveEnum(std::string_view name) {
    const EnumInfo* e = findEnum(name);
    return e ? e : lookup(registry().enumBySimpleName, name);
}
const EnumInfo* enumInfoFor(std::type_index t) {
    const auto& m = registry().enumByType;
    auto it = m.find(t);
    return it == m.end() ? nullptr : it->second;
}

// An unregistered type gets "Object", the same text Object::toString() falls back to.
std::string classNameFor(std::type_index t) {
    const ClassInfo* c = findClassByType(t);
    return c ? c->simpleName() : std::string("Object");
}

int enumIndexOf(const Dynamic& d, const EnumInfo* info) {
    if (!info || !d.isEnum()) return -1;
    const EnumValueData& v = *d.asEnum();
    // The descriptor pointer decides, so a value of another enum gives -1 even if its index would
    // fit this one.
    return v.type == info ? v.index : -1;
}

Dynamic enumValueAt(const EnumInfo* info, int index) { return info ? Dynamic(info->value(index)) : Dynamic(); }

Error conversionError(const std::string& what, std::string_view expected, const Dynamic& got) {
    std::string gotName = got.typeName();
    // An instance of a registered class is reported by its simple class name, which tells more
    // than the general kind of the value.
    if (const ClassInfo* c = getClass(got)) gotName = c->simpleName();
    return Error(what + ": expected " + std::string(expected) + ", got " + gotName);
}

// ---- type helpers ----

const ClassInfo* getClass(const Dynamic& v) { return v.isObject() ? v.asObject()->classInfo() : nullptr; }

Dynamic getClassName(const Dynamic& v) {
    const ClassInfo* c = v.isClass() ? v.asClass() : getClass(v);
    return c ? Dynamic(c->name()) : Dynamic();
}

const ClassInfo* getSuperClass(const ClassInfo* c) { return c ? c->parent() : nullptr; }

bool isOf(const Dynamic& v, const ClassInfo* c) {
    const ClassInfo* own = getClass(v);
    return own && own->is(c);
}

bool isOf(const Dynamic& v, const EnumInfo* e) { return e && v.isEnum() && v.asEnum()->type == e; }

bool isObjectValue(const Dynamic& v) {
    switch (v.type()) {
    case Type::Object:
    case Type::Record:
    case Type::String:
    case Type::Array:
    case Type::Class:
    case Type::EnumType: return true;
    default: return false;
    }
}

ObjectPtr createInstance(const ClassInfo* c, std::span<const Dynamic> args) {
    if (!c) throw Error("Cannot create an instance of null");
    return c->create(args);
}

// A null class gives a null object here, whereas createInstance throws.
ObjectPtr createEmptyInstance(const ClassInfo* c) { return c ? c->createEmpty() : nullptr; }

const EnumInfo* getEnum(const Dynamic& v) {
    if (v.isEnum()) return v.asEnum()->type;
    if (v.isEnumType()) return v.asEnumType();
    return nullptr;
}

Dynamic getEnumName(const Dynamic& v) {
    const EnumInfo* e = getEnum(v);
    return e ? Dynamic(e->name()) : Dynamic();
}

int enumIndex(const Dynamic& v) { return v.isEnum() ? v.asEnum()->index : -1; }

std::string enumConstructor(const Dynamic& v) { return v.isEnum() ? EnumInfo::nameOf(*v.asEnum()) : std::string(); }

// A value that is not an enum value falls back to its ordinary text, while enumConstructor gives
// an empty string for it.
std::string enumText(const Dynamic& v) { return v.isEnum() ? EnumInfo::qualifiedText(*v.asEnum()) : v.toString(); }

std::vector<Dynamic> enumParameters(const Dynamic& v) { return v.isEnum() ? v.asEnum()->args : std::vector<Dynamic>{}; }

EnumValue createEnum(const EnumInfo* e, std::string_view ctorName, std::span<const Dynamic> args) {
    if (!e) throw Error("Cannot create a value of a null enum");
    return e->create(ctorName, args);
}

EnumValue createEnumIndex(const EnumInfo* e, int index, std::span<const Dynamic> args) {
    if (!e) throw Error("Cannot create a value of a null enum");
    return e->create(index, args);
}

Dynamic getFieldRaw(const Dynamic& target, std::string_view name) { return target.field(name); }

// Only objects have a raw path: Access::Raw goes to the descriptor, and an object without one is
// refused. Records and other targets take the ordinary setField.
void setFieldRaw(const Dynamic& target, std::string_view name, const Dynamic& value) {
    if (target.isObject()) {
        // The local pointer shares ownership, so the object outlives the write even if that drops
        // the last other reference.
        const ObjectPtr o = target.asObject();
        const ClassInfo* c = o->classInfo();
        if (!c) throw Error("Invalid field:" + std::string(name));
        c->setField(*o, name, value, Access::Raw);
        return;
    }
    target.setField(name, value);
}

Dynamic callMethod(const Dynamic& target, std::string_view name, std::span<const Dynamic> args) {
    if (target.isObject()) {
        const ObjectPtr o = target.asObject();
        if (const ClassInfo* c = o->classInfo()) {
            const MemberInfo* m = c->findMember(name);
            // A registered method is invoked directly, with no bound Function built for it. A
            // property holding a function is not of kind Method, so it goes on to the field read
            // below.
            if (m && m->kind == MemberInfo::Kind::Method) return m->invoke(*o, args);
        }
    }
    const Dynamic f = target.field(name);
    if (!f.isFunction()) throw Error("No method " + std::string(name));
    return f.callWith(args);
}

// ---- building ----

namespace detail {

// The expected type comes as a function so that its text is built only when a write has failed.
[[noreturn]] void throwFieldTypeError(const ClassInfo* cls, std::string_view field, std::string (*expected)(),
                                      const Dynamic& got) {
    throw conversionError("Invalid field type for " + cls->simpleName() + "." + std::string(field), expected(), got);
}

Dynamic constantGet(const StaticInfo& s) { return s.payload.get<Dynamic>(); }

namespace {
// A registered method bound to an object: calls through the method's info, so binding costs no
// code per method.
struct BoundMember final : FunctionImpl {
    // Weak, so a stored bound method does not keep its object alive; once the object is gone, a
    // call returns null.
    std::weak_ptr<Object> weak;
    // Set only for an object that no shared_ptr owns. Nothing tracks its lifetime then, so it must
    // outlive the function.
    Object* raw = nullptr;
    const MemberInfo* info = nullptr;
    Dynamic call(std::span<const Dynamic> args) const override {
        if (raw) return info->invoke(*raw, args);
        // Holds the object for the whole call, even if the method releases the last other
        // reference to it.
        const auto keep = weak.lock();
        return keep ? info->invoke(*keep, args) : Dynamic();
    }
};
}  // namespace

}  // namespace detail

// Builds a Function that calls this member on self. Its identity is the method's code plus the
// object; a method registered from a callable has no methodCode, so the MemberInfo's own address
// takes that place.
Function MemberInfo::bind(Object& self) const {
    auto impl = std::make_shared<detail::BoundMember>();
    impl->weak = self.weak_from_this();
    // Expired this early means no shared_ptr owns the object: it lives on the stack or in another
    // object, or its constructor is still running.
    if (impl->weak.expired()) impl->raw = &self;
    impl->info = this;
    // The same identity as rt::method(object, &T::m), so a method read by name equals the one
    // bound in code.
    impl->identity.code = methodCode ? methodCode : this;
    impl->identity.extra[0] = methodExtra[0];
    impl->identity.extra[1] = methodExtra[1];
    // Casting to void gives the address of the most derived object, so binding through different
    // base classes yields equal identities.
    impl->identity.self = dynamic_cast<const void*>(&self);
    impl->arity = arity;
    return Function(std::move(impl));
}

// Returns a reference into args, into defaults or to the static null, so the result is valid only
// as long as its source.
const Dynamic& detail::argumentOrDefault(std::span<const Dynamic> args, std::size_t i, std::size_t arity,
                                         const std::vector<Dynamic>& defaults) {
    static const Dynamic none;
    if (i < args.size() && !args[i].isNull()) return args[i];
    // Defaults line up with the last parameters: with arity 3 and two defaults firstDefault is 1,
    // so parameter 1 takes defaults[0] and parameter 2 defaults[1]. The min keeps the unsigned
    // subtraction from wrapping when there are more defaults than parameters.
    const std::size_t firstDefault = arity - std::min(arity, defaults.size());
    if (i >= firstDefault && i < arity) return defaults[i - firstDefault];
    // With no default to use, an explicit null from the caller is passed on and a missing argument
    // becomes the shared null.
    return i < args.size() ? args[i] : none;
}

const Dynamic& MemberInfo::argument(std::span<const Dynamic> args, std::size_t i) const {
    // A negative arity counts as 0, which switches the defaults off and leaves just the caller's
    // arguments.
    return detail::argumentOrDefault(args, i, arity < 0 ? 0 : static_cast<std::size_t>(arity), defaults);
}

EnumRegistrar::EnumRegistrar(std::string fullName, std::initializer_list<Ctor> ctors) {
    auto info = std::make_unique<EnumInfo>(std::move(fullName));
    for (const Ctor& c : ctors) info->addConstructor(c.name, c.arity);
    // If the name was already taken, info_ points at the enum registered first and the
    // constructors listed here are dropped.
    info_ = registerEnum(std::move(info), typeid(void));
}

const EnumInfo* registerCppEnum(std::type_index cppType, std::string fullName, std::initializer_list<const char*> names) {
    auto info = std::make_unique<EnumInfo>(std::move(fullName));
    // Arity 0 throughout, since a C++ enumerator carries no arguments.
    for (const char* n : names) info->addConstructor(n, 0);
    return registerEnum(std::move(info), cppType);
}

}  // namespace rt
