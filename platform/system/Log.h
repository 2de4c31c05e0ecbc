#pragma once
// Trace lines of the platform layer: "file:line: message" on standard output.

#include <string>

namespace platform {

void traceLine(const char* file, int line, const std::string& message);

}  // namespace platform

#define PLATFORM_TRACE(message) ::platform::traceLine(__FILE__, __LINE__, (message))
