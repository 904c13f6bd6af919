// OFAsyncSocket over loopback TCP: the framing edge cases of reads, the
// slicing of writes, time-outs on a stepped clock, and how connections start
// and end. The peer is a plain socket the test accepts and drives by hand.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "online/presence/OFAsyncSocket.h"
#include "platform/core/Clock.h"
#include "platform/core/Exception.h"
#include "platform/core/RunLoop.h"
#include "tools/testserver/Transport.h"

namespace presence {
namespace {

struct Recorder : OFAsyncSocketDelegate {
    bool allowConnect = true;
    bool connected = false;
    std::vector<std::pair<std::string, long>> reads;
    std::vector<long> writes;
    std::vector<size_t> partials;
    std::vector<double> timeoutAsks;
    std::vector<double> extensions;  // answers to successive read time-out questions
    bool willDisconnect = false;
    std::optional<core::Error> error;
    int disconnects = 0;
    std::vector<std::string> order;

    bool onSocketWillConnect(OFAsyncSocket*) override { return allowConnect; }
    void onSocketDidConnectToHost(OFAsyncSocket*, const std::string&, uint16_t) override { connected = true; }
    void onSocketDidReadData(OFAsyncSocket*, const std::string& data, long tag) override {
        reads.emplace_back(data, tag);
        order.push_back("read");
    }
    void onSocketDidReadPartialData(OFAsyncSocket*, size_t n, long) override { partials.push_back(n); }
    void onSocketDidWriteData(OFAsyncSocket*, long tag) override {
        writes.push_back(tag);
        order.push_back("write");
    }
    double onSocketShouldTimeoutRead(OFAsyncSocket*, long, double elapsed, size_t) override {
        timeoutAsks.push_back(elapsed);
        if (extensions.empty()) return 0;
        const double more = extensions.front();
        extensions.erase(extensions.begin());
        return more;
    }
    void onSocketWillDisconnectWithError(OFAsyncSocket*, const core::Error* e) override {
        willDisconnect = true;
        if (e) error = *e;
        order.push_back("willDisconnect");
    }
    void onSocketDidSecure(OFAsyncSocket*, bool ok) override {
        order.push_back(ok ? "secured" : "not secured");
    }
    void onSocketDidDisconnect(OFAsyncSocket*) override {
        ++disconnects;
        order.push_back("didDisconnect");
    }
};

class SocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::RunLoop::initMain();
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_EQ(::listen(listener_, 4), 0);
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        socket_ = OFAsyncSocket::socketWithDelegate(&rec_);
    }
    void TearDown() override {
        socket_ = nullptr;
        if (peer_ >= 0) ::close(peer_);
        ::close(listener_);
    }

    bool runUntil(const std::function<bool()>& done, double seconds = 5) {
        return core::RunLoop::current()->runUntil(done, seconds);
    }
    void spin(int passes = 5) {
        for (int i = 0; i < passes; ++i) core::RunLoop::current()->runOnce(false);
    }
    // Connects the socket and accepts its peer.
    void connect() {
        core::Error error;
        ASSERT_TRUE(socket_->connectToHost("127.0.0.1", static_cast<uint16_t>(port_), -1, &error))
            << error.message;
        peer_ = ::accept(listener_, nullptr, nullptr);
        ASSERT_GE(peer_, 0);
        ASSERT_TRUE(runUntil([&] { return rec_.connected; }));
    }
    void send(const std::string& bytes) {
        ASSERT_EQ(::write(peer_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    std::string receive(size_t n) {
        std::string out(n, '\0');
        size_t got = 0;
        while (got < n) {
            const ssize_t r = ::read(peer_, out.data() + got, n - got);
            if (r <= 0) break;
            got += static_cast<size_t>(r);
        }
        out.resize(got);
        return out;
    }

    Recorder rec_;
    core::Ref<OFAsyncSocket> socket_;
    int listener_ = -1;
    int peer_ = -1;
    int port_ = 0;
};

TEST_F(SocketTest, TerminatorSplitAcrossTwoArrivalsCompletesWithTheTerminatorLast) {
    connect();
    socket_->readDataToData(OFAsyncSocket::crlfData(), -1, -1, 7);
    send("hello\r");
    spin();
    EXPECT_TRUE(rec_.reads.empty());
    send("\nrest");
    ASSERT_TRUE(runUntil([&] { return !rec_.reads.empty(); }));
    EXPECT_EQ(rec_.reads[0], std::make_pair(std::string("hello\r\n"), 7L));
}

TEST_F(SocketTest, SecondFrameOfABurstIsServedFromTheSurplusWithoutReadingTheStream) {
    connect();
    socket_->readDataToData(OFAsyncSocket::zeroData(), -1, -1, 1);
    send(std::string("one\0two\0", 8));
    ASSERT_TRUE(runUntil([&] { return rec_.reads.size() == 1; }));
    EXPECT_EQ(rec_.reads[0].first, std::string("one\0", 4));
    const size_t streamReads = socket_->streamReadCount();
    socket_->readDataToData(OFAsyncSocket::zeroData(), -1, -1, 2);
    EXPECT_EQ(rec_.reads.size(), 1u) << "a dequeue never runs inside the call that queued it";
    ASSERT_TRUE(runUntil([&] { return rec_.reads.size() == 2; }));
    EXPECT_EQ(rec_.reads[1], std::make_pair(std::string("two\0", 4), 2L));
    EXPECT_EQ(socket_->streamReadCount(), streamReads);
}

TEST_F(SocketTest, BurstOfManyFramesComesOutWholeAndInOrder) {
    connect();
    auto frame = [](int i) {
        return "MESSAGE\nid:" + std::to_string(i) + "\n\n" + std::string(50 + i, 'x') + '\0';
    };
    std::string burst;
    for (int i = 0; i < 300; ++i) burst += frame(i);
    send(burst);
    for (int i = 0; i < 300; ++i) socket_->readDataToData(OFAsyncSocket::zeroData(), -1, -1, i);
    ASSERT_TRUE(runUntil([&] { return rec_.reads.size() == 300; }));
    for (int i = 0; i < 300; ++i) ASSERT_EQ(rec_.reads[i], std::make_pair(frame(i), long(i)));
}

TEST_F(SocketTest, MaximumLengthRules) {
    connect();
    // Shorter than the terminator: ignored.
    socket_->readDataToData(OFAsyncSocket::crlfData(), -1, 1, 1);
    spin();
    EXPECT_TRUE(std::isnan(socket_->progressOfRead(nullptr, nullptr, nullptr)));
    // Ten bytes without the terminator at a maximum of ten: closed with code 3.
    socket_->readDataToData(OFAsyncSocket::crlfData(), -1, 10, 2);
    send("0123456789");
    ASSERT_TRUE(runUntil([&] { return rec_.disconnects == 1; }));
    ASSERT_TRUE(rec_.error);
    EXPECT_EQ(rec_.error->domain, kAsyncSocketErrorDomain);
    EXPECT_EQ(rec_.error->code, kAsyncSocketReadMaxedOutError);
    EXPECT_TRUE(rec_.reads.empty());
}

TEST_F(SocketTest, TerminatorEndingExactlyAtTheMaximumCompletes) {
    connect();
    socket_->readDataToData(OFAsyncSocket::crlfData(), -1, 6, 3);
    send("abcd\r\nmore");
    ASSERT_TRUE(runUntil([&] { return !rec_.reads.empty(); }));
    EXPECT_EQ(rec_.reads[0].first, "abcd\r\n");
    EXPECT_EQ(rec_.disconnects, 0);
}

TEST_F(SocketTest, ReadAllAndLengthReads) {
    connect();
    send(std::string(600, 'a'));
    spin();
    socket_->readDataWithTimeout(-1, 4);
    ASSERT_TRUE(runUntil([&] { return !rec_.reads.empty(); }));
    ASSERT_EQ(rec_.reads.size(), 1u);
    EXPECT_EQ(rec_.reads[0].first, std::string(600, 'a'));

    socket_->readDataToLength(5, -1, 5);
    socket_->readDataToLength(0, -1, 6);  // ignored
    send("12");
    spin();
    send("345678");
    ASSERT_TRUE(runUntil([&] { return rec_.reads.size() == 2; }));
    EXPECT_EQ(rec_.reads[1], std::make_pair(std::string("12345"), 5L));
    EXPECT_FALSE(rec_.partials.empty()) << "the first two bytes were reported as partial progress";
}

TEST_F(SocketTest, LargeWriteGoesOutInSlicesOfAtMost4096Bytes) {
    connect();
    socket_->writeData(std::string(10000, 'w'), -1, 9);
    socket_->writeData("", -1, 10);  // ignored
    ASSERT_TRUE(runUntil([&] { return !rec_.writes.empty(); }));
    EXPECT_EQ(rec_.writes, std::vector<long>{9});
    EXPECT_EQ(socket_->writeSlices(), (std::vector<size_t>{4096, 4096, 1808}));
    EXPECT_EQ(receive(10000), std::string(10000, 'w'));
}

TEST_F(SocketTest, ReadTimeOutExtendedByTheDelegateCountsTheExtraTime) {
    core::ManualClock clock;
    connect();
    rec_.extensions = {2.5};
    socket_->readDataToData(OFAsyncSocket::zeroData(), 1.0, -1, 1);
    spin();
    clock.advance(1.0);
    spin();
    ASSERT_EQ(rec_.timeoutAsks, std::vector<double>{1.0});
    EXPECT_EQ(rec_.disconnects, 0);
    clock.advance(2.5);
    spin();
    EXPECT_EQ(rec_.timeoutAsks, (std::vector<double>{1.0, 3.5}));
    ASSERT_EQ(rec_.disconnects, 1);
    EXPECT_EQ(rec_.error->code, kAsyncSocketReadTimeoutError);
}

TEST_F(SocketTest, ConnectTimeOutRunsOnTheInstalledClock) {
    core::ManualClock clock;
    testserver::BlackHole hole;
    core::Error error;
    ASSERT_TRUE(socket_->connectToHost("127.0.0.1", static_cast<uint16_t>(hole.port()), 5.0, &error));
    spin();
    EXPECT_EQ(rec_.disconnects, 0);
    clock.advance(5.0);
    spin();
    ASSERT_EQ(rec_.disconnects, 1);
    EXPECT_EQ(rec_.error->code, kAsyncSocketConnectTimeoutError);
}

TEST_F(SocketTest, ConnectingTwiceThrowsAndAfterDisconnectConnectsAgain) {
    connect();
    core::Error error;
    EXPECT_THROW(socket_->connectToHost("127.0.0.1", static_cast<uint16_t>(port_), -1, &error),
                 core::Exception);
    socket_->disconnect();
    EXPECT_EQ(rec_.disconnects, 1);
    ::close(peer_);
    rec_.connected = false;
    connect();
    EXPECT_TRUE(socket_->isConnected());
}

TEST_F(SocketTest, ConnectingWithoutADelegateThrows) {
    auto lonely = OFAsyncSocket::socketWithDelegate(nullptr);
    core::Error error;
    EXPECT_THROW(lonely->connectToHost("127.0.0.1", 1, -1, &error), core::Exception);
}

TEST_F(SocketTest, CleanEndOfStreamReportsNoErrorThenDisconnects) {
    connect();
    socket_->readDataToData(OFAsyncSocket::zeroData(), -1, -1, 0);
    ::shutdown(peer_, SHUT_WR);
    ASSERT_TRUE(runUntil([&] { return rec_.disconnects == 1; }));
    EXPECT_TRUE(rec_.willDisconnect);
    EXPECT_FALSE(rec_.error);
    EXPECT_EQ(rec_.order, (std::vector<std::string>{"willDisconnect", "didDisconnect"}));
}

TEST_F(SocketTest, LastFrameBeforeThePeerClosesIsStillDelivered) {
    connect();
    send(std::string("ERROR\nmessage:bye\n\n\0", 20));
    ::close(peer_);
    peer_ = -1;
    spin(3);
    socket_->readDataToData(OFAsyncSocket::zeroData(), -1, -1, 0);
    ASSERT_TRUE(runUntil([&] { return rec_.disconnects == 1; }));
    ASSERT_EQ(rec_.reads.size(), 1u);
    EXPECT_EQ(rec_.reads[0].first, std::string("ERROR\nmessage:bye\n\n\0", 20));
    EXPECT_EQ(rec_.order.front(), "read");
}

TEST_F(SocketTest, DisconnectAfterWritingWaitsForTheWriteInProgress) {
    connect();
    socket_->disconnectAfterWriting();
    EXPECT_EQ(rec_.disconnects, 0) << "idle: on the next pass, not inside the call";
    spin();
    EXPECT_EQ(rec_.disconnects, 1);

    rec_ = Recorder{};
    ::close(peer_);
    connect();
    socket_->writeData(std::string(100, 'z'), -1, 1);
    socket_->disconnectAfterWriting();
    socket_->writeData("refused", -1, 2);  // after a disconnect-after call: dropped
    // The deferred disconnect runs at the start of a pass; that pass must not
    // then sleep to the wait's time-out before its caller sees the outcome.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(runUntil([&] { return rec_.disconnects == 1; }, 30));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15))
        << "the disconnect was seen only at the wait's time-out";
    EXPECT_EQ(rec_.writes, std::vector<long>{1});
    EXPECT_EQ(receive(200), std::string(100, 'z'));
}

TEST_F(SocketTest, TlsWaitsForTheWriteBeforeItAndAFailedUpgradeClosesInsteadOfGoingOnInClear) {
    connect();
    socket_->writeData("clear", -1, 1);
    socket_->startTLS({"presence.zz.test"});
    socket_->readDataToData(OFAsyncSocket::zeroData(), -1, -1, 2);
    socket_->writeData("secret", -1, 3);
    // The write queued before the upgrade goes out in clear, then the ClientHello.
    ASSERT_TRUE(runUntil([&] { return !rec_.writes.empty(); }));
    EXPECT_EQ(receive(5), "clear");
    spin();
    EXPECT_EQ(receive(1), "\x16") << "a TLS handshake record follows";
    send(std::string("ready\0", 6));  // not TLS: the upgrade fails
    ASSERT_TRUE(runUntil([&] { return rec_.disconnects == 1; }));
    EXPECT_EQ(rec_.order,
              (std::vector<std::string>{"write", "not secured", "willDisconnect", "didDisconnect"}));
    EXPECT_TRUE(rec_.reads.empty()) << "reads queued after the upgrade wait for it";
    EXPECT_EQ(rec_.writes, std::vector<long>{1}) << "nothing queued after the upgrade leaves in clear";
}

TEST_F(SocketTest, StartRefusedByTheDelegateNeverReportsADisconnect) {
    rec_.allowConnect = false;
    core::Error error;
    EXPECT_FALSE(socket_->connectToHost("127.0.0.1", static_cast<uint16_t>(port_), -1, &error));
    EXPECT_EQ(error.code, kAsyncSocketCanceledError);
    spin();
    EXPECT_EQ(rec_.disconnects, 0);
    EXPECT_FALSE(rec_.willDisconnect);
}

TEST_F(SocketTest, RefusedPortEndsWithThePosixError) {
    core::Error error;
    ASSERT_TRUE(
        socket_->connectToHost("127.0.0.1", static_cast<uint16_t>(testserver::refusedPort()), -1, &error));
    ASSERT_TRUE(runUntil([&] { return rec_.disconnects == 1; }));
    ASSERT_TRUE(rec_.error);
    EXPECT_EQ(rec_.error->domain, "NSPOSIXErrorDomain");
    EXPECT_EQ(rec_.error->code, ECONNREFUSED);
    EXPECT_FALSE(rec_.connected);
}

}  // namespace
}  // namespace presence
