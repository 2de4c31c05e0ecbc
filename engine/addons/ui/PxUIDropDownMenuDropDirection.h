#pragma once
// Which way the toolkit's drop-down list opens. In a namespace: the game's editors have their own
// drop-down with a direction of the same name.

namespace pxui {

enum class PxUIDropDownMenuDropDirection { Automatic, Down, Up };

}  // namespace pxui
