#pragma once
// A client of the presence service's local socket: "discord-ipc-0".."9" under $XDG_RUNTIME_DIR,
// $TMPDIR, $TMP, $TEMP or /tmp. Frames are a little-endian opcode and length followed by JSON.
// process() connects (handshake), reads what the peer sent (ready, errors, pings, close), sends
// the latest presence once the peer is ready, and reconnects on a later call after the peer went
// away. presence() may be called from any thread; the socket is only used inside process() and
// shutdown(). Peer frames are bounded in size and parsed defensively.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct DiscordPresence {
    std::optional<std::string> details;
    std::optional<std::string> state;
    std::optional<std::string> largeImageKey;
    std::optional<std::string> largeImageText;
    std::optional<std::string> smallImageKey;
    // Seconds since the Unix epoch, 0 for none.
    int64_t startTimestamp = 0;
    int64_t endTimestamp = 0;
};

struct DiscordEventHandlers {
    std::function<void()> ready;
    std::function<void(int32_t code, const std::string& message)> errored;
    std::function<void(int32_t code, const std::string& message)> disconnected;
};

class DiscordRpc {
public:
    enum Opcode : uint32_t { HANDSHAKE = 0, FRAME = 1, CLOSE = 2, PING = 3, PONG = 4 };
    // Largest frame accepted from the peer.
    static constexpr uint32_t kMaxFrame = 64 * 1024;

    // folders: where to look for the sockets (defaultFolders() when empty).
    DiscordRpc(std::string clientId, DiscordEventHandlers handlers, std::vector<std::string> folders = {});
    ~DiscordRpc();
    DiscordRpc(const DiscordRpc&) = delete;
    DiscordRpc& operator=(const DiscordRpc&) = delete;

    // One pass of connection work; never blocks on the peer.
    void process();
    // Replaces the presence to send; sent by the next process() once the peer is ready.
    void presence(const DiscordPresence& presence);
    // Tells the peer goodbye and closes the socket; process() reconnects afterwards.
    void shutdown();
    // Waits until the peer sent something, wake() was called or the time is up.
    void waitForActivity(int timeoutMs);
    void wake();

    bool connected() const { return fd_ >= 0; }
    bool ready() const { return ready_; }

    static std::vector<std::string> defaultFolders();
    // One frame: opcode and length (little endian), then the payload.
    static std::vector<uint8_t> encodeFrame(uint32_t opcode, const std::string& payload);
    // The SET_ACTIVITY command for a presence.
    static std::string activityCommand(const DiscordPresence& presence, int64_t pid, int64_t nonce);

private:
    bool connect();
    void disconnect(int32_t code, const std::string& message, bool tellPeer);
    bool sendFrame(uint32_t opcode, const std::string& payload);
    // Reads what is waiting; false when the connection ended.
    bool readFrames();
    bool handleFrame(uint32_t opcode, const std::string& payload);
    void sendPendingPresence();

    std::string clientId_;
    DiscordEventHandlers handlers_;
    std::vector<std::string> folders_;
    int fd_ = -1;
    int wakeFd_ = -1;
    bool ready_ = false;
    int64_t nonce_ = 0;
    std::vector<uint8_t> inbox_;
    std::mutex ioMutex_;
    std::mutex pendingMutex_;
    std::optional<DiscordPresence> pending_;
    bool pendingDirty_ = false;
};
