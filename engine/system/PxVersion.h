#pragma once
// The engine's version record and its text ("<product> major.minor.patch", with "@" and the
// first seven characters of the build mark when there is one).

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <string>

class PxVersion : public rt::Object {
    RT_CLASS(PxVersion)

public:
    // The name that opens the version text.
    static constexpr const char* PRODUCT = "Kelvor Engine";
    // Optional build mark; empty in this program.
    inline static std::string sha;

    PxVersion(int32_t major = 0, int32_t minor = 0, int32_t patch = 0) : major(major), minor(minor), patch(patch) {}

    std::string toString() const override;

    int32_t major = 0;
    int32_t minor = 0;
    int32_t patch = 0;
};

using PxVersionPtr = std::shared_ptr<PxVersion>;
