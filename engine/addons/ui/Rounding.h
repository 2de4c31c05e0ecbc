#pragma once
// How the layout reader rounds a computed position or size.

enum class Rounding { Floor, Ceil, Round, None };

// Floor, ceiling, halves upward, or the value unchanged.
double applyRounding(Rounding rounding, double value);
