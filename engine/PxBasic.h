#pragma once
// The base of everything the engine updates and draws: an identity number, the four life flags
// and the cameras the object draws to. Containers test the flags; PxBasic itself draws nothing.

#include "engine/util/IPxDestroyable.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PxCamera;
class PxBasic;
using PxCameraPtr = std::shared_ptr<PxCamera>;
// A camera list is shared by reference: an object without cameras of its own hands out the
// default list itself, so a change to it reaches every such object.
using PxCameraList = std::shared_ptr<std::vector<PxCameraPtr>>;
using PxBasicPtr = std::shared_ptr<PxBasic>;

class PxBasic : public rt::Object, public IPxDestroyable {
    RT_CLASS(PxBasic)

public:
    // Kinds read by the overlap code to tell groups from single objects.
    static constexpr int32_t TYPE_BASIC = 0;
    static constexpr int32_t TYPE_OBJECT = 1;
    static constexpr int32_t TYPE_GROUP = 2;
    static constexpr int32_t TYPE_TILEMAP = 3;
    static constexpr int32_t TYPE_SPRITEGROUP = 4;

    // Only ever grows; nothing restarts the numbering.
    static int32_t idEnumerator;
    // Where the default camera list lives until the camera class owns it; the camera front end
    // replaces the list, groups swap their own in while they draw.
    static PxCameraList& defaultCameras();

    PxBasic();
    ~PxBasic() override = default;

    void destroy() override;
    virtual void kill();
    virtual void revive();
    virtual void update(double elapsed);
    virtual void draw();
    virtual bool set_visible(bool value);
    virtual bool set_active(bool value);
    virtual bool set_exists(bool value);
    virtual bool set_alive(bool value);
    virtual PxCameraPtr set_camera(PxCameraPtr value);
    virtual PxCameraList set_cameras(PxCameraList value);

    // Containers call this on members a few places ahead of the one they update or draw, so the
    // memory those will touch is on its way while the current one runs: stage 0 asks for the
    // object's own lines, stage 1 for the blocks it points to, stages 2 and 3 for what those
    // point to in turn. Only a hint: it changes nothing, and a member may ignore it.
    virtual void prefetchFor(bool drawing, int stage) const;
    // A block's first line and the one its end falls on (small blocks straddle two at most).
    template <class T>
    static void prefetchBlock(const T* p) {
        if (!p) return;
        __builtin_prefetch(p);
        __builtin_prefetch(reinterpret_cast<const char*>(p) + sizeof(T) - 1);
    }
    template <class T>
    static void prefetchBlock(const std::shared_ptr<T>& p) {
        prefetchBlock(p.get());
    }
    // The lines of an object from its second up to byte `end` (the first came with the call).
    template <size_t End>
    static void prefetchLines(const void* object) {
        prefetchRange<64, End>(object);
    }
    // The lines that hold bytes First to End of an object. Constant bounds: a row of hints.
    template <size_t First, size_t End>
    static void prefetchRange(const void* object) {
        const char* p = static_cast<const char*>(object);
#pragma GCC unroll 32
        for (size_t at = First; at < End; at += 64) __builtin_prefetch(p + at);
        if constexpr ((End - First) % 64 != 0) __builtin_prefetch(p + End - 1);
    }
    // The staged hints for the members after index i of a list of count members.
    template <class List>
    static void prefetchAhead(const List& list, size_t i, size_t count, bool drawing) {
        if (i + 12 < count) __builtin_prefetch(list[i + 12].get());
        if (i + 8 < count)
            if (const PxBasic* b = list[i + 8].get()) b->prefetchFor(drawing, 0);
        if (i + 5 < count)
            if (const PxBasic* b = list[i + 5].get()) b->prefetchFor(drawing, 1);
        if (i + 3 < count)
            if (const PxBasic* b = list[i + 3].get()) b->prefetchFor(drawing, 2);
        if (!drawing && i + 1 < count)
            if (const PxBasic* b = list[i + 1].get()) b->prefetchFor(drawing, 3);
    }

    PxCameraPtr get_camera() const;
    PxCameraList get_cameras() const;
    std::string toString() const override;

    int32_t ID = 0;
    bool active = true;
    bool visible = true;
    bool alive = true;
    bool exists = true;
    int32_t engineType = TYPE_BASIC;
    PxCameraList _cameras;
};
