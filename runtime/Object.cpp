/*
 * Fallbacks for classes without a descriptor: classInfo() gives null, and toString() then answers
 * "Object".
 */
#include "runtime/Object.h"

#include "runtime/Class.h"

namespace rt {

const ClassInfo* Object::classInfo() const { return nullptr; }

std::string Object::toString() const {
    const ClassInfo* c = classInfo();
    return c ? c->name() : std::string("Object");
}

}  // namespace rt
