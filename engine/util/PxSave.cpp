/*
 * Ties a slot to a named shared object and writes it on request. bind() must succeed before
 * flush(), close() or erase() can act; a flush or close of a bound slot ends in onDone(), which
 * reports to the callback and, for a close, unbinds the slot. destroy() is the common way back to
 * the unbound state, and bind() uses it both on entry and on failure.
 */
#include "engine/util/PxSave.h"

#include "platform/net/SharedObject.h"

RT_REGISTER_CLASS(PxSave)

void PxSave::describe(rt::ClassBuilder<PxSave>& c) {
    c.name("engine.util.PxSave").parent<rt::Object>();
    c.constructor<>();
    c.field("data", &PxSave::data).keepsKind();
    c.field("name", &PxSave::name);
    c.field("path", &PxSave::path);
    c.field("_sharedObject", &PxSave::_sharedObject);
    c.field("_onComplete", &PxSave::_onComplete);
    c.field("_closeRequested", &PxSave::_closeRequested);
    c.method("bind", &PxSave::bind);
    c.method("flush", &PxSave::flush);
    c.method("close", &PxSave::close);
    c.method("erase", &PxSave::erase);
    c.method("destroy", &PxSave::destroy);
    c.method("checkBinding", &PxSave::checkBinding);
    c.method("onDone", &PxSave::onDone);
}

bool PxSave::bind(std::optional<std::string> newName, std::optional<std::string> newPath) {
    // The parameters are held by value, so this cannot clear a name or path passed in from the
    // slot's own fields.
    destroy();
    name = std::move(newName);
    path = std::move(newPath);
    try {
        // A refused name or path (one that would leave the storage folder included) unbinds.
        if (!name) throw platform::SharedObjectError("Invalid shared object name: null");
        _sharedObject = platform::SharedObject::getLocal(*name, path);
    } catch (const platform::SharedObjectError&) {
        destroy();
        return false;
    }
    data = rt::Dynamic(_sharedObject->data());
    return true;
}

bool PxSave::flush(int32_t, rt::Function onComplete) {
    if (!checkBinding()) return false;
    // Stored before the write, because onDone() takes the callback from the field.
    _onComplete = std::move(onComplete);
    int result = platform::SharedObject::PENDING;
    try {
        result = _sharedObject->flush();
    } catch (const platform::SharedObjectError&) {
        return onDone(PxSaveStatus::ERROR);
    }
    return onDone(result == platform::SharedObject::FLUSHED ? PxSaveStatus::SUCCESS : PxSaveStatus::PENDING);
}

bool PxSave::close(int32_t minFileSize, rt::Function onComplete) {
    _closeRequested = true;
    return flush(minFileSize, std::move(onComplete));
}

bool PxSave::erase() {
    if (!checkBinding()) return false;
    _sharedObject->clear();
    // Fetched again so that the field follows the store after clearing; the slot stays bound.
    data = rt::Dynamic(_sharedObject->data());
    return true;
}

void PxSave::destroy() {
    data = rt::Dynamic();
    name.reset();
    path.reset();
    _sharedObject.reset();
    _onComplete = rt::Function();
    _closeRequested = false;
}

bool PxSave::onDone(PxSaveStatus result) {
    // PENDING and ERROR both report false.
    const bool success = result == PxSaveStatus::SUCCESS;
    if (_onComplete) {
        rt::Function callback = _onComplete;  // the callback may rebind or destroy this slot
        callback(success);
    }
    // Read after the callback: if that rebinds the slot, bind() has reset the flag and the new
    // binding survives.
    if (_closeRequested) destroy();
    return success;
}
