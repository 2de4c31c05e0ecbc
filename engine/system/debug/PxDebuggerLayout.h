#pragma once
// The debugger layouts the front end's setLayout accepts.

enum class PxDebuggerLayout { STANDARD, MICRO, BIG, TOP, LEFT, RIGHT };
