#include "source/presence/DiscordRpc.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Codes for failures the client finds itself (the peer's own close codes pass through).
constexpr int32_t kRpcPipeClosed = 1;
constexpr int32_t kRpcReadCorrupt = 2;

void rpcPutLE(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

uint32_t rpcGetLE(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The peer runs as this user, so a socket another user planted in a shared folder is refused.
bool rpcPeerIsOurs(int fd) {
    struct ucred cred {};
    socklen_t size = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && cred.uid == ::getuid();
}

int32_t rpcCode(const nlohmann::json& j, int32_t fallback) {
    if (j.is_object() && j.contains("code") && j["code"].is_number_integer()) return j["code"].get<int32_t>();
    return fallback;
}

std::string rpcMessage(const nlohmann::json& j, const std::string& fallback) {
    if (j.is_object() && j.contains("message") && j["message"].is_string()) return j["message"].get<std::string>();
    return fallback;
}

}  // namespace

DiscordRpc::DiscordRpc(std::string clientId, DiscordEventHandlers handlers, std::vector<std::string> folders)
    : clientId_(std::move(clientId)), handlers_(std::move(handlers)),
      folders_(folders.empty() ? defaultFolders() : std::move(folders)) {
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

DiscordRpc::~DiscordRpc() {
    shutdown();
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

std::vector<std::string> DiscordRpc::defaultFolders() {
    std::vector<std::string> out;
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR", "TMP", "TEMP"})
        if (const char* v = std::getenv(name); v && *v) out.emplace_back(v);
    out.emplace_back("/tmp");
    return out;
}

std::vector<uint8_t> DiscordRpc::encodeFrame(uint32_t opcode, const std::string& payload) {
    std::vector<uint8_t> out;
    out.reserve(8 + payload.size());
    rpcPutLE(out, opcode);
    rpcPutLE(out, uint32_t(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

std::string DiscordRpc::activityCommand(const DiscordPresence& p, int64_t pid, int64_t nonce) {
    nlohmann::json activity = nlohmann::json::object();
    if (p.details) activity["details"] = *p.details;
    if (p.state) activity["state"] = *p.state;
    nlohmann::json times = nlohmann::json::object();
    if (p.startTimestamp) times["start"] = p.startTimestamp;
    if (p.endTimestamp) times["end"] = p.endTimestamp;
    if (!times.empty()) activity["timestamps"] = times;
    nlohmann::json assets = nlohmann::json::object();
    if (p.largeImageKey) assets["large_image"] = *p.largeImageKey;
    if (p.largeImageText) assets["large_text"] = *p.largeImageText;
    if (p.smallImageKey) assets["small_image"] = *p.smallImageKey;
    if (!assets.empty()) activity["assets"] = assets;
    activity["instance"] = false;
    const nlohmann::json command = {
        {"cmd", "SET_ACTIVITY"},
        {"args", {{"pid", pid}, {"activity", activity}}},
        {"nonce", std::to_string(nonce)},
    };
    // Text from scripts may hold broken UTF-8; it is replaced rather than refused.
    return command.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool DiscordRpc::connect() {
    for (const std::string& folder : folders_)
        for (int i = 0; i < 10; ++i) {
            const std::string path = folder + "/discord-ipc-" + std::to_string(i);
            sockaddr_un addr{};
            if (path.size() >= sizeof addr.sun_path) continue;
            addr.sun_family = AF_UNIX;
            std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (fd < 0) return false;
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 && rpcPeerIsOurs(fd)) {
                fd_ = fd;
                inbox_.clear();
                ready_ = false;
                const nlohmann::json hello = {{"v", 1}, {"client_id", clientId_}};
                if (sendFrame(HANDSHAKE, hello.dump())) return true;
                disconnect(kRpcPipeClosed, "handshake could not be sent", false);
                return false;
            }
            ::close(fd);
        }
    return false;
}

void DiscordRpc::disconnect(int32_t code, const std::string& message, bool tellPeer) {
    if (fd_ < 0) return;
    if (tellPeer) sendFrame(CLOSE, "{}");
    ::close(fd_);
    fd_ = -1;
    ready_ = false;
    inbox_.clear();
    {
        // Shown again once a new connection is ready.
        std::lock_guard<std::mutex> lock(pendingMutex_);
        pendingDirty_ = pending_.has_value();
    }
    if (handlers_.disconnected) handlers_.disconnected(code, message);
}

bool DiscordRpc::sendFrame(uint32_t opcode, const std::string& payload) {
    if (fd_ < 0) return false;
    const std::vector<uint8_t> bytes = encodeFrame(opcode, payload);
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A peer that stops reading is given a moment, not the thread.
            pollfd p{fd_, POLLOUT, 0};
            if (::poll(&p, 1, 500) > 0) continue;
        }
        return false;
    }
    return true;
}

void DiscordRpc::process() {
    std::lock_guard<std::mutex> lock(ioMutex_);
    if (fd_ < 0 && !connect()) return;
    if (!readFrames()) return;
    if (ready_) sendPendingPresence();
}

bool DiscordRpc::readFrames() {
    uint8_t buffer[4096];
    bool closed = false;
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n > 0) {
            inbox_.insert(inbox_.end(), buffer, buffer + n);
            if (inbox_.size() > 8 + size_t(kMaxFrame) * 4) break;  // parsed below; never grows without bound
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        closed = true;  // what came before the end is still read, a closing frame among it
        break;
    }
    size_t at = 0;
    while (inbox_.size() - at >= 8) {
        const uint32_t opcode = rpcGetLE(inbox_.data() + at);
        const uint32_t length = rpcGetLE(inbox_.data() + at + 4);
        if (length > kMaxFrame) {
            disconnect(kRpcReadCorrupt, "Frame too large", true);
            return false;
        }
        if (inbox_.size() - at - 8 < length) break;
        const std::string payload(reinterpret_cast<const char*>(inbox_.data() + at + 8), length);
        at += 8 + length;
        if (!handleFrame(opcode, payload)) return false;
    }
    inbox_.erase(inbox_.begin(), inbox_.begin() + long(at));
    if (closed) {
        disconnect(kRpcPipeClosed, "Pipe closed", false);
        return false;
    }
    return true;
}

bool DiscordRpc::handleFrame(uint32_t opcode, const std::string& payload) {
    const nlohmann::json message = nlohmann::json::parse(payload, nullptr, false);
    if (message.is_discarded() && opcode != PING && opcode != PONG) {
        disconnect(kRpcReadCorrupt, "Bad frame", true);
        return false;
    }
    switch (opcode) {
    case PING: return sendFrame(PONG, payload) || (disconnect(kRpcPipeClosed, "Pipe closed", false), false);
    case PONG: return true;
    case CLOSE:
        disconnect(rpcCode(message, kRpcPipeClosed), rpcMessage(message, "Closed by peer"), false);
        return false;
    case FRAME: {
        if (!message.is_object()) return true;
        const std::string evt = message.contains("evt") && message["evt"].is_string() ? message["evt"].get<std::string>() : "";
        const nlohmann::json data = message.contains("data") ? message["data"] : nlohmann::json();
        if (evt == "READY") {
            ready_ = true;
            if (handlers_.ready) handlers_.ready();
        } else if (evt == "ERROR") {
            if (handlers_.errored) handlers_.errored(rpcCode(data, 0), rpcMessage(data, ""));
        }
        return true;
    }
    default:
        disconnect(kRpcReadCorrupt, "Bad frame", true);
        return false;
    }
}

void DiscordRpc::sendPendingPresence() {
    std::optional<DiscordPresence> send;
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        if (pendingDirty_ && pending_) send = pending_;
        pendingDirty_ = false;
    }
    if (send && !sendFrame(FRAME, activityCommand(*send, int64_t(::getpid()), ++nonce_)))
        disconnect(kRpcPipeClosed, "Pipe closed", false);
}

void DiscordRpc::presence(const DiscordPresence& presence) {
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        pending_ = presence;
        pendingDirty_ = true;
    }
    wake();
}

void DiscordRpc::shutdown() {
    std::lock_guard<std::mutex> lock(ioMutex_);
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    ready_ = false;
    inbox_.clear();
}

void DiscordRpc::waitForActivity(int timeoutMs) {
    pollfd fds[2];
    nfds_t count = 0;
    if (wakeFd_ >= 0) fds[count++] = pollfd{wakeFd_, POLLIN, 0};
    if (fd_ >= 0) fds[count++] = pollfd{fd_, POLLIN, 0};
    ::poll(fds, count, timeoutMs);
    uint64_t drained = 0;
    if (wakeFd_ >= 0 && ::read(wakeFd_, &drained, sizeof drained) < 0) drained = 0;
}

void DiscordRpc::wake() {
    const uint64_t one = 1;
    if (wakeFd_ >= 0 && ::write(wakeFd_, &one, sizeof one) < 0) return;
}
