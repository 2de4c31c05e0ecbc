/*
 * Steps a cursor through a shared member list. hasNext parks the cursor on the next slot that is
 * filled and accepted, and next hands that member out and moves on, so next also works without a
 * hasNext call.
 */
#include "engine/group/PxTypedGroupIterator.h"

PxTypedGroupIterator::PxTypedGroupIterator(Members groupMembers, Filter filter)
    : _groupMembers(std::move(groupMembers)), _filter(std::move(filter)) {
    _length = _groupMembers ? static_cast<int32_t>(_groupMembers->size()) : 0;
}

bool PxTypedGroupIterator::hasNext() {
    while (_cursor < _length) {
        const size_t i = static_cast<size_t>(_cursor);
        // The list is shared and may have shrunk since _length was taken, so the index is checked
        // against its present size too.
        const PxBasicPtr* member = _groupMembers && i < _groupMembers->size() ? &(*_groupMembers)[i] : nullptr;
        if (member && *member && (!_filter || _filter(*member))) break;
        ++_cursor;
    }
    return _cursor < _length;
}

PxBasicPtr PxTypedGroupIterator::next() {
    if (!hasNext()) return nullptr;
    return (*_groupMembers)[static_cast<size_t>(_cursor++)];
}

RT_REGISTER_CLASS(PxTypedGroupIterator)

void PxTypedGroupIterator::describe(rt::ClassBuilder<PxTypedGroupIterator>& c) {
    c.name("engine.group.PxTypedGroupIterator").parent<rt::Object>();
    c.field("_cursor", &PxTypedGroupIterator::_cursor);
    c.field("_length", &PxTypedGroupIterator::_length);
    c.method("hasNext", [](PxTypedGroupIterator& it) { return it.hasNext(); });
    c.method("next", [](PxTypedGroupIterator& it) { return it.next(); });
}
