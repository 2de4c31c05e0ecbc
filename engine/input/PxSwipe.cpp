/*
 * Records one press from start to end and answers its distance, angle and duration. The
 * constructor takes the end time from PxPointer::game.ticks, so a swipe has to be built at the
 * moment the press ends. The three results are worked out on each call, so a later change to the
 * shared points changes them too.
 */
#include "engine/input/PxSwipe.h"

#include "engine/input/PxPointer.h"
#include "engine/util/LabelValuePair.h"
#include "engine/util/PxStringUtil.h"

#include <cmath>

PxSwipe::PxSwipe(int32_t ID, PxPointPtr startPosition, PxPointPtr endPosition, int32_t startTimeInTicks)
    : ID(ID),
      startPosition(std::move(startPosition)),
      endPosition(std::move(endPosition)),
      _startTimeInTicks(startTimeInTicks),
      _endTimeInTicks(PxPointer::game.ticks) {}

double PxSwipe::get_distance() const {
    // A missing point gives 0, the same answer as a press that did not move.
    if (!startPosition || !endPosition) return 0;
    const double dx = startPosition->x - endPosition->x;
    const double dy = startPosition->y - endPosition->y;
    return std::sqrt(dx * dx + dy * dy);
}

double PxSwipe::get_angle() const {
    // The 0 for a missing point cannot be told from a swipe straight up.
    if (!startPosition || !endPosition) return 0;
    return startPosition->angleBetween(endPosition);
}

double PxSwipe::get_duration() const {
    // Widened before subtracting, so the difference cannot overflow int32_t. Ticks 250 to 1500
    // give 1.25.
    return (static_cast<double>(_endTimeInTicks) - static_cast<double>(_startTimeInTicks)) / 1000.0;
}

std::string PxSwipe::toString() const {
    return PxStringUtil::getDebugString({
        LabelValuePair::weak("ID", ID),
        LabelValuePair::weak("start", rt::Dynamic(startPosition)),
        LabelValuePair::weak("end", rt::Dynamic(endPosition)),
        LabelValuePair::weak("distance", get_distance()),
        LabelValuePair::weak("angle", get_angle()),
        LabelValuePair::weak("duration", get_duration()),
    });
}

RT_REGISTER_CLASS(PxSwipe)

void PxSwipe::describe(rt::ClassBuilder<PxSwipe>& c) {
    c.name("engine.input.PxSwipe").parent<rt::Object>();
    c.constructor<int32_t, PxPointPtr, PxPointPtr, int32_t>(
        {"ID", "startPosition", "endPosition", "startTimeInTicks"});
    c.field("ID", &PxSwipe::ID);
    c.field("startPosition", &PxSwipe::startPosition);
    c.field("endPosition", &PxSwipe::endPosition);
    c.field("_startTimeInTicks", &PxSwipe::_startTimeInTicks);
    c.field("_endTimeInTicks", &PxSwipe::_endTimeInTicks);
    c.property("distance", &PxSwipe::get_distance);
    c.property("angle", &PxSwipe::get_angle);
    c.property("duration", &PxSwipe::get_duration);
}
