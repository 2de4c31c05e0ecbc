/*
 * Registers the save outcomes by name, in the enum's declaration order.
 */
#include "engine/util/PxSaveStatus.h"

#include "runtime/Reflect.h"

RT_REGISTER_ENUM(PxSaveStatus, "engine.util.PxSaveStatus", "SUCCESS", "PENDING", "ERROR")
