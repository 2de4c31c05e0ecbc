// A scratch folder under /tmp for one test, removed with everything in it afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>

#include <string>

#include "platform/system/FileSystem.h"
#include "platform/system/Path.h"
#include "platform/system/Process.h"

namespace testsupport {

// Owns the folder from construction to destruction, so paths built from it are good only while it
// lives.
struct TempDir {
    std::string path;
    explicit TempDir(const std::string& prefix = "kelvor-test") {
        std::string tmpl = "/tmp/" + prefix + "-XXXXXX";
        // mkdtemp replaces the X characters in place, hence the writable buffer.
        path = ::mkdtemp(tmpl.data());
    }
    ~TempDir() {
        // Taking an error code keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    // A copy's destructor would remove the folder while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    void write(const std::string& rel, const std::string& text) const {
        platform::FileSystem::createDirectory(platform::Path::directory(*this / rel));
        platform::FileSystem::saveContent(*this / rel, text);
    }
};

}  // namespace testsupport
