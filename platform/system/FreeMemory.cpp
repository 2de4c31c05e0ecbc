/*
 * Holds one plain function pointer, null until set, and calls it on request.
 */
#include "platform/system/FreeMemory.h"

namespace platform::FreeMemory {

namespace {
Returner returner_ = nullptr;
}

void setReturner(Returner returner) { returner_ = returner; }

void giveBack() {
    if (returner_) returner_();
}

}  // namespace platform::FreeMemory
