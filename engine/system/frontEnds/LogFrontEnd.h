#pragma once
// PxG.log: the debugger log's entry points. With no debugger window in this program the
// entries go nowhere; the one working part is routing the program's trace output into the log
// (where it is dropped) and back.

#include "engine/system/debug/log/LogStyle.h"
#include "runtime/Dynamic.h"
#include "runtime/Function.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

#include <memory>

class LogFrontEnd : public rt::Object {
    RT_CLASS(LogFrontEnd)

public:
    // Remembers the trace output in force now, to restore it when redirection ends.
    LogFrontEnd();
    // A front end that dies while redirecting gives the trace output back.
    ~LogFrontEnd() override;
    LogFrontEnd(const LogFrontEnd&) = delete;
    LogFrontEnd& operator=(const LogFrontEnd&) = delete;

    void add(const rt::Dynamic&) {}
    void warn(const rt::Dynamic&) {}
    void error(const rt::Dynamic&) {}
    void notice(const rt::Dynamic&) {}
    void advanced(const rt::Dynamic&, const LogStylePtr& = nullptr, bool = false) {}
    void clear() {}

    bool set_redirectTraces(bool value);
    bool get_redirectTraces() const { return redirectTraces; }
    // The value followed by the position information's customParams, handed to advanced.
    void processTraceData(const rt::Dynamic& value, const rt::Dynamic& infos = {});

    bool redirectTraces = false;
    rt::TraceSink _standardTraceFunction;

private:
    rt::Function standardTraceValue() const;
    void setStandardTraceValue(const rt::Function& f);
};

using LogFrontEndPtr = std::shared_ptr<LogFrontEnd>;
