#pragma once
// An object that can return itself to its pool; _inPool marks it as free there.

#include "engine/util/IPxDestroyable.h"

class IPxPooled : public IPxDestroyable {
public:
    virtual void put() = 0;
    bool _inPool = false;
};
