#pragma once
// Per-user folders, the application's identity and opening web addresses in the user's browser.

#include <string>

namespace platform {

class System {
public:
    // $XDG_DATA_HOME, else $HOME/.local/share (no trailing "/").
    static std::string userDataDirectory();
    // The folder holding the running program.
    static std::string applicationDirectory();
    // $XDG_DOCUMENTS_DIR, else $HOME/Documents when it exists, else $HOME.
    static std::string documentsDirectory();
    // $TMPDIR, else /tmp.
    static std::string tempDirectory();

    // Company and file names from the build settings; they name the storage folder.
    static void setApplicationIdentity(const std::string& company, const std::string& file);
    static std::string company();
    static std::string file();
    // userDataDirectory()/company/file, each name made safe as one folder name.
    static std::string applicationStorageDirectory();

    // Opens an http or https address with xdg-open, started directly and not waited for.
    // Any other scheme, a control character or an unstartable helper gives false.
    static bool openURL(const std::string& url);
    static bool isWebAddress(const std::string& url);
};

}  // namespace platform
