/*
 * Switches the program-wide trace sink between the one saved at construction and a lambda that
 * feeds this object. A redirected line goes through processTraceData, which packs it into an array
 * for advanced. The saved sink can also be read and replaced by name as a script function, so
 * conversions between sinks and functions live here too.
 */
#include "engine/system/frontEnds/LogFrontEnd.h"

#include <cstdio>

namespace {

// The trace output in force, read without changing it.
rt::TraceSink currentTraceSink() {
    // setTraceSink hands back the sink it replaces, so reading means swapping in an empty one and
    // restoring the old one at once. The two calls must stay paired, or tracing would remain
    // without a sink.
    rt::TraceSink current = rt::setTraceSink({});
    rt::setTraceSink(current);
    return current;
}

}  // namespace

LogFrontEnd::LogFrontEnd() : _standardTraceFunction(currentTraceSink()) {}

LogFrontEnd::~LogFrontEnd() {
    if (redirectTraces) rt::setTraceSink(_standardTraceFunction);
}

bool LogFrontEnd::set_redirectTraces(bool value) {
    if (value) {
        // Held weakly when shared, so a late trace never reaches a dead front end.
        std::weak_ptr<rt::Object> weak = weak_from_this();
        // An expired weak pointer means a dead front end only if a shared_ptr owned it to begin
        // with. The shared flag records that; otherwise the lambda relies on the raw pointer,
        // which the destructor's restore retires.
        LogFrontEnd* self = this;
        const bool shared = !weak.expired();
        rt::setTraceSink([weak, self, shared](const std::string& line) {
            // Holding keep until the lambda ends stops the object from being destroyed while it
            // handles the line.
            std::shared_ptr<rt::Object> keep = weak.lock();
            if (shared && !keep) return;
            self->processTraceData(rt::Dynamic(line));
        });
    } else {
        rt::setTraceSink(_standardTraceFunction);
    }
    redirectTraces = value;
    return value;
}

// A value "a" with customParams [1, 2] gives the list ["a", 1, 2]; without position information
// the list is just ["a"].
void LogFrontEnd::processTraceData(const rt::Dynamic& value, const rt::Dynamic& infos) {
    rt::Array list = rt::makeArray({value});
    if (infos.isRecord() || infos.isObject()) {
        const rt::Dynamic extra = infos.field("customParams");
        if (extra.isArray())
            for (const rt::Dynamic& d : *extra.asArray()) list->push_back(d);
    }
    advanced(rt::Dynamic(list), LogStyle::NORMAL, false);
}

rt::Function LogFrontEnd::standardTraceValue() const {
    // The sink is copied, so a function handed out earlier keeps its target when
    // _standardTraceFunction changes later.
    rt::TraceSink sink = _standardTraceFunction;
    return rt::func([sink](rt::Dynamic value, rt::Dynamic) {
        const std::string line = value.toString();
        if (sink) {
            sink(line);
            return;
        }
        // Without a saved sink the line goes to stdout; writing by length keeps embedded zero
        // bytes.
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    });
}

// Changes only the saved sink. The output in force switches to it when set_redirectTraces(false)
// runs or a redirecting front end dies.
void LogFrontEnd::setStandardTraceValue(const rt::Function& f) {
    if (!f) {
        _standardTraceFunction = nullptr;
        return;
    }
    _standardTraceFunction = [f](const std::string& line) { f(rt::Dynamic(line), rt::Dynamic()); };
}

RT_REGISTER_CLASS(LogFrontEnd)

void LogFrontEnd::describe(rt::ClassBuilder<LogFrontEnd>& c) {
    c.name("engine.system.frontEnds.LogFrontEnd").parent<rt::Object>();
    // Creation through make_shared gives the object an owner, so set_redirectTraces can hold it
    // weakly.
    c.factory({}, [](std::span<const rt::Dynamic>) { return std::make_shared<LogFrontEnd>(); });
    c.property("redirectTraces", &LogFrontEnd::get_redirectTraces, &LogFrontEnd::set_redirectTraces);
    c.property("_standardTraceFunction", &LogFrontEnd::standardTraceValue, &LogFrontEnd::setStandardTraceValue);
    c.method("add", &LogFrontEnd::add);
    c.method("warn", &LogFrontEnd::warn);
    c.method("error", &LogFrontEnd::error);
    c.method("notice", &LogFrontEnd::notice);
    c.method("advanced", [](LogFrontEnd& self, rt::Dynamic data, LogStylePtr style, bool fireOnce) {
        self.advanced(data, style, fireOnce);
    });
    c.method("clear", &LogFrontEnd::clear);
    c.method("set_redirectTraces", &LogFrontEnd::set_redirectTraces);
    c.method("processTraceData", &LogFrontEnd::processTraceData);
}
