/*
 * Counts completions down to one final call. add files a callback in `unfired` and raises
 * `numRemaining`; calling it runs fire, which moves the id to `fired` and runs the final callback
 * at zero. Add everything awaited before the first ones can finish: if the count reaches zero
 * early, the final callback runs then and again after a later add.
 */
#include "source/screens/MultiCallback.h"

#include "runtime/Trace.h"

RT_REGISTER_CLASS(MultiCallback)

MultiCallback::MultiCallback(rt::Function finalCallback, std::optional<std::string> id)
    : callback(std::move(finalCallback)), logId(std::move(id)) {}

rt::Function MultiCallback::add(std::optional<std::string> name) {
    // The running number keeps equal names apart: adding "song" twice gives "0:song" and "1:song".
    const std::string id = std::to_string(length) + ":" + name.value_or("untitled");
    ++length;
    ++numRemaining;
    // The closure keeps its multi-callback alive, as a handed-out callback owns what it reports to.
    auto self = std::static_pointer_cast<MultiCallback>(shared_from_this());
    // The copy kept in `unfired` holds it weakly, so an uncalled callback makes no cycle.
    std::weak_ptr<MultiCallback> weak = self;
    unfired->set(id, rt::Dynamic(rt::func([weak, id] {
        if (auto s = weak.lock()) s->fire(id);
    })));
    return rt::func([self, id] { self->fire(id); });
}

void MultiCallback::fire(const std::string& id) {
    // A repeated call stops here, so each id lowers the count only once.
    if (!unfired->exists(id)) {
        log("already fired " + id);
        return;
    }
    // All bookkeeping is done before the final callback, which therefore sees the finished state.
    unfired->remove(id);
    fired.push_back(id);
    --numRemaining;
    log("fired " + id + ", " + std::to_string(numRemaining) + " remaining");
    if (numRemaining == 0) {
        log("all callbacks fired");
        if (callback) callback();
    }
}

void MultiCallback::log(const std::string& message) const {
    if (logId) RT_TRACE(*logId + ": " + message);
}

void MultiCallback::describe(rt::ClassBuilder<MultiCallback>& c) {
    c.name("MultiCallback").parent<rt::Object>();
    c.constructor<rt::Function, std::optional<std::string>>({"callback", "logId"}, {rt::Dynamic()});
    c.field("callback", &MultiCallback::callback);
    c.field("logId", &MultiCallback::logId);
    c.field("length", &MultiCallback::length);
    c.field("numRemaining", &MultiCallback::numRemaining);
    c.field("unfired", &MultiCallback::unfired);
    c.field("fired", &MultiCallback::fired);
    c.method("add", &MultiCallback::add);
    c.method("getFired", &MultiCallback::getFired);
    c.method("getUnfired", &MultiCallback::getUnfired);
    c.method("log", &MultiCallback::log);
}
