#pragma once
// What every pool offers regardless of its element type.

#include <cstdint>

class IPxPool {
public:
    virtual ~IPxPool() = default;
    virtual void preAllocate(int32_t numObjects) = 0;
    virtual void clear() = 0;
};
