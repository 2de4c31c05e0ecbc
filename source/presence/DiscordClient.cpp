#include "source/presence/DiscordClient.h"

#include "runtime/Num.h"
#include "runtime/Trace.h"
#include "llua/Lua_helper.h"
#include "source/presence/DiscordRpc.h"
#include "source/scripting/KelvorLua.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>

std::string DiscordClient::clientID = "1187204457021865984";
int32_t DiscordClient::processIntervalMs = 2000;
std::vector<std::string> DiscordClient::socketFolders;

namespace {

struct PresenceThread {
    // A run that ends without shutdown() still stops and joins the thread.
    ~PresenceThread() {
        if (!thread.joinable()) return;
        stop = true;
        rpc->wake();
        thread.join();
    }
    std::mutex lifecycle;
    std::thread thread;
    std::atomic<bool> stop{false};
    // Made before the thread starts and dropped after it was joined.
    std::unique_ptr<DiscordRpc> rpc;
};

PresenceThread& presenceThread() {
    static PresenceThread t;
    return t;
}

void presenceLoop(DiscordRpc* rpc) {
    RT_TRACE("Discord Client starting...");
    RT_TRACE("Discord Client started.");
    PresenceThread& t = presenceThread();
    while (!t.stop.load()) {
        rpc->process();
        if (t.stop.load()) break;
        rpc->waitForActivity(DiscordClient::processIntervalMs);
    }
}

}  // namespace

void DiscordClient::initialize() {
    PresenceThread& t = presenceThread();
    std::lock_guard<std::mutex> lock(t.lifecycle);
    if (t.thread.joinable()) return;
    DiscordEventHandlers handlers;
    handlers.ready = &DiscordClient::onReady;
    handlers.errored = &DiscordClient::onError;
    handlers.disconnected = &DiscordClient::onDisconnected;
    t.rpc = std::make_unique<DiscordRpc>(clientID, std::move(handlers), socketFolders);
    t.stop = false;
    t.thread = std::thread(presenceLoop, t.rpc.get());
    RT_TRACE("Discord Client initialized");
}

void DiscordClient::shutdown() {
    PresenceThread& t = presenceThread();
    std::lock_guard<std::mutex> lock(t.lifecycle);
    if (!t.thread.joinable()) return;
    t.stop = true;
    t.rpc->wake();
    t.thread.join();
    t.rpc->shutdown();
    t.rpc.reset();
}

bool DiscordClient::isRunning() {
    PresenceThread& t = presenceThread();
    std::lock_guard<std::mutex> lock(t.lifecycle);
    return t.thread.joinable();
}

DiscordPresence DiscordClient::presenceAt(int64_t nowMs, const std::optional<std::string>& details,
                                          const std::optional<std::string>& state,
                                          const std::optional<std::string>& smallImageKey,
                                          std::optional<bool> hasStartTimestamp, std::optional<double> endTimestamp) {
    const int64_t start = hasStartTimestamp.value_or(false) ? nowMs : 0;
    double end = endTimestamp.value_or(0);
    if (!std::isfinite(end)) end = 0;
    // A duration from the start when positive; seconds, truncated, in 64 bits.
    const double endMs = end > 0 ? double(start) + end : end;
    DiscordPresence p;
    p.details = details;
    p.state = state;
    p.smallImageKey = smallImageKey;
    p.largeImageKey = "logo";
    p.largeImageText = "Dev Ozuv!!!";
    p.startTimestamp = start / 1000;
    p.endTimestamp = std::abs(endMs) < 9.2e18 ? int64_t(std::trunc(endMs / 1000)) : 0;
    return p;
}

void DiscordClient::changePresence(const std::optional<std::string>& details, const std::optional<std::string>& state,
                                   const std::optional<std::string>& smallImageKey,
                                   std::optional<bool> hasStartTimestamp, std::optional<double> endTimestamp) {
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const DiscordPresence p = presenceAt(now, details, state, smallImageKey, hasStartTimestamp, endTimestamp);
    PresenceThread& t = presenceThread();
    std::lock_guard<std::mutex> lock(t.lifecycle);
    if (t.rpc) t.rpc->presence(p);
}

void DiscordClient::changePresenceFromScript(const std::vector<rt::Dynamic>& args) {
    const auto arg = [&args](size_t i) { return i < args.size() ? args[i] : rt::Dynamic(); };
    const auto text = [&arg](size_t i) -> std::optional<std::string> {
        const rt::Dynamic v = arg(i);
        if (v.isNull()) return std::nullopt;
        return v.toString();
    };
    std::optional<bool> clock;
    if (arg(3).isBool()) clock = arg(3).asBool();
    std::optional<double> end;
    if (arg(4).isNumber()) end = arg(4).asFloat();
    changePresence(text(0), text(1), text(2), clock, end);
}

void DiscordClient::addLuaCallbacks(KelvorLua& host) {
    if (!host.closed()) addLuaCallbacks(host.state());
}

void DiscordClient::addLuaCallbacks(lua_State* l) {
    using namespace llua;
    Lua_helper::add_callback(l, "changePresence",
                             Callback{{text(), text(), text(), value(), value()},
                                      rt::func([](rt::Dynamic details, rt::Dynamic state, rt::Dynamic smallImageKey,
                                                  rt::Dynamic clock, rt::Dynamic endTime) {
                                          changePresenceFromScript({details, state, smallImageKey, clock, endTime});
                                      }),
                                      true});
}

void DiscordClient::onReady() {
    DiscordPresence p;
    p.details = "In the Menus";
    p.largeImageKey = "logo";
    p.largeImageText = "Dev Ozuv!!!";
    // On the presence thread, whose connection outlives this call (shutdown joins it first).
    if (DiscordRpc* rpc = presenceThread().rpc.get()) rpc->presence(p);
}

void DiscordClient::onError(int32_t errorCode, const std::string& message) {
    RT_TRACE("Error! " + std::to_string(errorCode) + " : " + message);
}

void DiscordClient::onDisconnected(int32_t errorCode, const std::string& message) {
    RT_TRACE("Disconnected! " + std::to_string(errorCode) + " : " + message);
}

RT_REGISTER_CLASS(DiscordClient)
void DiscordClient::describe(rt::ClassBuilder<DiscordClient>& c) {
    c.name("DiscordClient").parent<rt::Object>();
    c.staticField("clientID", &DiscordClient::clientID);
    c.staticFunction("initialize", &DiscordClient::initialize);
    c.staticFunction("shutdown", &DiscordClient::shutdown);
    c.staticFunction("changePresence", &DiscordClient::changePresence);
    c.staticFunction("onReady", &DiscordClient::onReady);
    c.staticFunction("onError", &DiscordClient::onError);
    c.staticFunction("onDisconnected", &DiscordClient::onDisconnected);
}
