// The presence client against a fake peer on a local socket that the test runs: the handshake,
// the activity frames byte by byte, pings, errors, the peer closing and the reconnect, and the
// presence thread's start, wake-up and join. Every wait is on the socket, with a bound.
#include "tests/source/GameTestSupport.h"

#include "runtime/Trace.h"
#include "source/scripting/KelvorLua.h"
#include "source/presence/DiscordClient.h"
#include "source/presence/DiscordRpc.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <mutex>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The bound for one wait, not for a whole test. A wait ends as soon as the socket has something,
// so the full ten seconds pass only when a test is failing.
constexpr int kPeerWaitMs = 10000;

// One message as the peer received it. The raw bytes, header included, are kept beside the decoded
// parts so that a test can compare the exact encoding.
struct Frame {
    uint32_t opcode = 0;
    std::string payload;
    std::vector<uint8_t> bytes;
};

// The service's side: listens on <folder>/discord-ipc-0, one client at a time.
class FakePeer {
public:
    // Once this returns the socket is listening, so a client can connect before the test calls
    // accept(). The checks are EXPECT because ASSERT returns from its function with a value, which
    // a constructor does not allow.
    explicit FakePeer(const std::string& folder) {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string path = folder + "/discord-ipc-0";
        // The address was zeroed and one byte is held back, so the path stays terminated even if
        // it had to be cut.
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        EXPECT_EQ(::listen(listener_, 4), 0);
    }
    ~FakePeer() {
        closeClient();
        ::close(listener_);
    }
    bool accept() {
        // The earlier client is dropped first, so reads and sends after this call concern the
        // newest connection only.
        closeClient();
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, kPeerWaitMs) <= 0) return false;
        client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        return client_ >= 0;
    }
    bool pendingConnection() const {
        // A zero timeout asks without waiting, and the connection stays in the queue for a later
        // accept().
        pollfd p{listener_, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }
    // Nothing waiting to be read right now.
    bool quiet() const {
        // A connection that the client closed also counts as readable, so this is false then. With
        // no client at all, poll skips the negative descriptor and the result is true.
        pollfd p{client_, POLLIN, 0};
        return ::poll(&p, 1, 0) == 0;
    }
    // Reads one whole frame: eight header bytes, then as many payload bytes as the header
    // announces. A timeout, an error or an end in the middle of a frame gives no frame rather than
    // a partial one.
    std::optional<Frame> read() {
        Frame f;
        uint8_t header[8];
        if (!readExactly(header, 8)) return std::nullopt;
        // Both numbers are put together from the lowest byte up, whatever the byte order of the
        // machine: 2C 01 00 00 is 0x2C + 0x01 * 256 = 300.
        f.opcode = uint32_t(header[0]) | uint32_t(header[1]) << 8 | uint32_t(header[2]) << 16 | uint32_t(header[3]) << 24;
        const uint32_t length = uint32_t(header[4]) | uint32_t(header[5]) << 8 | uint32_t(header[6]) << 16 | uint32_t(header[7]) << 24;
        f.payload.resize(length);
        if (length && !readExactly(reinterpret_cast<uint8_t*>(f.payload.data()), length)) return std::nullopt;
        f.bytes.assign(header, header + 8);
        f.bytes.insert(f.bytes.end(), f.payload.begin(), f.payload.end());
        return f;
    }
    // The client's end of the connection was reached.
    bool sawEnd() {
        pollfd p{client_, POLLIN, 0};
        // recv returns 0 only at an orderly end of the stream. Bytes still unread would come first
        // and make this false, so a test has to read what it expects before asking.
        if (::poll(&p, 1, kPeerWaitMs) <= 0) return false;
        uint8_t b;
        return ::recv(client_, &b, 1, 0) == 0;
    }
    void send(uint32_t opcode, const std::string& payload) { sendRaw(DiscordRpc::encodeFrame(opcode, payload)); }
    void sendRaw(const std::vector<uint8_t>& bytes) {
        // MSG_NOSIGNAL turns a write to a closed connection into a failed check; otherwise SIGPIPE
        // would end the whole test program.
        ASSERT_EQ(::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    void sendReady() { send(DiscordRpc::FRAME, R"({"cmd":"DISPATCH","evt":"READY","data":{"v":1}})"); }
    void closeClient() {
        // The reset to -1 lets accept(), the tests and the destructor all call this without
        // closing a descriptor twice.
        if (client_ >= 0) ::close(client_);
        client_ = -1;
    }

private:
    // A stream socket may deliver a frame in pieces, so reading goes on until n bytes are in. Each
    // piece gets a fresh wait, and a result of 0 or less means the connection ended or failed.
    bool readExactly(uint8_t* out, size_t n) {
        size_t got = 0;
        while (got < n) {
            pollfd p{client_, POLLIN, 0};
            if (::poll(&p, 1, kPeerWaitMs) <= 0) return false;
            const ssize_t r = ::recv(client_, out + got, n - got, 0);
            if (r <= 0) return false;
            got += size_t(r);
        }
        return true;
    }
    int listener_ = -1;
    int client_ = -1;
};

// Each test gets its own folder and peer, so a client given that folder meets only this test's
// socket.
struct PresenceTest : ::testing::Test {
    void SetUp() override {
        char tmpl[] = "/tmp/kvp-XXXXXX";  // short: socket paths are limited
        folder = ::mkdtemp(tmpl);
        peer = std::make_unique<FakePeer>(folder);
    }
    void TearDown() override {
        // The sockets are closed before their folder is removed. The error_code form keeps a
        // failed removal from throwing out of the teardown.
        peer.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // Events are written down as text in one list, so their order can be checked as well as their
    // content. The list has no lock: the tests that use it call process() on their own thread. The
    // handlers hold this fixture, so the client must go first.
    DiscordEventHandlers recordingHandlers() {
        DiscordEventHandlers h;
        h.ready = [this] { events.push_back("ready"); };
        h.errored = [this](int32_t c, const std::string& m) { events.push_back("error " + std::to_string(c) + " " + m); };
        h.disconnected = [this](int32_t c, const std::string& m) {
            events.push_back("disconnected " + std::to_string(c) + " " + m);
        };
        return h;
    }
    void expectHandshake(const std::string& clientId) {
        const auto f = peer->read();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->opcode, uint32_t(DiscordRpc::HANDSHAKE));
        // The payload is compared as parsed JSON, so the order of its keys does not matter.
        EXPECT_EQ(nlohmann::json::parse(f->payload), (nlohmann::json{{"v", 1}, {"client_id", clientId}}));
    }
    std::string folder;
    std::unique_ptr<FakePeer> peer;
    std::vector<std::string> events;
};

TEST_F(PresenceTest, FramesAreOpcodeAndLengthInLittleEndianBeforeThePayload) {
    // A length of 300 needs two bytes, 0x012C, which shows the byte order: 2C comes before 01. The
    // eight header bytes and the payload make 308.
    const auto bytes = DiscordRpc::encodeFrame(DiscordRpc::FRAME, std::string(300, 'x'));
    ASSERT_EQ(bytes.size(), 308u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8), (std::vector<uint8_t>{1, 0, 0, 0, 0x2C, 0x01, 0, 0}));
    EXPECT_EQ(bytes[8], 'x');

    DiscordPresence p;
    p.details = "Week 1";
    // Fields without a value must be absent from the command, not null or blank: the expected JSON
    // has no state, no end and no small text. The nonce goes out as a string and the pid as a
    // number.
    p.state = std::nullopt;
    p.largeImageKey = "logo";
    p.largeImageText = "Dev Ozuv!!!";
    p.smallImageKey = "bf";
    p.startTimestamp = 4102444800;  // past 2038
    const auto command = nlohmann::json::parse(DiscordRpc::activityCommand(p, 4242, 7));
    EXPECT_EQ(command, nlohmann::json::parse(R"({"cmd":"SET_ACTIVITY","nonce":"7","args":{"pid":4242,"activity":{
        "details":"Week 1","timestamps":{"start":4102444800},
        "assets":{"large_image":"logo","large_text":"Dev Ozuv!!!","small_image":"bf"},"instance":false}}})"));
}

TEST_F(PresenceTest, TimestampsStartNowAndEndAfterADurationInWholeSeconds) {
    struct Case {
        std::optional<bool> clock;
        std::optional<double> end;
        int64_t start, endSeconds;
    };
    const int64_t t = 4102444800123;  // ms, a time 32-bit seconds cannot hold
    // Milliseconds are divided down to whole seconds: the start is 4102444800, and 30000 ms later
    // the end is 4102444830. Without the clock the end counts from 0, so 5000 gives 5, and -2500
    // is cut toward zero to -2. An end of 0 means none, even with the clock running.
    for (const Case& c : {Case{true, 30000.0, t / 1000, (t + 30000) / 1000}, Case{false, 5000.0, 0, 5},
                          Case{true, std::nullopt, t / 1000, 0}, Case{std::nullopt, -2500.0, 0, -2},
                          Case{true, 0.0, t / 1000, 0}}) {
        const DiscordPresence p = DiscordClient::presenceAt(t, std::string("d"), std::nullopt, std::nullopt, c.clock, c.end);
        EXPECT_EQ(p.startTimestamp, c.start);
        EXPECT_EQ(p.endTimestamp, c.endSeconds);
        EXPECT_EQ(p.largeImageKey, "logo");
        EXPECT_EQ(p.largeImageText, "Dev Ozuv!!!");
        EXPECT_FALSE(p.state);
    }
}

TEST_F(PresenceTest, HandshakeReadyActivityPingErrorAndTheReconnectAfterThePeerCloses) {
    DiscordRpc rpc("1187", recordingHandlers(), {folder});
    // One call both connects and sends the handshake. The listening socket queues the connection
    // and its bytes, so the test can call process() first and accept() afterwards on the same
    // thread.
    rpc.process();
    ASSERT_TRUE(rpc.connected());
    ASSERT_TRUE(peer->accept());
    expectHandshake("1187");

    DiscordPresence menus;
    menus.details = "In the Menus";
    // The presence is kept until READY arrives and then goes out without a second call.
    rpc.presence(menus);
    rpc.process();
    EXPECT_TRUE(peer->quiet()) << "nothing is sent before the peer is ready";

    // The bytes are already in the client's socket when this returns, so the next process() finds
    // them without a wait.
    peer->sendReady();
    rpc.process();
    EXPECT_EQ(events, std::vector<std::string>{"ready"});
    auto activity = peer->read();
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->opcode, uint32_t(DiscordRpc::FRAME));
    // The exact bytes can be predicted because the command holds this process's pid and the first
    // activity carries nonce 1.
    EXPECT_EQ(activity->bytes, DiscordRpc::encodeFrame(DiscordRpc::FRAME, DiscordRpc::activityCommand(menus, ::getpid(), 1)));
    rpc.process();
    EXPECT_TRUE(peer->quiet()) << "an unchanged presence is sent once";

    // Both frames are waiting before process() runs, so a single call has to handle the two of
    // them. The pong must give the ping's payload back unchanged.
    peer->send(DiscordRpc::PING, R"({"n":5})");
    peer->send(DiscordRpc::FRAME, R"({"cmd":"SET_ACTIVITY","evt":"ERROR","data":{"code":4000,"message":"bad"}})");
    rpc.process();
    const auto pong = peer->read();
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->bytes, DiscordRpc::encodeFrame(DiscordRpc::PONG, R"({"n":5})"));
    EXPECT_EQ(events.back(), "error 4000 bad");

    peer->closeClient();
    // This call notices the end and reports it but does not connect again; that is left to the
    // next process().
    rpc.process();
    EXPECT_FALSE(rpc.connected());
    EXPECT_EQ(events.back(), "disconnected 1 Pipe closed");

    rpc.process();
    ASSERT_TRUE(peer->accept());
    expectHandshake("1187");
    peer->sendReady();
    rpc.process();
    activity = peer->read();
    ASSERT_TRUE(activity);
    EXPECT_EQ(nlohmann::json::parse(activity->payload)["args"]["activity"]["details"], "In the Menus")
        << "the presence comes back on the new connection";

    // When the peer says why it closes, its own code and message are reported in place of the
    // general "Pipe closed".
    peer->send(DiscordRpc::CLOSE, R"({"code":4001,"message":"Invalid client"})");
    rpc.process();
    EXPECT_FALSE(rpc.connected());
    EXPECT_EQ(events.back(), "disconnected 4001 Invalid client");
}

TEST_F(PresenceTest, APeerThatSendsOversizedOrBrokenFramesIsDropped) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char* event;
    };
    // The third length byte, 0x10, stands for 0x100000 = 1048576 bytes. Only the header is sent,
    // so the client has to refuse on the announced length instead of waiting for a payload that
    // does not come.
    std::vector<uint8_t> huge = {1, 0, 0, 0, 0, 0, 0x10, 0};  // 1 MiB announced
    for (const Case& c : {Case{huge, "disconnected 2 Frame too large"},
                          Case{DiscordRpc::encodeFrame(DiscordRpc::FRAME, "{not json"), "disconnected 2 Bad frame"},
                          Case{DiscordRpc::encodeFrame(77, "{}"), "disconnected 2 Bad frame"}}) {
        events.clear();
        DiscordRpc rpc("1", recordingHandlers(), {folder});
        rpc.process();
        ASSERT_TRUE(peer->accept());
        expectHandshake("1");
        peer->sendRaw(c.bytes);
        rpc.process();
        EXPECT_FALSE(rpc.connected()) << c.event;
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back(), c.event);
        // The client sends a CLOSE frame before it lets go of the connection. The frame can still
        // be read here although connected() is already false.
        const auto goodbye = peer->read();
        ASSERT_TRUE(goodbye);
        EXPECT_EQ(goodbye->opcode, uint32_t(DiscordRpc::CLOSE));
    }
}

TEST_F(PresenceTest, WithoutAPeerNothingIsReportedAndNothingConnects) {
    // The peer closes its listener but leaves the socket file behind, so the first folder has a
    // socket that refuses and the second does not exist. Neither case may raise an event, and the
    // second process() shows that a failed try can be repeated.
    peer.reset();
    DiscordRpc rpc("1", recordingHandlers(), {folder, folder + "/missing"});
    rpc.process();
    rpc.process();
    EXPECT_FALSE(rpc.connected());
    EXPECT_TRUE(events.empty());
}

// The process-wide client on its thread, woken by new presences and joined by shutdown.
struct PresenceThreadTest : PresenceTest {
    void SetUp() override {
        // The base set-up makes the folder that the client is pointed at. These process-wide
        // settings are in place before a test starts the thread.
        PresenceTest::SetUp();
        DiscordClient::socketFolders = {folder};
        oldId = DiscordClient::clientID;
        DiscordClient::clientID = "99";
        DiscordClient::processIntervalMs = 20;  // only how soon a lost connection is retried
        // Trace lines can arrive on the presence thread, so the list is written under the lock
        // that traced() takes to read it.
        oldSink = rt::setTraceSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(traceMutex);
            traces.push_back(line);
        });
    }
    void TearDown() override {
        // The thread is joined first, while the sink, the folders and the peer still exist; the
        // sink holds a pointer to this fixture. A test that has already shut the client down comes
        // through here a second time.
        DiscordClient::shutdown();
        rt::setTraceSink(oldSink);
        DiscordClient::socketFolders.clear();
        DiscordClient::processIntervalMs = 2000;
        DiscordClient::clientID = oldId;
        PresenceTest::TearDown();
    }
    bool traced(const std::string& piece) {
        std::lock_guard<std::mutex> lock(traceMutex);
        for (const auto& l : traces)
            if (l.find(piece) != std::string::npos) return true;
        return false;
    }
    std::mutex traceMutex;
    std::vector<std::string> traces;
    rt::TraceSink oldSink;
    std::string oldId;
};

TEST_F(PresenceThreadTest, ReadySetsTheMenusUpdatesAreSentAndShutdownJoinsTheThread) {
    // The second call must not start another thread; the check for a pending connection further
    // down would find its socket.
    DiscordClient::initialize();
    DiscordClient::initialize();
    EXPECT_TRUE(DiscordClient::isRunning());
    ASSERT_TRUE(peer->accept());
    expectHandshake("99");
    peer->sendReady();
    // The test has set no presence yet: the client itself puts up the menus text when READY
    // arrives.
    auto f = peer->read();
    ASSERT_TRUE(f);
    auto activity = nlohmann::json::parse(f->payload)["args"]["activity"];
    EXPECT_EQ(activity["details"], "In the Menus");
    EXPECT_EQ(activity["assets"]["large_image"], "logo");
    EXPECT_FALSE(activity.contains("timestamps"));

    // The arguments are details, state, small image and the clock switch. The null leaves the
    // small image out of the assets, and true adds a start time.
    DiscordClient::changePresenceFromScript({rt::Dynamic("Best Friends"), rt::Dynamic(3), rt::Dynamic(), rt::Dynamic(true)});
    f = peer->read();
    ASSERT_TRUE(f);
    activity = nlohmann::json::parse(f->payload)["args"]["activity"];
    EXPECT_EQ(activity["details"], "Best Friends");
    EXPECT_EQ(activity["state"], "3") << "a number becomes its text";
    EXPECT_FALSE(activity["assets"].contains("small_image"));
    EXPECT_TRUE(activity["timestamps"].contains("start"));
    EXPECT_FALSE(peer->pendingConnection()) << "one thread, one connection";

    {
        // The scratch folder's trace sink stands in for the test's while it exists; the thread
        // traces nothing meanwhile.
        gametest::ScratchDir scripts;
        scripts.write("mods/scripts/presence.lua", "function onCreate() changePresence('Copper Line', 2.5) end");
        KelvorLua host("mods/scripts/presence.lua");
        // The callbacks are added before onCreate is called, since the script looks changePresence
        // up when that function runs.
        DiscordClient::addLuaCallbacks(host);
        host.call("onCreate");
        f = peer->read();
        ASSERT_TRUE(f);
        activity = nlohmann::json::parse(f->payload)["args"]["activity"];
        EXPECT_EQ(activity["details"], "Copper Line");
        EXPECT_EQ(activity["state"], "2.5");
        EXPECT_FALSE(activity.contains("timestamps")) << "no clock, no end time";
    }

    // The thread finds the closed connection and reconnects by itself; accept() waits for that.
    peer->closeClient();
    ASSERT_TRUE(peer->accept()) << "reconnects after the peer closed";
    // Reading the handshake here matters for the end check below: left unread, it would reach
    // sawEnd() before the end of the stream.
    expectHandshake("99");

    // Shutdown returns with the thread joined, so the trace lines checked below are complete by
    // then.
    DiscordClient::shutdown();
    EXPECT_FALSE(DiscordClient::isRunning());
    EXPECT_TRUE(peer->sawEnd());
    EXPECT_TRUE(traced("Discord Client initialized"));
    EXPECT_TRUE(traced("Discord Client started."));
    EXPECT_TRUE(traced("Disconnected! 1 : Pipe closed"));
    DiscordClient::changePresence(std::string("after"), std::nullopt);  // nothing runs, nothing breaks
}

}  // namespace
