#pragma once
// How a toolkit list orders its widgets: by position or by id.

enum class SortMethod { XY, ID };
