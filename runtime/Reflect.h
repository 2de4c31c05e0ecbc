// Reflection: the class and enum registry, rt::ClassBuilder, and the by-name helpers over
// values (class of a value, `is` checks, creation by class, enum creation by name).
//
// Declaring a reflected class:
//   // PxPoint.h
//   class PxPoint : public rt::Object {
//       RT_CLASS(PxPoint)          // declares describe(), staticClassInfo(), classInfo()
//   public: ...
//   };
//   // PxPoint.cpp
//   RT_REGISTER_CLASS(PxPoint)    // builds and registers the descriptor at load time
//   void PxPoint::describe(rt::ClassBuilder<PxPoint>& c) {
//       c.name("engine.math.PxPoint").parent<rt::Object>();
//       c.constructor<double, double>({"x", "y"}, {0.0, 0.0});
//       c.property("x", &PxPoint::get_x, &PxPoint::set_x);
//       c.method("set", &PxPoint::set);
//   }
// C++ enums: RT_REGISTER_ENUM(PxSaveStatus, "engine.util.PxSaveStatus", "SUCCESS", "PENDING", "ERROR")
// Enums with arguments: static rt::EnumRegistrar r("engine.X", {{"IMAGE", 0}, {"USER", 1}});
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "runtime/Class.h"
#include "runtime/Convert.h"
#include "runtime/Dynamic.h"
#include "runtime/Enum.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Object.h"

namespace rt {

// ---- registry ----

// Takes ownership; a second class under a taken name is refused (the first stays).
const ClassInfo* registerClass(std::unique_ptr<ClassInfo> info);
const EnumInfo* registerEnum(std::unique_ptr<EnumInfo> info, std::type_index cppType);

// Every registered class, in registration order.
std::vector<const ClassInfo*> registeredClasses();
const ClassInfo* findClass(std::string_view fullName);
const ClassInfo* findClassBySimpleName(std::string_view simpleName);
// Full name first, then the simple name (the first class registered under it).
const ClassInfo* resolveClass(std::string_view name);
const ClassInfo* findClassByType(std::type_index t);
template <class T>
const ClassInfo* classOf() { return findClassByType(typeid(T)); }

const EnumInfo* findEnum(std::string_view fullName);
const EnumInfo* resolveEnum(std::string_view name);
template <class E>
const EnumInfo* enumOf() { return enumInfoFor(typeid(E)); }

// ---- the language's type helpers over values ----

// The registered class of an object value; null for any other value.
const ClassInfo* getClass(const Dynamic& v);
// Full class name of an object or class value; null otherwise.
Dynamic getClassName(const Dynamic& v);
const ClassInfo* getSuperClass(const ClassInfo* c);
// Instance of the class or a subclass.
bool isOf(const Dynamic& v, const ClassInfo* c);
template <class T>
bool isOf(const Dynamic& v) { return isOf(v, classOf<T>()); }
bool isOf(const Dynamic& v, const EnumInfo* e);
// Class instances, records, strings, arrays and class values are objects; null, numbers,
// booleans, functions and enum values are not.
bool isObjectValue(const Dynamic& v);
ObjectPtr createInstance(const ClassInfo* c, std::span<const Dynamic> args = {});
ObjectPtr createEmptyInstance(const ClassInfo* c);
const EnumInfo* getEnum(const Dynamic& v);
Dynamic getEnumName(const Dynamic& v);  // full name of an enum value's or enum type's enum
int enumIndex(const Dynamic& v);        // -1 when not an enum value
std::string enumConstructor(const Dynamic& v);
std::string enumText(const Dynamic& v);  // "PxSaveStatus.SUCCESS"
std::vector<Dynamic> enumParameters(const Dynamic& v);
EnumValue createEnum(const EnumInfo* e, std::string_view ctorName, std::span<const Dynamic> args = {});
EnumValue createEnumIndex(const EnumInfo* e, int index, std::span<const Dynamic> args = {});

// Raw field access by name (no setter runs for a property with a backing field).
Dynamic getFieldRaw(const Dynamic& target, std::string_view name);
void setFieldRaw(const Dynamic& target, std::string_view name, const Dynamic& value);
// Calls a method value (or a function field) by name.
Dynamic callMethod(const Dynamic& target, std::string_view name, std::span<const Dynamic> args = {});

// ---- building ----

namespace detail {

// The conversions of a loosely typed write ("integer conversion", "truth value", "text"):
// where the strict rule refuses a value, a plain kind still takes something.
template <class V>
bool looseFrom(const Dynamic& d, V& out) {
    if constexpr (std::is_same_v<V, bool>) {
        out = d.isTruthy();
        return true;
    } else if constexpr (std::is_integral_v<V>) {
        if (d.isString()) out = static_cast<V>(parseInt(d.asString()).value_or(0));
        else if (d.isBool()) out = d.asBool() ? 1 : 0;
        else out = 0;
        return true;
    } else if constexpr (std::is_floating_point_v<V>) {
        out = static_cast<V>(d.isString() ? parseFloat(d.asString()) : d.toNumber());
        return true;
    } else if constexpr (std::is_same_v<V, std::string>) {
        out = d.toString();
        return true;
    } else {
        return false;
    }
}

// "Invalid field type for <Class>.<field>: expected ..., got ...".
[[noreturn]] void throwFieldTypeError(const ClassInfo* cls, std::string_view field, std::string (*expected)(),
                                      const Dynamic& got);

// Slots that hold their value by reference, where null stands for "none" (WriteRule).
template <class V>
struct HoldsReference : std::false_type {};
template <class U>
struct HoldsReference<std::shared_ptr<U>> : std::true_type {};
template <>
struct HoldsReference<Function> : std::true_type {};
template <>
struct HoldsReference<const ClassInfo*> : std::true_type {};

template <class V>
bool isNone(const V& v) {
    if constexpr (std::is_same_v<V, Function>) return v.isNull();
    else return v == nullptr;
}

// Converts a value written to a field, or throws the field's type error. A reference slot takes
// null only when the rule allows it, and never stands a value of another kind in as null.
template <class V>
V convertField(const ClassInfo* cls, std::string_view field, const Dynamic& value, bool loose, WriteRule rule) {
    V converted{};
    if constexpr (HoldsReference<V>::value) {
        if (value.isNull() ? rule == WriteRule::OrNull : Convert<V>::from(value, converted) && !isNone(converted))
            return converted;
    } else if (Convert<V>::from(value, converted) || (loose && looseFrom(value, converted))) {
        return converted;
    }
    throwFieldTypeError(cls, field, &Convert<V>::name, value);
}

template <class V, class Info>
Dynamic storeConverted(const Info& info, V& slot, const Dynamic& value) {
    slot = convertField<V>(info.owner, info.name, value, info.loose, info.rule);
    return Convert<V>::to(slot);
}

// Argument i of a call with `arity` parameters: the caller's, or where it is missing or null, the
// default of a trailing parameter (defaults cover the last parameters).
const Dynamic& argumentOrDefault(std::span<const Dynamic> args, std::size_t i, std::size_t arity,
                                 const std::vector<Dynamic>& defaults);

template <class T, class... A, std::size_t... I>
std::shared_ptr<T> construct(std::span<const Dynamic> args, const std::vector<Dynamic>& defaults,
                             std::index_sequence<I...>) {
    return std::make_shared<T>(
        convertValue<std::decay_t<A>>(argumentOrDefault(args, I, sizeof...(A), defaults), I)...);
}

template <class F>
struct DropFirst;
template <class First, class... Rest>
struct DropFirst<std::tuple<First, Rest...>> {
    using type = std::tuple<Rest...>;
};

template <class S>
struct SetterArg;
template <class C, class R, class A>
struct SetterArg<R (C::*)(A)> {
    using type = std::decay_t<A>;
    using result = R;
};
template <class C, class R, class A>
struct SetterArg<R (C::*)(A) noexcept> : SetterArg<R (C::*)(A)> {};

template <class R, class V>
Dynamic wrapResult(V&& v) {
    return Convert<std::decay_t<R>>::to(std::forward<V>(v));
}

// ---- accessors: one plain function per shape (class and member type), reading the member
// pointer or callable from the info's payload ----

template <class T, class V>
Dynamic fieldGet(const MemberInfo& mi, Object& o) {
    return Convert<V>::to(static_cast<T&>(o).*mi.payload.slot<V T::*>(0));
}
template <class T, class V>
Dynamic fieldSet(const MemberInfo& mi, Object& o, const Dynamic& v) {
    return storeConverted(mi, static_cast<T&>(o).*mi.payload.slot<V T::*>(0), v);
}
template <class T, class G>
Dynamic getterCall(const MemberInfo& mi, Object& o) {
    using V = std::decay_t<decltype((std::declval<T&>().*std::declval<G>())())>;
    return Convert<V>::to((static_cast<T&>(o).*mi.payload.slot<G>(0))());
}
template <class T, class S>
Dynamic setterCall(const MemberInfo& mi, Object& o, const Dynamic& v) {
    using V = typename SetterArg<S>::type;
    using R = typename SetterArg<S>::result;
    V converted = convertField<V>(mi.owner, mi.name, v, mi.loose, mi.rule);
    T& self = static_cast<T&>(o);
    const S setter = mi.payload.slot<S>(1);
    if constexpr (std::is_void_v<R>) {
        (self.*setter)(std::move(converted));
        return v;
    } else {
        return wrapResult<R>((self.*setter)(std::move(converted)));
    }
}

// Arguments of a registered method: the caller's, or the declared defaults.
template <class R, class Args, class F>
Dynamic callMember(const MemberInfo& mi, F&& f, std::span<const Dynamic> args) {
    return Invoker<R, Args>::runPicked(std::forward<F>(f),
                                       [&mi, args](std::size_t i) -> const Dynamic& { return mi.argument(args, i); });
}

template <class T, class M>
Dynamic methodInvoke(const MemberInfo& mi, Object& o, std::span<const Dynamic> args) {
    using Tr = MethodTraits<T, M>;
    T* self = &static_cast<T&>(o);
    const M m = mi.payload.slot<M>(0);
    auto f = [self, m](auto&&... a) -> decltype(auto) { return (self->*m)(std::forward<decltype(a)>(a)...); };
    return callMember<typename Tr::Result, typename Tr::Args>(mi, f, args);
}
template <class T, class L>
Dynamic callableInvoke(const MemberInfo& mi, Object& o, std::span<const Dynamic> args) {
    using Tr = CallableTraits<L>;
    T& self = static_cast<T&>(o);
    const L& l = mi.payload.get<L>();
    auto f = [&self, &l](auto&&... a) -> decltype(auto) { return l(self, std::forward<decltype(a)>(a)...); };
    return callMember<typename Tr::Result, typename DropFirst<typename Tr::Args>::type>(mi, f, args);
}

template <class V>
Dynamic staticFieldGet(const StaticInfo& s) {
    return Convert<std::remove_const_t<V>>::to(*s.payload.slot<V*>(0));
}
template <class V>
Dynamic staticFieldSet(const StaticInfo& s, const Dynamic& v) {
    return storeConverted(s, *s.payload.slot<V*>(0), v);
}
template <class G, class S>
struct StaticAccessors {
    G get;
    S set;
};
template <class A>
Dynamic staticGetterCall(const StaticInfo& s) {
    const A& a = s.payload.get<A>();
    return wrapResult<decltype(a.get())>(a.get());
}
template <class A>
Dynamic staticSetterCall(const StaticInfo& s, const Dynamic& v) {
    using Tr = CallableTraits<decltype(std::declval<A>().set)>;
    using V = std::decay_t<std::tuple_element_t<0, typename Tr::Args>>;
    using R = typename Tr::Result;
    V converted = convertField<V>(s.owner, s.name, v, s.loose, s.rule);
    const A& a = s.payload.get<A>();
    if constexpr (std::is_void_v<R>) {
        a.set(std::move(converted));
        return v;
    } else {
        return wrapResult<R>(a.set(std::move(converted)));
    }
}
struct NoSetter {};
Dynamic constantGet(const StaticInfo& s);

template <class T>
const ClassInfo* buildClass();

}  // namespace detail

// Each registration below only fills in an info with plain function pointers: describe() stays a
// list of cheap calls, and each accessor shape is compiled once per class.
template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    ClassBuilder& name(std::string fullName) {
        info_.setName(std::move(fullName));
        return *this;
    }
    template <class P>
    ClassBuilder& parent() {
        static_assert(std::is_base_of_v<P, T>, "parent must be a base class");
        info_.setParentType(typeid(P));
        return *this;
    }

    // Typed constructor; defaults cover the trailing parameters.
    template <class... A>
    ClassBuilder& constructor(std::vector<std::string> params = {}, std::vector<Dynamic> defaults = {}) {
        info_.setFactory(std::move(params), [defaults = std::move(defaults)](std::span<const Dynamic> args) -> ObjectPtr {
            return detail::construct<T, A...>(args, defaults, std::index_sequence_for<A...>{});
        });
        setEmptyFactory();
        return *this;
    }
    // A factory over the raw argument list.
    ClassBuilder& factory(std::vector<std::string> params, std::function<std::shared_ptr<T>(std::span<const Dynamic>)> f) {
        info_.setFactory(std::move(params), [f = std::move(f)](std::span<const Dynamic> args) -> ObjectPtr { return f(args); });
        setEmptyFactory();
        return *this;
    }

    // A plain data member: read and written directly (with the value checked against its type).
    template <class V>
    ClassBuilder& field(std::string_view fieldName, V T::*member) {
        MemberInfo& m = member_(fieldName, MemberInfo::Kind::Field, &Convert<V>::name);
        m.payload.putSlot(0, member);
        m.getFn = &detail::fieldGet<T, V>;
        m.setFn = &detail::fieldSet<T, V>;
        return *this;
    }
    // A read-only data member.
    template <class V>
    ClassBuilder& readOnlyField(std::string_view fieldName, V T::*member) {
        MemberInfo& m = member_(fieldName, MemberInfo::Kind::Property, &Convert<V>::name);
        m.payload.putSlot(0, member);
        m.getFn = &detail::fieldGet<T, V>;
        return *this;
    }

    // A property: reads run the getter (a const method or a data member), writes by name run
    // the setter. With a data member as the getter, a raw write stores into it directly.
    template <class G, class S>
    ClassBuilder& property(std::string_view propName, G getter, S setter) {
        using V = typename detail::SetterArg<S>::type;
        MemberInfo& m = readPart(propName, getter);
        m.typeNameFn = &Convert<V>::name;
        m.payload.putSlot(1, setter);
        m.setFn = &detail::setterCall<T, S>;
        if constexpr (std::is_member_object_pointer_v<G>) {
            using F = std::remove_cvref_t<decltype(std::declval<T&>().*getter)>;
            m.setRawFn = &detail::fieldSet<T, F>;
        }
        return *this;
    }
    // A read-only property: a write by name is refused.
    template <class G>
    ClassBuilder& property(std::string_view propName, G getter) {
        readPart(propName, getter);
        return *this;
    }

    // A method: a member function, or a callable taking (T&, args...). Defaults cover the
    // trailing parameters: a missing or null argument takes its default.
    template <class M>
    ClassBuilder& method(std::string_view methodName, M m, std::initializer_list<Dynamic> defaults = {}) {
        MemberInfo& info = member_(methodName, MemberInfo::Kind::Method, &functionTypeName);
        if (defaults.size()) info.defaults.assign(defaults.begin(), defaults.end());
        if constexpr (std::is_member_function_pointer_v<M>) {
            info.arity = std::tuple_size_v<typename detail::MethodTraits<T, M>::Args>;
            info.payload.putSlot(0, m);
            info.invokeFn = &detail::methodInvoke<T, M>;
            FunctionIdentity id;
            detail::methodKey(m, id);
            info.methodCode = id.code;
            info.methodExtra[0] = id.extra[0];
            info.methodExtra[1] = id.extra[1];
        } else {
            using Tr = detail::CallableTraits<M>;
            info.arity = std::tuple_size_v<typename detail::DropFirst<typename Tr::Args>::type>;
            info.payload.put(std::move(m));
            info.invokeFn = &detail::callableInvoke<T, M>;
        }
        return *this;
    }

    // A static variable, read and written by name.
    template <class V>
    ClassBuilder& staticField(std::string_view fieldName, V* variable) {
        StaticInfo& s = static_(fieldName, StaticInfo::Kind::Field, &Convert<std::remove_const_t<V>>::name);
        s.payload.putSlot(0, variable);
        s.getFn = &detail::staticFieldGet<V>;
        if constexpr (!std::is_const_v<V>) s.setFn = &detail::staticFieldSet<V>;
        return *this;
    }
    // A static property through getter (and optional setter) functions.
    template <class G>
    ClassBuilder& staticProperty(std::string_view propName, G getter) {
        using A = detail::StaticAccessors<G, detail::NoSetter>;
        StaticInfo& s = static_(propName, StaticInfo::Kind::Property, &Convert<std::decay_t<decltype(std::declval<G&>()())>>::name);
        s.payload.put(A{std::move(getter), {}});
        s.getFn = &detail::staticGetterCall<A>;
        return *this;
    }
    template <class G, class S>
    ClassBuilder& staticProperty(std::string_view propName, G getter, S setter) {
        using A = detail::StaticAccessors<G, S>;
        StaticInfo& s = static_(propName, StaticInfo::Kind::Property, &Convert<std::decay_t<decltype(std::declval<G&>()())>>::name);
        s.payload.put(A{std::move(getter), std::move(setter)});
        s.getFn = &detail::staticGetterCall<A>;
        s.setFn = &detail::staticSetterCall<A>;
        return *this;
    }
    // A static function: a function pointer (identity by address) or a callable.
    template <class F>
    ClassBuilder& staticFunction(std::string_view fnName, F f) {
        StaticInfo& s = static_(fnName, StaticInfo::Kind::Function, &functionTypeName);
        if constexpr (std::is_pointer_v<F> && std::is_function_v<std::remove_pointer_t<F>>)
            s.function = rt::staticFunction(f);
        else
            s.function = rt::func(std::move(f));
        return *this;
    }
    // A read-only static value.
    ClassBuilder& constant(std::string_view constName, Dynamic value) {
        StaticInfo& s = static_(constName, StaticInfo::Kind::Field, nullptr);
        s.payload.put(std::move(value));
        s.getFn = &detail::constantGet;
        return *this;
    }

    // Fields and properties declared after this take loosely typed writes: Int fields the
    // value's integer conversion (a text through parseInt, true as 1, else 0), Float fields its
    // number (a text through parseFloat), Bool fields its truth, String fields its text. Other
    // kinds keep the strict rule.
    ClassBuilder& looseWrites(bool on = true) {
        loose_ = on;
        return *this;
    }

    // The member or static declared just before takes null by name: its readers check for it.
    ClassBuilder& orNull() { return rule(WriteRule::OrNull); }
    // The Dynamic member or static declared just before takes only values of the kind it holds.
    ClassBuilder& keepsKind() { return rule(WriteRule::KeepsKind); }

    ClassInfo& info() { return info_; }

private:
    ClassBuilder& rule(WriteRule r) {
        if (lastRule_) *lastRule_ = r;
        return *this;
    }

    static std::string functionTypeName() { return "Function"; }

    void setEmptyFactory() {
        if constexpr (std::is_default_constructible_v<T>)
            info_.setEmptyFactory([] { return std::make_shared<T>(); });
    }
    MemberInfo& member_(std::string_view memberName, MemberInfo::Kind kind, std::string (*typeName)()) {
        MemberInfo& m = info_.newMember(memberName, kind);
        m.loose = loose_;
        lastRule_ = &m.rule;
        m.typeNameFn = typeName;
        return m;
    }
    StaticInfo& static_(std::string_view staticName, StaticInfo::Kind kind, std::string (*typeName)()) {
        StaticInfo& s = info_.newStatic(staticName, kind);
        s.loose = loose_;
        lastRule_ = &s.rule;
        s.typeNameFn = typeName;
        return s;
    }

    template <class G>
    MemberInfo& readPart(std::string_view propName, G getter) {
        if constexpr (std::is_member_object_pointer_v<G>) {
            using V = std::remove_cvref_t<decltype(std::declval<T&>().*getter)>;
            MemberInfo& m = member_(propName, MemberInfo::Kind::Property, &Convert<V>::name);
            V T::*member = getter;  // a base's member pointer, adjusted to T
            m.payload.putSlot(0, member);
            m.getFn = &detail::fieldGet<T, V>;
            return m;
        } else {
            using V = std::decay_t<decltype((std::declval<T&>().*getter)())>;
            MemberInfo& m = member_(propName, MemberInfo::Kind::Property, &Convert<V>::name);
            m.payload.putSlot(0, getter);
            m.getFn = &detail::getterCall<T, G>;
            return m;
        }
    }

    ClassInfo& info_;
    bool loose_ = false;
    WriteRule* lastRule_ = nullptr;
};

namespace detail {
template <class T>
const ClassInfo* buildClass() {
    auto info = std::make_unique<ClassInfo>(typeid(T), std::string());
    ClassBuilder<T> b(*info);
    T::describe(b);
    return registerClass(std::move(info));
}
}  // namespace detail

// Registers an enum whose constructors may take arguments (no C++ enum behind it).
class EnumRegistrar {
public:
    struct Ctor {
        const char* name;
        int arity = 0;
    };
    EnumRegistrar(std::string fullName, std::initializer_list<Ctor> ctors);
    const EnumInfo* info() const noexcept { return info_; }

private:
    const EnumInfo* info_;
};

const EnumInfo* registerCppEnum(std::type_index cppType, std::string fullName, std::initializer_list<const char*> names);

}  // namespace rt

#define RT_DETAIL_CAT2(a, b) a##b
#define RT_DETAIL_CAT(a, b) RT_DETAIL_CAT2(a, b)

// Inside the class body (leaves the access at private).
#define RT_CLASS(T)                                        \
public:                                                    \
    static void describe(::rt::ClassBuilder<T>& c);        \
    static const ::rt::ClassInfo* staticClassInfo();       \
    const ::rt::ClassInfo* classInfo() const override;     \
                                                           \
private:

// In the class's .cpp, at namespace scope.
#define RT_REGISTER_CLASS(T)                                                   \
    const ::rt::ClassInfo* T::staticClassInfo() {                              \
        static const ::rt::ClassInfo* const info = ::rt::detail::buildClass<T>(); \
        return info;                                                           \
    }                                                                          \
    const ::rt::ClassInfo* T::classInfo() const { return T::staticClassInfo(); } \
    static const ::rt::ClassInfo* const RT_DETAIL_CAT(rtRegisteredClass_, __COUNTER__) = T::staticClassInfo();

#define RT_REGISTER_ENUM(E, fullName, ...)                                                  \
    static const ::rt::EnumInfo* const RT_DETAIL_CAT(rtRegisteredEnum_, __COUNTER__) =         \
        ::rt::registerCppEnum(typeid(E), fullName, {__VA_ARGS__});
