// Process entry: the allocator's settings (platform/system/Allocator.h),
// numbers in the C locale, unbuffered standard output, the game's own folder as the working
// folder when started from elsewhere, then the game's start-up.
// Any error that escapes it is shown in the "Error" box and ends the process with -1.
#include "platform/app/Application.h"
#include "source/startup/ApplicationMain.h"
#include "source/startup/GameRoot.h"
#include "source/startup/StartupClock.h"
#include "platform/system/System.h"
#include "platform/system/Allocator.h"

#include <clocale>
#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    platform::configureAllocator();
    StartupClock::step("process entry");
    std::setlocale(LC_NUMERIC, "C");
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    try {
        GameRoot::enter(platform::System::applicationDirectory());
        for (int i = 1; i < argc; ++i) ApplicationMain::arguments.emplace_back(argv[i]);
        return ApplicationMain::main();
    } catch (const std::exception& e) {
        platform::Application::showFatalError(e.what());
        return -1;
    }
}
