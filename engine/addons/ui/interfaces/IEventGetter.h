#pragma once
// What widgets and layout containers report their events and requests to.

#include "runtime/Dynamic.h"
#include "runtime/Dynamic.h"

#include <string>

class IEventGetter {
public:
    virtual ~IEventGetter() = default;
    virtual void getEvent(const std::string& name, const rt::Dynamic& sender, const rt::Dynamic& data,
                          const rt::Array& params = nullptr) = 0;
    virtual rt::Dynamic getRequest(const std::string& name, const rt::Dynamic& sender, const rt::Dynamic& data,
                                   const rt::Array& params = nullptr) = 0;
};
