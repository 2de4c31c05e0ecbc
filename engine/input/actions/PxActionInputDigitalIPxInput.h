#pragma once
// Any object with the four button-state queries, watched in a trigger state.

#include "engine/input/IPxInput.h"
#include "engine/input/actions/PxActionInputDigital.h"

class PxActionInputDigitalIPxInput : public PxActionInputDigital {
    RT_CLASS(PxActionInputDigitalIPxInput)

public:
    PxActionInputDigitalIPxInput(std::shared_ptr<IPxInput> input, int32_t trigger);

    void destroy() override;
    bool check(PxAction* action) override;
    // The watched object as a value (null unless it is a reflected object).
    rt::Dynamic get_input() const;

    std::shared_ptr<IPxInput> input;
};
