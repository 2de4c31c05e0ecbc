#pragma once
// What the player is doing, shown by the presence service of the same machine. initialize()
// starts the one presence thread (it connects, processes the peer's events and reconnects after
// the peer closed); shutdown() stops it through its flag, joins it, then closes the connection.
// The ready, error and disconnect handlers run on that thread. No desktop handler is registered:
// the game offers neither join nor spectate.

#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct DiscordPresence;
class KelvorLua;
struct lua_State;

class DiscordClient : public rt::Object {
    RT_CLASS(DiscordClient)

public:
    DiscordClient() = delete;

    // The application identifier the presence service knows the game by.
    static std::string clientID;
    // Time between two processing passes of the thread, in milliseconds.
    static int32_t processIntervalMs;
    // Where the thread looks for the service's sockets; empty means the usual folders.
    static std::vector<std::string> socketFolders;

    static void initialize();
    static void shutdown();
    static bool isRunning();

    // details, optional state and small image; hasStartTimestamp starts an elapsed-time clock;
    // endTimestamp (ms) is a duration from that start when above 0.
    static void changePresence(const std::optional<std::string>& details, const std::optional<std::string>& state,
                               const std::optional<std::string>& smallImageKey = std::nullopt,
                               std::optional<bool> hasStartTimestamp = std::nullopt,
                               std::optional<double> endTimestamp = std::nullopt);
    // The script function's form: up to five loosely typed arguments.
    static void changePresenceFromScript(const std::vector<rt::Dynamic>& args);
    // The record changePresence sends at a given time (ms since the epoch).
    static DiscordPresence presenceAt(int64_t nowMs, const std::optional<std::string>& details,
                                      const std::optional<std::string>& state,
                                      const std::optional<std::string>& smallImageKey,
                                      std::optional<bool> hasStartTimestamp, std::optional<double> endTimestamp);

    // Gives the host's script the function "changePresence" (the arguments of changePresence).
    static void addLuaCallbacks(KelvorLua& host);
    // The same for a state of any script host (its callback table attached).
    static void addLuaCallbacks(lua_State* l);

    static void onReady();
    static void onError(int32_t errorCode, const std::string& message);
    static void onDisconnected(int32_t errorCode, const std::string& message);
};
