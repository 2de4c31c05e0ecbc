#pragma once
// The direction of a toolkit line.

enum class LineAxis { HORIZONTAL, VERTICAL };
