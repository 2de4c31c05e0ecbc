#pragma once
// Who made a controller. Nothing in the engine sets it; scripts can still name its values.

enum class Manufacturer { GooglePepper, AdobeWindows, Unknown };
