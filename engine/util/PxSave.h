#pragma once
// A named, persistent data object: bind it to a name (and path), change `data` freely, then
// flush() or close() to write it. Slots bound to the same pair share one stored object.

#include "engine/util/IPxDestroyable.h"
#include "engine/util/PxSaveStatus.h"
#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform { class SharedObject; }

class PxSave : public rt::Object, public IPxDestroyable {
    RT_CLASS(PxSave)

public:
    PxSave() = default;

    // False (and every field cleared) when the store refuses the name or path.
    bool bind(std::optional<std::string> name, std::optional<std::string> path = std::nullopt);
    // The minimum size is accepted and ignored. True when the write succeeded.
    bool flush(int32_t minFileSize = 0, rt::Function onComplete = {});
    // As flush, then the slot is cleared once the write completes.
    bool close(int32_t minFileSize = 0, rt::Function onComplete = {});
    // Deletes the file and empties the data; false when unbound.
    bool erase();
    void destroy() override;
    bool checkBinding() const { return _sharedObject != nullptr; }
    // The common completion step of flush and close.
    bool onDone(PxSaveStatus result);

    rt::Dynamic data;
    std::optional<std::string> name;
    std::optional<std::string> path;
    std::shared_ptr<platform::SharedObject> _sharedObject;
    rt::Function _onComplete;
    bool _closeRequested = false;
};
