/*
 * Works out per-user folders from environment variables with fixed fallbacks, and hands web
 * addresses to the desktop's opener. The company and file names live in one mutex-guarded object
 * and feed the storage path, so the identity has to be set before that path is first asked for;
 * until then the defaults name the folder. Paths are only computed here, and no folder is created.
 */
#include "platform/system/System.h"

#include "platform/system/FileSystem.h"
#include "platform/system/Path.h"
#include "platform/system/Process.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string_view>
#include <mutex>

namespace platform {

namespace {

// A variable set to an empty text counts as unset.
std::string envOr(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string();
}

std::string homeDirectory() {
    std::string home = envOr("HOME");
    if (!home.empty()) return home;
    // Without HOME, the user database entry for the current user decides.
    if (passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

std::string trimTrailingSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// One folder name: no separators, no NUL, never "." or "..".
std::string folderName(const std::string& name, const char* fallback) {
    std::string out;
    // Replacing separators keeps the name to one level: "a/b" becomes "a_b".
    for (char c : name) out += (c == '/' || c == '\\' || c == '\0') ? '_' : c;
    if (out.empty() || out == "." || out == "..") out = fallback;
    return out;
}

struct Identity {
    std::mutex m;
    std::string company = "Kelvor";
    std::string file = "Kelvor";
};

Identity& identity() {
    static Identity id;
    return id;
}

}  // namespace

std::string System::userDataDirectory() {
    std::string xdg = envOr("XDG_DATA_HOME");
    // The XDG rules ignore a relative value.
    if (!xdg.empty() && xdg[0] == '/') return trimTrailingSlash(xdg);
    return trimTrailingSlash(homeDirectory()) + "/.local/share";
}

std::string System::applicationDirectory() {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    // readlink adds no terminating NUL, so the length it returned sets the end of the text.
    std::string exe(buf, static_cast<std::size_t>(n));
    std::string dir = Path::directory(exe);
    // An empty folder means the program sits directly under the root.
    return dir.empty() ? "/" : dir;
}

std::string System::documentsDirectory() {
    std::string xdg = envOr("XDG_DOCUMENTS_DIR");
    if (!xdg.empty() && xdg[0] == '/') return trimTrailingSlash(xdg);
    std::string home = trimTrailingSlash(homeDirectory());
    if (FileSystem::isDirectory(home + "/Documents")) return home + "/Documents";
    return home;
}

std::string System::tempDirectory() {
    std::string t = envOr("TMPDIR");
    return t.empty() ? "/tmp" : trimTrailingSlash(t);
}

void System::setApplicationIdentity(const std::string& company, const std::string& file) {
    auto& id = identity();
    std::lock_guard lock(id.m);
    id.company = company;
    id.file = file;
}

std::string System::company() {
    auto& id = identity();
    std::lock_guard lock(id.m);
    return id.company;
}

std::string System::file() {
    auto& id = identity();
    std::lock_guard lock(id.m);
    return id.file;
}

std::string System::applicationStorageDirectory() {
    auto& id = identity();
    std::lock_guard lock(id.m);
    // Reads the fields directly because company() and file() lock the same mutex, which is not
    // recursive, and calling them here would deadlock.
    return userDataDirectory() + "/" + folderName(id.company, "Kelvor") + "/" + folderName(id.file, "Kelvor");
}

bool System::isWebAddress(const std::string& url) {
    // Schemes compare without regard to case.
    auto hasPrefix = [&](std::string_view p) {
        if (url.size() < p.size()) return false;
        // Only the address is lowered, so the prefix must be given in lower case. The cast is
        // needed because tolower is undefined for negative char values.
        for (std::size_t i = 0; i < p.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
        return true;
    };
    if (!(hasPrefix("http://") || hasPrefix("https://"))) return false;
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    // Something must follow the scheme.
    return url.size() > (hasPrefix("https://") ? 8u : 7u);
}

bool System::openURL(const std::string& url) {
    if (!isWebAddress(url)) return false;
    // True means the helper was started, not that a page opened.
    return Process::launcher()->launch({"xdg-open", url});
}

}  // namespace platform
