// Body of the script-host fuzz target. The input becomes a script: either its own bytes (as text)
// or, when its first byte is even, statements picked from fragments that call the callback
// library with awkward values, define hooks, loop without end, allocate without end, recurse,
// raise errors and write fields by name (LuaHostScript.h). The script runs in a host (top-level
// code and "onCreate") and then gets a few hooks, with small time and memory budgets; then the
// game's readers of the tables scripts reach by name run (the end of a song saving its score, the
// menus reading the scores and key bindings), and every static is put back as it was. A fault,
// raised as LuaHostFault: one call that held the thread far past the time budget, or memory the
// budget still counts after every host is gone. Crashes (a reader of a table a write left broken)
// and sanitizer reports are faults of their own.
#pragma once

#include <lua.hpp>

#include <ctime>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "llua/ScriptBudget.h"
#include "platform/system/FileSystem.h"
#include "engine/PxG.h"
#include "engine/util/PxSave.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"
#include "source/content/Highscore.h"
#include "source/input/ClientPrefs.h"
#include "source/scripting/KelvorLua.h"
#include "tests/fuzz/LuaHostScript.h"
#include "tests/fuzz/ScratchTree.h"

namespace fuzz {

struct LuaHostFault : std::logic_error {
    using std::logic_error::logic_error;
};

namespace luahost {

constexpr int64_t kTimeBudgetMs = 100;
constexpr size_t kMemoryBudget = size_t{64} << 20;
// What a stopped call may overrun its budget by: the watchdog's wake-ups and one callback.
constexpr int64_t kSlackMs = 3000;

// The scratch tree (see ScratchTree.h) the hosts read their scripts from.
inline void enterScratchTree() {
    static const bool ready = [] {
        fuzz::enterScratchTree("lua");
        std::filesystem::create_directories("mods/scripts");
        KelvorLua::alert = [](const std::string&, const std::string&) {};
        llua::ScriptBudget::setTimeLimit(kTimeBudgetMs);
        llua::ScriptBudget::setMemoryLimit(kMemoryBudget);
        // A bound save slot, as in the game: the scores and settings go into it.
        if (PxG::save) PxG::save->bind("fuzz", "kelvor");
        return true;
    }();
    (void)ready;
}

// This thread's CPU time in ms: a script stuck in a loop spends it, while a busy machine does not
// add to it, so the check below holds on a loaded CI runner (blocked hangs are libFuzzer's -timeout).
inline int64_t threadCpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

template <class F>
void timed(const char* what, F&& run) {
    const int64_t start = threadCpuMs();
    run();
    const int64_t ms = threadCpuMs() - start;
    if (ms > kTimeBudgetMs + kSlackMs) throw LuaHostFault(std::string(what) + " held the thread for " + std::to_string(ms) + " ms");
}

// The value of every writable static field, put back after the script: what one input wrote
// stays out of the next.
class Statics {
public:
    Statics() {
        for (const rt::ClassInfo* c : rt::registeredClasses())
            for (const std::string& name : c->staticFields())
                if (const rt::StaticInfo* s = c->findStatic(name); s && s->kind == rt::StaticInfo::Kind::Field && s->setFn)
                    kept_.emplace_back(s, s->get());
    }
    ~Statics() {
        for (const auto& [s, value] : kept_) {
            try {
                s->set(value);
            } catch (const std::exception&) {
                // A value the field takes no more by name (null in a table slot) was never changed.
            }
        }
    }

private:
    std::vector<std::pair<const rt::StaticInfo*, rt::Dynamic>> kept_;
};

// What the game reads of the tables scripts reach by name, as the end of a song and the menus do.
inline void readGameTables() {
    Highscore::saveScore("fuzz", 100, 1, 0.5);
    Highscore::saveWeekScore("fuzz", 100, 1);
    (void)Highscore::getScore("fuzz", 1);
    (void)Highscore::getRating("fuzz", 1);
    (void)Highscore::getWeekScore("fuzz", 1);
    (void)ClientPrefs::keysOf("note_left");
    ClientPrefs::reloadControls();
    ClientPrefs::saveSettings();
}

// One input in the working folder, with the budgets in place.
inline void runScript(const uint8_t* data, size_t size) {
    const size_t before = llua::ScriptBudget::memoryInUse();
    const Statics statics;
    std::filesystem::create_directories("mods/scripts");
    platform::FileSystem::saveContent("mods/scripts/fuzz.lua", script(data, size));
    {
        std::shared_ptr<KelvorLua> host;
        timed("loading", [&] { host = std::make_shared<KelvorLua>("mods/scripts/fuzz.lua"); });
        for (const char* hook : kHooks) {
            timed(hook, [&] { host->call(hook, {rt::Dynamic(0.016), rt::Dynamic("x"), rt::Dynamic()}); });
            timed("set", [&] { host->set("curBeat", 4); });
        }
        timed("stop", [&] { host->stop(); });
    }
    readGameTables();
    if (llua::ScriptBudget::memoryInUse() != before) throw LuaHostFault("script memory still counted after its host ended");
}

inline void luaHost(const uint8_t* data, size_t size) {
    enterScratchTree();
    runScript(data, size);
}

}  // namespace luahost

inline void luaHost(const uint8_t* data, size_t size) { luahost::luaHost(data, size); }

}  // namespace fuzz
