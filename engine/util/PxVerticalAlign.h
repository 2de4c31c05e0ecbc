#pragma once
// Vertical placement of a thing within its space (the game in the window, layouts).

enum class PxVerticalAlign { TOP, CENTER, BOTTOM };
