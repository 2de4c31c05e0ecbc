/*
 * Implements the loosely typed array helpers and registers them by name. Most handle a missing
 * array themselves and leave the work to the std::vector templates in the header. Arrays are
 * shared handles, so edits reach every holder of the same array.
 */
#include "engine/util/PxArrayUtil.h"

RT_REGISTER_CLASS(PxArrayUtil)

void PxArrayUtil::describe(rt::ClassBuilder<PxArrayUtil>& c) {
    c.name("engine.util.PxArrayUtil").parent<rt::Object>();
    // One lambda serves several registered names, since the element type makes no difference to
    // dynamic values.
    auto setLen = [](rt::Array a, int32_t n) { return setLength(a, n); };
    c.staticFunction("setLength_Int", setLen);
    c.staticFunction("setLength_engine_group_PxTypedGroup_T", setLen);
    c.staticFunction("setLength_cacheValue_T", setLen);
    c.staticFunction("swapAndPop_fastSplice_T", [](rt::Array a, int32_t i) { return swapAndPop(a, i); });
    auto splice = [](rt::Array a, rt::Dynamic e) { return fastSplice(a, e); };
    c.staticFunction("fastSplice_engine_tweens_PxTween", splice);
    c.staticFunction("fastSplice_engine_util_PxTimer", splice);
    c.staticFunction("flatten2DArray_Int", [](rt::Array a) { return flatten2DArray(a); });
    c.staticFunction("clearArray", [](rt::Array a, bool recursive) { return clearArray(a, recursive); });
    c.staticFunction("equals", [](rt::Array a, rt::Array b) { return equals(a, b); });
    c.staticFunction("last", [](rt::Array a) { return last(a); });
    c.staticFunction("safePush", [](rt::Array a, rt::Dynamic e) { return safePush(a, e); });
    c.staticFunction("contains", [](rt::Array a, rt::Dynamic e) { return contains(a, e); });
}

// Rows are joined in order and empty ones add nothing: {{1,2},{},{3}} gives {1,2,3}.
std::vector<int32_t> PxArrayUtil::flatten2DArray(const std::vector<std::vector<int32_t>>& data) {
    std::vector<int32_t> out;
    for (const auto& row : data) out.insert(out.end(), row.begin(), row.end());
    return out;
}

const rt::Array& PxArrayUtil::setLength(const rt::Array& array, int32_t newLength) {
    if (array) setLength(*array, newLength);
    return array;
}

const rt::Array& PxArrayUtil::swapAndPop(const rt::Array& array, int32_t index) {
    // The sign is tested before the cast, which would turn -1 into a huge index. Removing index 0
    // from [a,b,c] leaves [c,b].
    if (array && index >= 0) swapAndPop(*array, static_cast<std::size_t>(index));
    return array;
}

const rt::Array& PxArrayUtil::fastSplice(const rt::Array& array, const rt::Dynamic& element) {
    if (array) fastSplice(*array, element);
    return array;
}

// Each element is popped before its own contents are cleared, so the recursion ends even for an
// array that contains itself. The local value keeps a nested array alive meanwhile.
rt::Array PxArrayUtil::clearArray(const rt::Array& array, bool recursive) {
    if (!array) return nullptr;
    while (!array->empty()) {
        rt::Dynamic removed = std::move(array->back());
        array->pop_back();
        if (recursive && removed.isArray()) clearArray(removed.asArray(), true);
    }
    return array;
}

bool PxArrayUtil::equals(const rt::Array& array1, const rt::Array& array2) {
    // Raw pointers let the template handle missing arrays.
    return equals(array1.get(), array2.get());
}

// Flattens one level and skips rows that are not arrays: [[1,[2]],5] gives [1,[2]].
rt::Array PxArrayUtil::flatten2DArray(const rt::Array& data) {
    auto out = rt::makeArray();
    if (!data) return out;
    for (const rt::Dynamic& row : *data)
        if (row.isArray() && row.asArray()) out->insert(out->end(), row.asArray()->begin(), row.asArray()->end());
    return out;
}

// An empty or missing array gives a null value, which looks the same as a stored null.
rt::Dynamic PxArrayUtil::last(const rt::Array& array) {
    if (!array || array->empty()) return rt::Dynamic();
    return array->back();
}

// The handle is passed by value, so a caller that passed null must keep the result to reach the
// new array.
rt::Array PxArrayUtil::safePush(rt::Array array, const rt::Dynamic& element) {
    if (!array) array = rt::makeArray();
    array->push_back(element);
    return array;
}

bool PxArrayUtil::contains(const rt::Array& array, const rt::Dynamic& element) {
    return array && contains(*array, element);
}
