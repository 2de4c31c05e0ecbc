#pragma once
// One of the two screen axes.

enum class XY { X, Y };
