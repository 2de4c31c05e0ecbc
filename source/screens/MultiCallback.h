#pragma once
// Joins several one-shot completions into one: add() hands out a callback per awaited thing, and
// the final callback runs when every handed-out callback has been called once. With a log id it
// traces each step.

#include "runtime/Containers.h"
#include "runtime/Function.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MultiCallback : public rt::Object {
    RT_CLASS(MultiCallback)

public:
    explicit MultiCallback(rt::Function callback, std::optional<std::string> logId = std::nullopt);

    rt::Function add(std::optional<std::string> name = std::string("untitled"));
    std::vector<std::string> getFired() const { return fired; }
    std::vector<std::string> getUnfired() const { return unfired->keys(); }
    void log(const std::string& message) const;

    rt::Function callback;
    std::optional<std::string> logId;
    int32_t length = 0;
    int32_t numRemaining = 0;
    // Id -> its one-shot callback, while not yet called.
    std::shared_ptr<rt::StringMap> unfired = std::make_shared<rt::StringMap>();
    std::vector<std::string> fired;

private:
    void fire(const std::string& id);
};
