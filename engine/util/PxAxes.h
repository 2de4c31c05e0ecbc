#pragma once
// Which axes an operation (such as centring on the screen) applies to.

enum class PxAxes { X, Y, XY };
