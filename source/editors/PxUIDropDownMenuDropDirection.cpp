#include "source/editors/PxUIDropDownMenuDropDirection.h"

#include "runtime/Reflect.h"

RT_REGISTER_ENUM(PxUIDropDownMenuDropDirection, "PxUIDropDownMenuDropDirection", "Automatic", "Down", "Up")
