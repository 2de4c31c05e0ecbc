#pragma once
// How many times a line came to the log, whether written or counted as a repeat: the log writes
// a repeated line once and then "... [repeated N more times]" (runtime/Trace.h).

#include "runtime/Trace.h"

#include <string>
#include <vector>

namespace testsupport {

// The lines (as a sink collected them) holding the piece, each counting once and a count of
// repeats N more; the counts still open are written to the sink first.
inline int timesTraced(const std::vector<std::string>& lines, const std::string& piece) {
    rt::flushTraceRepeats(true);
    int n = 0;
    for (const std::string& line : lines) {
        if (line.find(piece) == std::string::npos) continue;
        const auto at = line.rfind(" [repeated ");
        n += at == std::string::npos || !line.ends_with(" more times]") && !line.ends_with(" more time]")
                 ? 1
                 : std::stoi(line.substr(at + 11));
    }
    return n;
}

}  // namespace testsupport
