#pragma once
// Walks a group's member list in order, skipping empty slots and members a filter rejects. The
// end is fixed when the iterator is made: members appended later are not visited, and slots
// past a shrunken list's end read as empty.

#include "engine/PxBasic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class PxTypedGroupIterator : public rt::Object {
    RT_CLASS(PxTypedGroupIterator)

public:
    using Members = std::shared_ptr<std::vector<PxBasicPtr>>;
    using Filter = std::function<bool(const PxBasicPtr&)>;

    explicit PxTypedGroupIterator(Members groupMembers, Filter filter = {});

    // Moves past rejected slots without consuming the member found.
    bool hasNext();
    // The next accepted member, or none at the end.
    PxBasicPtr next();

    Members _groupMembers;
    Filter _filter;
    int32_t _cursor = 0;
    int32_t _length = 0;
};

using PxGroupIterator = PxTypedGroupIterator;
