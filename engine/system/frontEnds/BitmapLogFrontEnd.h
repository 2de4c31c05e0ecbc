#pragma once
// PxG.bitmapLog: the debugger's bitmap viewer. With no debugger in this program every
// operation is accepted and does nothing.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform { class BitmapData; }

class BitmapLogFrontEnd : public rt::Object {
    RT_CLASS(BitmapLogFrontEnd)

public:
    BitmapLogFrontEnd() = default;

    void add(const std::shared_ptr<platform::BitmapData>&, const std::string& = std::string()) {}
    void clear() {}
    void clearAt(int32_t = -1) {}
    void viewCache() {}
};

using BitmapLogFrontEndPtr = std::shared_ptr<BitmapLogFrontEnd>;
