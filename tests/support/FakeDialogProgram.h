// A stand-in for the desktop's file dialog: a small "zenity" script put first in PATH that writes
// the arguments it was given to a file and answers the path the test chose (no answer: the user
// cancelled). The real FileReference starts it exactly as it would start the real program.
// Held, it stays up until the test lets it answer, or until the process that started it is
// gone, so a test that never releases it leaves nothing running.
#pragma once

#include <stdlib.h>

#include <string>

#include "platform/system/FileSystem.h"
#include "platform/system/Path.h"
#include "tests/support/TempDir.h"

#include <sys/stat.h>

namespace testsupport {

class FakeDialogProgram {
public:
    FakeDialogProgram() {
        const char* old = std::getenv("PATH");
        hadPath_ = old != nullptr;
        if (old) oldPath_ = old;
        platform::FileSystem::saveContent(bin_ / "zenity",
                                          "#!/bin/sh\n"
                                          "printf '%s\\n' \"$@\" > '" + bin_ / "asked" + "'\n"
                                          "while [ -e '" + bin_ / "hold" + "' ] && kill -0 $PPID 2>/dev/null; do sleep 0.01; done\n"
                                          "exec cat '" + bin_ / "answer" + "' 2>/dev/null\n");
        ::chmod((bin_ / "zenity").c_str(), 0755);
        ::setenv("PATH", (bin_.path + (hadPath_ ? ":" + oldPath_ : std::string())).c_str(), 1);
    }
    ~FakeDialogProgram() {
        if (hadPath_)
            ::setenv("PATH", oldPath_.c_str(), 1);
        else
            ::unsetenv("PATH");
    }
    FakeDialogProgram(const FakeDialogProgram&) = delete;
    FakeDialogProgram& operator=(const FakeDialogProgram&) = delete;

    // The next dialogs answer this path.
    void answer(const std::string& path) const { platform::FileSystem::saveContent(bin_ / "answer", path + "\n"); }
    // The next dialogs stay up until release().
    void hold() const { platform::FileSystem::saveContent(bin_ / "hold", ""); }
    void release() const { platform::FileSystem::deleteFile(bin_ / "hold"); }
    // The next dialogs are cancelled.
    void cancel() const { platform::FileSystem::deleteFile(bin_ / "answer"); }
    // The arguments of the last dialog, one a line; "" before the first.
    std::string asked() const {
        return platform::FileSystem::exists(bin_ / "asked") ? platform::FileSystem::getContent(bin_ / "asked") : "";
    }

private:
    TempDir bin_{"kelvor-fake-dialog"};
    std::string oldPath_;
    bool hadPath_ = false;
};

}  // namespace testsupport
