/*
 * Keeps the members, statics and constructors of one class by name and serves reads, writes and
 * creation through them. Instance lookups start at the class itself and climb parent_, so the
 * nearest declaration hides those above it, while statics are looked up in this class alone. A
 * parent is first recorded as a type only; resolveParent turns it into the pointer that the
 * lookups follow, so inherited members are not found before it has run. Entries live in deques and
 * the index maps hold positions in them.
 */
#include "runtime/Class.h"

#include "runtime/Error.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

namespace rt {

namespace {
// "engine.util.PxSave" gives "PxSave"; a name without a dot comes back whole.
std::string afterLastDot(const std::string& s) {
    const auto dot = s.rfind('.');
    return dot == std::string::npos ? s : s.substr(dot + 1);
}
// Where no parent is declared.
struct NoParent {};
}  // namespace

// simpleName_ is computed from the member name_, not from the moved-from parameter, which relies
// on name_ being declared before it.
ClassInfo::ClassInfo(std::type_index cppType, std::string fullName)
    : cppType_(cppType), name_(std::move(fullName)), simpleName_(afterLastDot(name_)), parentType_(typeid(NoParent)) {}

void ClassInfo::setName(std::string fullName) {
    name_ = std::move(fullName);
    simpleName_ = afterLastDot(name_);
}

void ClassInfo::setParentType(std::type_index parentType) {
    // Object as a parent counts as none, so the chain ends at the last class below it.
    parentType_ = parentType == std::type_index(typeid(Object)) ? std::type_index(typeid(NoParent)) : parentType;
    // The old link no longer fits the new type; resolveParent has to run again before inherited
    // members are found.
    parent_ = nullptr;
}

void ClassInfo::resolveParent() const {
    if (parentType_ == std::type_index(typeid(NoParent)))
        parent_ = nullptr;
    else
        parent_ = findClassByType(parentType_);
}

bool ClassInfo::hasDeclaredParent() const noexcept { return parentType_ != std::type_index(typeid(NoParent)); }

// Compares descriptor addresses up the chain. A class is itself, and null matches nothing.
bool ClassInfo::is(const ClassInfo* other) const noexcept {
    if (!other) return false;
    for (const ClassInfo* c = this; c; c = c->parent_)
        if (c == other) return true;
    return false;
}

MemberInfo& ClassInfo::addMember(MemberInfo m) {
    auto it = memberIndex_.find(m.name);
    if (it != memberIndex_.end()) {
        // The entry keeps its position, so the index and listing order stay right, and references
        // handed out earlier now see the new declaration.
        members_[it->second] = std::move(m);  // a redeclaration replaces
        return members_[it->second];
    }
    // Must come before the push: m.name is still intact, and the current size is the position the
    // entry will get (the third member gets 2).
    memberIndex_.emplace(m.name, members_.size());
    members_.push_back(std::move(m));
    return members_.back();
}

namespace {
// owner is set here because checkKeepsKind reads it for its error text.
template <class Info>
Info blankInfo(std::string_view name, typename Info::Kind kind, const ClassInfo* owner) {
    Info info;
    info.name = std::string(name);
    info.kind = kind;
    info.owner = owner;
    return info;
}
}  // namespace

// The entry has no accessors yet. getField calls getFn without testing it, so the builder must
// fill it in before the member is read.
MemberInfo& ClassInfo::newMember(std::string_view name, MemberInfo::Kind kind) {
    return addMember(blankInfo<MemberInfo>(name, kind, this));
}

StaticInfo& ClassInfo::newStatic(std::string_view name, StaticInfo::Kind kind) {
    return addStatic(blankInfo<StaticInfo>(name, kind, this));
}

StaticInfo& ClassInfo::addStatic(StaticInfo s) {
    auto it = staticIndex_.find(s.name);
    if (it != staticIndex_.end()) {
        statics_[it->second] = std::move(s);
        return statics_[it->second];
    }
    staticIndex_.emplace(s.name, statics_.size());
    statics_.push_back(std::move(s));
    return statics_.back();
}

// The parameter names are only stored; create does not compare its arguments with them but passes
// these straight to the factory.
void ClassInfo::setFactory(std::vector<std::string> params, std::function<ObjectPtr(std::span<const Dynamic>)> f) {
    ctorParams_ = std::move(params);
    factory_ = std::move(f);
}

void ClassInfo::setEmptyFactory(std::function<ObjectPtr()> f) { emptyFactory_ = std::move(f); }

const MemberInfo* ClassInfo::findMember(std::string_view name) const {
    for (const ClassInfo* c = this; c; c = c->parent_) {
        auto it = c->memberIndex_.find(name);
        if (it != c->memberIndex_.end()) return &c->members_[it->second];
    }
    return nullptr;
}

// With x, y declared here and x, z in the parent, the result is x, y, z.
std::vector<std::string> ClassInfo::instanceFields() const {
    std::vector<std::string> out;
    for (const ClassInfo* c = this; c; c = c->parent_)
        for (const MemberInfo& m : c->members_)
            // A name redeclared lower down is listed once, where it is first met.
            if (c == this || !findMemberBelow(c, m.name)) out.push_back(m.name);
    return out;
}

// Searches from this class up to, but not including, upTo.
bool ClassInfo::findMemberBelow(const ClassInfo* upTo, std::string_view name) const {
    for (const ClassInfo* c = this; c && c != upTo; c = c->parent_)
        if (c->memberIndex_.find(name) != c->memberIndex_.end()) return true;
    return false;
}

// Reading a method gives it as a Function bound to self, so the caller can keep it or call it
// later.
bool ClassInfo::getField(Object& self, std::string_view name, Dynamic& out) const {
    const MemberInfo* m = findMember(name);
    if (!m) return false;
    if (m->kind == MemberInfo::Kind::Method)
        out = m->bind(self);
    else
        out = m->get(self);
    return true;
}

namespace {
// A KeepsKind slot refuses a value of another kind than the one it holds (another class too).
template <class Info>
void checkKeepsKind(const Info& info, const Dynamic& held, const Dynamic& value) {
    // When the slot holds an object, an equal type() is not enough: the value must also pass isOf
    // for the class of the held object.
    if (info.rule != WriteRule::KeepsKind) return;
    const ClassInfo* heldClass = getClass(held);
    if (value.type() == held.type() && (!heldClass || isOf(value, heldClass))) return;
    throw conversionError("Invalid field type for " + info.owner->simpleName() + "." + info.name,
                          heldClass ? heldClass->simpleName() : std::string(held.typeName()), value);
}
}  // namespace

Dynamic ClassInfo::setField(Object& self, std::string_view name, const Dynamic& value, Access access) const {
    const MemberInfo* m = findMember(name);
    if (!m || m->kind == MemberInfo::Kind::Method) throw Error("Invalid field:" + std::string(name));
    // Runs before either way of writing, so Raw access does not get round the rule. It calls the
    // getter to learn what is held now.
    if (m->rule == WriteRule::KeepsKind) checkKeepsKind(*m, m->get(self), value);
    // Comes before the read-only test, so a property without a setter can still be written raw
    // when it has a backing field.
    if (access == Access::Raw && m->setRawFn) return m->setRaw(self, value);
    if (!m->setFn) throw Error("Cannot write read-only property " + simpleName_ + "." + std::string(name));
    return m->set(self, value);
}

const StaticInfo* ClassInfo::findStatic(std::string_view name) const {
    auto it = staticIndex_.find(name);
    return it == staticIndex_.end() ? nullptr : &statics_[it->second];
}

std::vector<std::string> ClassInfo::staticFields() const {
    std::vector<std::string> out;
    out.reserve(statics_.size());
    for (const StaticInfo& s : statics_) out.push_back(s.name);
    return out;
}

Dynamic ClassInfo::getStatic(std::string_view name) const {
    const StaticInfo* s = findStatic(name);
    if (!s) return Dynamic();
    if (s->kind == StaticInfo::Kind::Function) return Dynamic(s->function);
    return s->get();
}

void ClassInfo::setStatic(std::string_view name, const Dynamic& value) const {
    const StaticInfo* s = findStatic(name);
    if (!s) return;
    if (!s->setFn) throw Error("Cannot write read-only static " + simpleName_ + "." + std::string(name));
    // Tested after the read-only check, so a read-only static reports that first and its getter is
    // not run.
    if (s->rule == WriteRule::KeepsKind) checkKeepsKind(*s, s->get(), value);
    s->set(value);
}

ObjectPtr ClassInfo::create(std::span<const Dynamic> args) const {
    if (!factory_) throw Error("Class " + name_ + " has no constructor");
    return factory_(args);
}

ObjectPtr ClassInfo::createEmpty() const { return emptyFactory_ ? emptyFactory_() : nullptr; }

}  // namespace rt
