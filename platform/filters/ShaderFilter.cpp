#include "platform/filters/ShaderFilter.h"
