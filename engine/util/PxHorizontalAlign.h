#pragma once
// Horizontal placement of a thing within its space (the game in the window, layouts).

enum class PxHorizontalAlign { LEFT, CENTER, RIGHT };
