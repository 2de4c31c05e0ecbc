#pragma once
// A state opened on top of another (its parent) instead of replacing it: pause menus, game-over
// screens, option pages, screen transitions. It paints a background colour over the whole view
// before its members (transparent by default, so the parent shows through) and asks its parent
// to close it with close(). Opening, closing, updating and drawing the chain are the parent's.

#include "engine/PxState.h"

#include <cstdint>
#include <functional>
#include <memory>

class PxSubState : public PxState {
    RT_CLASS(PxSubState)

public:
    explicit PxSubState(uint32_t bgColor = 0);
    ~PxSubState() override;

    void destroy() override;
    void draw() override;
    uint32_t get_bgColor() const override { return _bgColor; }
    uint32_t set_bgColor(uint32_t value) override;
    // Asks the parent to close this substate, when it is the parent's current one.
    void close();

    std::function<void()> openCallback;
    std::function<void()> closeCallback;
    // The state that opened this one; set by the parent.
    std::weak_ptr<PxState> _parentState;
    uint32_t _bgColor = 0;
    bool _created = false;

    // By-name faces of the fields.
    PxStatePtr get_parentState() const { return _parentState.lock(); }
    PxStatePtr set_parentState(PxStatePtr parent);
    rt::Function get_openCallback() const;
    rt::Function set_openCallback(rt::Function f);
    rt::Function get_closeCallback() const;
    rt::Function set_closeCallback(rt::Function f);

private:
    void drawBackground();
};
