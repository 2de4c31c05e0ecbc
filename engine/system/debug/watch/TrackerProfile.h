#pragma once
// What a tracker shows for a class of objects: the class, the names of the variables and the
// extensions; it describes itself as text.

#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <string>

class TrackerProfile : public rt::Object {
    RT_CLASS(TrackerProfile)

public:
    explicit TrackerProfile(rt::Dynamic objectClass = {}, rt::Dynamic variables = {}, rt::Dynamic extensions = {})
        : objectClass(std::move(objectClass)), variables(std::move(variables)), extensions(std::move(extensions)) {}

    // "(variables: [x,y] | extensions: null)".
    std::string toString() const override;

    rt::Dynamic objectClass;
    rt::Dynamic variables;
    rt::Dynamic extensions;
};
