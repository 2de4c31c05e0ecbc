#pragma once
// Memory the allocator holds free, handed back to the system at the points where a program has
// just let go of a lot (the engine calls it after a screen change). The program that links the
// allocator sets how (platform/system/Allocator.h); without that it does nothing.

namespace platform::FreeMemory {

using Returner = void (*)();

void setReturner(Returner returner);
// Runs the returner, if one is set.
void giveBack();

}  // namespace platform::FreeMemory
