/*
 * Backs script calls to the release helpers, working on dynamic values where the templates work on
 * typed pointers. Each registered function checks its argument's type first, then either casts to
 * an interface or calls the method by name. The results are null so a script can assign them back
 * to the field, except when disposeIfNotEqual keeps its bitmap.
 */
#include "engine/util/PxDestroyUtil.h"

#include "engine/util/IPxDestroyable.h"
#include "engine/util/IPxPooled.h"

// By name the helpers take any value: objects that are not destroyable (or not pooled) are left
// alone, and the display-kit helpers reach their targets' methods by name.

namespace {

template <class I>
I* as(const rt::Dynamic& v) {
    // The result is borrowed: it stays valid only while something holds the object.
    return v.isObject() ? dynamic_cast<I*>(v.asObject().get()) : nullptr;
}

template <class I, class F>
void eachElement(const rt::Dynamic& array, F f) {
    if (!array.isArray() || !array.asArray()) return;
    rt::ArrayData& items = *array.asArray();
    // The size is read again on each pass, so elements that f appends are visited too. The local
    // copy of the element keeps it independent of its slot, which f may move or overwrite.
    for (size_t i = 0; i < items.size(); ++i) {
        rt::Dynamic element = items[i];
        if (I* obj = as<I>(element)) f(*obj);
    }
    items.clear();
}

}  // namespace

RT_REGISTER_CLASS(PxDestroyUtil)

void PxDestroyUtil::describe(rt::ClassBuilder<PxDestroyUtil>& c) {
    using D = rt::Dynamic;
    c.name("engine.util.PxDestroyUtil").parent<rt::Object>();
    c.staticFunction("destroy", [](D v) {
        if (auto* d = as<IPxDestroyable>(v)) d->destroy();
        return D();
    });
    c.staticFunction("destroyArray", [](D array) {
        eachElement<IPxDestroyable>(array, [](IPxDestroyable& d) { d.destroy(); });
        return D();
    });
    c.staticFunction("put", [](D v) {
        if (auto* p = as<IPxPooled>(v)) p->put();
        return D();
    });
    c.staticFunction("putArray", [](D array) {
        eachElement<IPxPooled>(array, [](IPxPooled& p) { p.put(); });
        return D();
    });
    c.staticFunction("dispose", [](D bitmap) {
        if (bitmap.isObject()) rt::callMethod(bitmap, "dispose");
        return D();
    });
    c.staticFunction("disposeIfNotEqual", [](D bitmap, double width, double height) {
        if (!bitmap.isObject()) return D();
        // The comparison is exact: a 64 x 32 bitmap asked for as 64 x 32.5 is disposed.
        if (bitmap.field("width").toNumber() == width && bitmap.field("height").toNumber() == height)
            return bitmap;
        rt::callMethod(bitmap, "dispose");
        return D();
    });
    c.staticFunction("removeChild", [](D parent, D child) {
        if (parent.isObject() && child.isObject()) {
            const D args[] = {child};
            if (rt::callMethod(parent, "contains", args).isTruthy())
                rt::callMethod(parent, "removeChild", args);
        }
        return D();
    });
}
