/*
 * Passes platform trace lines on to the runtime's own trace function.
 */
#include "platform/system/Log.h"

#include "runtime/Trace.h"

namespace platform {

void traceLine(const char* file, int line, const std::string& message) { rt::trace(file, line, message); }

}  // namespace platform
