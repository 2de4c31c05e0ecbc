#pragma once
// Where the game's drop-down list opens: below its header, above it, or whichever fits.

enum class PxUIDropDownMenuDropDirection { Automatic, Down, Up };
