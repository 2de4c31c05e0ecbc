#pragma once
// The destroyable contract: destroy() releases or resets what an object holds.

class IPxDestroyable {
public:
    virtual ~IPxDestroyable() = default;
    virtual void destroy() = 0;
};
