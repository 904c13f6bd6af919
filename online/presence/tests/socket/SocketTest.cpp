// OFAsyncSocket over loopback TCP: the framing edge cases of reads, the
// slicing of writes, time-outs on a stepped clock, and how connections start
// (a host name looked up while the run loop turns) and end. The peer is a
// plain socket the test accepts and drives by hand.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "online/presence/OFAsyncSocket.h"
#include "platform/core/Clock.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "platform/core/testing/LogExpectations.h"
#include "tools/testserver/Transport.h"

namespace presence {
namespace {

// Stands in for the socket's owner and keeps what it is told. The order list mixes reads, writes,
// the TLS outcome and both disconnect calls, so a test can check their sequence; connecting,
// partial reads and time-out questions are not in it. The error stays empty when the socket closes
// without one.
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
    // Returns how many more seconds the read may take and uses up one prepared answer per
    // question. With none left it returns 0, which lets the time-out close the socket.
    double onSocketShouldTimeoutRead(OFAsyncSocket*, long, double elapsed, size_t) override {
        timeoutAsks.push_back(elapsed);
        if (extensions.empty()) return 0;
        const double more = extensions.front();
        extensions.erase(extensions.begin());
        return more;
    }
    void onSocketWillDisconnectWithError(OFAsyncSocket*, const core::Error* e) override {
        willDisconnect = true;
        // Copied, so that the test can look at the error after the call has returned.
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

// A resolver that answers only when the test lets it: each lookup blocks
// its thread until release(), then answers `address` (or fails with
// EAI_NONAME when it is empty). Shared with the lookups' threads, which may
// outlive a test that never releases them.
struct HeldResolver {
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
    std::string address = "127.0.0.1";
    // These two are atomic because the test reads them without taking the mutex, while lookup
    // threads count them up. The open flag is read and set only under the mutex.
    std::atomic<int> asked{0};
    std::atomic<int> answered{0};

    // The returned function holds a shared pointer to the state, so the state lives as long as the
    // last copy of the resolver. That also makes the use count tell how many copies are left, on
    // which answerHandedBack relies.
    static net::HostLookup::Resolver of(const std::shared_ptr<HeldResolver>& held) {
        return [held](const std::string& host, uint16_t port) {
            // Counted before the wait, so that a test can tell that the lookup thread has arrived
            // and is being held.
            ++held->asked;
            std::string address;
            {
                std::unique_lock lock(held->mutex);
                // Waiting on the flag, not just on the signal, means that a release made before
                // the lookup starts is not lost. The unknown-name case below releases first.
                held->released.wait(lock, [&] { return held->open; });
                address = held->address;
            }
            net::HostLookup::Answer answer;
            // Only the one test name is known here. Another name fails in the same way as an empty
            // address, so a wrong name passed on by the socket would show up as an error.
            if (host != "slow.zz.test" || address.empty()) {
                answer.error = EAI_NONAME;
                answer.errorText = "Name or service not known";
            } else {
                answer.addresses.push_back(*net::HostLookup::numericAddress(address, port));
            }
            ++held->answered;
            return answer;
        };
    }
    void release() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        released.notify_all();
    }
};

class SocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::RunLoop::initMain();
        // The address is zeroed and no port is set, so the system picks a free one at bind.
        // getsockname then reads it back for m_port, which lets tests run side by side without
        // agreeing on a port.
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_EQ(::listen(m_listener, 4), 0);
        socklen_t len = sizeof addr;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        // The socket is given a plain pointer to m_rec. Tests that want a fresh recorder therefore
        // assign a new value into it, and TearDown drops the socket while the recorder still
        // exists.
        m_socket = OFAsyncSocket::socketWithDelegate(&m_rec);
    }
    void TearDown() override {
        m_socket = nullptr;
        if (m_peer >= 0) ::close(m_peer);
        ::close(m_listener);
    }

    bool runUntil(const std::function<bool()>& done, double seconds = 5) {
        return core::RunLoop::current()->runUntil(done, seconds);
    }
    // Runs a few passes that do not wait for anything. Tests use it to let pending work happen
    // before checking that something did not, where runUntil would need an event to wait for.
    void spin(int passes = 5) {
        for (int i = 0; i < passes; ++i) core::RunLoop::current()->runOnce(false);
    }
    // Connects the socket and accepts its peer.
    void connect() {
        core::Error error;
        ASSERT_TRUE(m_socket->connectToHost("127.0.0.1", static_cast<uint16_t>(m_port), -1, &error))
            << error.message;
        // This accept blocks without the run loop turning. It works because connectToHost has
        // already started the TCP connection for a numeric address and the system completes it
        // through the listen queue. With a host name the connection starts later, so the lookup
        // test spins before it accepts.
        m_peer = ::accept(m_listener, nullptr, nullptr);
        ASSERT_GE(m_peer, 0);
        ASSERT_TRUE(runUntil([&] { return m_rec.connected; }));
    }
    void send(const std::string& bytes) {
        ASSERT_EQ(::write(m_peer, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    // Reads until n bytes are there, blocking as needed, and returns fewer if the stream ends or
    // fails first. Asking for more than was sent thus also checks that the other end has closed.
    std::string receive(size_t n) {
        std::string out(n, '\0');
        size_t got = 0;
        while (got < n) {
            const ssize_t r = ::read(m_peer, out.data() + got, n - got);
            if (r <= 0) break;
            got += static_cast<size_t>(r);
        }
        out.resize(got);
        return out;
    }

    Recorder m_rec;
    core::Ref<OFAsyncSocket> m_socket;
    int m_listener = -1;
    int m_peer = -1;
    int m_port = 0;
};

TEST_F(SocketTest, TerminatorSplitAcrossTwoArrivalsCompletesWithTheTerminatorLast) {
    connect();
    m_socket->readDataToData(OFAsyncSocket::crlfData(), -1, -1, 7);
    // The first arrival ends in the middle of the two-byte terminator. The search must remember
    // the carriage return, join it with the line feed of the second arrival and deliver the 7
    // bytes "hello\r\n", without the "rest" behind them.
    send("hello\r");
    spin();
    EXPECT_TRUE(m_rec.reads.empty());
    send("\nrest");
    ASSERT_TRUE(runUntil([&] { return !m_rec.reads.empty(); }));
    EXPECT_EQ(m_rec.reads[0], std::make_pair(std::string("hello\r\n"), 7L));
}

TEST_F(SocketTest, SecondFrameOfABurstIsServedFromTheSurplusWithoutReadingTheStream) {
    connect();
    m_socket->readDataToData(OFAsyncSocket::zeroData(), -1, -1, 1);
    // The length is given because the text holds NUL bytes. Both frames go out in one 8-byte
    // write, so the first read leaves "two" and its NUL behind as surplus.
    send(std::string("one\0two\0", 8));
    ASSERT_TRUE(runUntil([&] { return m_rec.reads.size() == 1; }));
    EXPECT_EQ(m_rec.reads[0].first, std::string("one\0", 4));
    // Taken after the first frame was delivered. If the count is still the same after the second
    // one, that frame came from the bytes already held and not from another read of the stream.
    const size_t streamReads = m_socket->streamReadCount();
    m_socket->readDataToData(OFAsyncSocket::zeroData(), -1, -1, 2);
    EXPECT_EQ(m_rec.reads.size(), 1u) << "a dequeue never runs inside the call that queued it";
    ASSERT_TRUE(runUntil([&] { return m_rec.reads.size() == 2; }));
    EXPECT_EQ(m_rec.reads[1], std::make_pair(std::string("two\0", 4), 2L));
    EXPECT_EQ(m_socket->streamReadCount(), streamReads);
}

TEST_F(SocketTest, BurstOfManyFramesComesOutWholeAndInOrder) {
    connect();
    // Each frame is one byte of filler longer than the one before, and its id is its index, so a
    // frame that is cut short, merged or out of order cannot match. All 300 come to 64,840 bytes
    // and are sent before a single read is queued.
    auto frame = [](int i) {
        return "MESSAGE\nid:" + std::to_string(i) + "\n\n" + std::string(50 + i, 'x') + '\0';
    };
    std::string burst;
    for (int i = 0; i < 300; ++i) burst += frame(i);
    send(burst);
    for (int i = 0; i < 300; ++i) m_socket->readDataToData(OFAsyncSocket::zeroData(), -1, -1, i);
    ASSERT_TRUE(runUntil([&] { return m_rec.reads.size() == 300; }));
    for (int i = 0; i < 300; ++i) ASSERT_EQ(m_rec.reads[i], std::make_pair(frame(i), long(i)));
}

// A delivered read's storage is handed to the next read: every kind of read
// after a longer one must still come out with exactly its own bytes.
TEST_F(SocketTest, EachReadAfterALongerOneHoldsOnlyItsOwnBytes) {
    connect();
    const std::string longFrame = std::string(5000, 'L') + '\0';
    // The four parts are 5001, 2, 5 and 4 bytes long. Each short read follows a longer one and
    // uses a different rule: up to a terminator, a fixed length, or whatever is there. Leftovers
    // of the long frame would show as extra bytes.
    send(longFrame + std::string("s\0", 2) + "12345" + "tail");
    m_socket->readDataToData(OFAsyncSocket::zeroData(), -1, -1, 1);
    m_socket->readDataToData(OFAsyncSocket::zeroData(), -1, -1, 2);
    m_socket->readDataToLength(5, -1, 3);
    m_socket->readDataWithTimeout(-1, 4);
    ASSERT_TRUE(runUntil([&] { return m_rec.reads.size() == 4; }));
    EXPECT_EQ(m_rec.reads[0], std::make_pair(longFrame, 1L));
    EXPECT_EQ(m_rec.reads[1], std::make_pair(std::string("s\0", 2), 2L));
    EXPECT_EQ(m_rec.reads[2], std::make_pair(std::string("12345"), 3L));
    EXPECT_EQ(m_rec.reads[3], std::make_pair(std::string("tail"), 4L));
}

TEST_F(SocketTest, MaximumLengthRules) {
    connect();
    // Shorter than the terminator: ignored.
    m_socket->readDataToData(OFAsyncSocket::crlfData(), -1, 1, 1);
    spin();
    // The progress is not a number because no read is current: the request with a maximum of 1 for
    // a 2-byte terminator was dropped and not queued.
    EXPECT_TRUE(std::isnan(m_socket->progressOfRead(nullptr, nullptr, nullptr)));
    // Ten bytes without the terminator at a maximum of ten: closed with code 3.
    m_socket->readDataToData(OFAsyncSocket::crlfData(), -1, 10, 2);
    send("0123456789");
    ASSERT_TRUE(runUntil([&] { return m_rec.disconnects == 1; }));
    ASSERT_TRUE(m_rec.error);
    EXPECT_EQ(m_rec.error->domain, kAsyncSocketErrorDomain);
    EXPECT_EQ(m_rec.error->code, kAsyncSocketReadMaxedOutError);
    EXPECT_TRUE(m_rec.reads.empty());
}

TEST_F(SocketTest, TerminatorEndingExactlyAtTheMaximumCompletes) {
    connect();
    m_socket->readDataToData(OFAsyncSocket::crlfData(), -1, 6, 3);
    // The terminator ends at byte 6, which is exactly the maximum, so the read completes. The
    // "more" behind it arrives in the same burst but must not count against the limit.
    send("abcd\r\nmore");
    ASSERT_TRUE(runUntil([&] { return !m_rec.reads.empty(); }));
    EXPECT_EQ(m_rec.reads[0].first, "abcd\r\n");
    EXPECT_EQ(m_rec.disconnects, 0);
}

TEST_F(SocketTest, ReadAllAndLengthReads) {
    connect();
    // The bytes arrive while no read is queued. The later read without a length must then deliver
    // all 600 at once, not in pieces.
    send(std::string(600, 'a'));
    spin();
    m_socket->readDataWithTimeout(-1, 4);
    ASSERT_TRUE(runUntil([&] { return !m_rec.reads.empty(); }));
    ASSERT_EQ(m_rec.reads.size(), 1u);
    EXPECT_EQ(m_rec.reads[0].first, std::string(600, 'a'));

    m_socket->readDataToLength(5, -1, 5);
    m_socket->readDataToLength(0, -1, 6);  // ignored
    // Two of the five bytes arrive first and are reported as partial progress. The next six
    // complete the read with "345", and "678" stays behind for a later read.
    send("12");
    spin();
    send("345678");
    ASSERT_TRUE(runUntil([&] { return m_rec.reads.size() == 2; }));
    EXPECT_EQ(m_rec.reads[1], std::make_pair(std::string("12345"), 5L));
    EXPECT_FALSE(m_rec.partials.empty()) << "the first two bytes were reported as partial progress";
}

TEST_F(SocketTest, LargeWriteGoesOutInSlicesOfAtMost4096Bytes) {
    connect();
    m_socket->writeData(std::string(10000, 'w'), -1, 9);
    m_socket->writeData("", -1, 10);  // ignored
    ASSERT_TRUE(runUntil([&] { return !m_rec.writes.empty(); }));
    EXPECT_EQ(m_rec.writes, std::vector<long>{9});
    // 4096 + 4096 + 1808 = 10000. The write still counts as one: its tag is reported once, after
    // the last slice.
    EXPECT_EQ(m_socket->writeSlices(), (std::vector<size_t>{4096, 4096, 1808}));
    EXPECT_EQ(receive(10000), std::string(10000, 'w'));
}

TEST_F(SocketTest, ReadTimeOutExtendedByTheDelegateCountsTheExtraTime) {
    core::ManualClock clock;
    connect();
    m_rec.extensions = {2.5};
    m_socket->readDataToData(OFAsyncSocket::zeroData(), 1.0, -1, 1);
    // Lets the read become the current one before the clock moves, since its time-out is counted
    // from there.
    spin();
    clock.advance(1.0);
    spin();
    ASSERT_EQ(m_rec.timeoutAsks, std::vector<double>{1.0});
    EXPECT_EQ(m_rec.disconnects, 0);
    clock.advance(2.5);
    spin();
    // The second question reports the total time, 1.0 + 2.5 = 3.5 seconds, and not just the
    // extension. The recorder has no answer left and returns 0, so the socket closes with the read
    // time-out.
    EXPECT_EQ(m_rec.timeoutAsks, (std::vector<double>{1.0, 3.5}));
    ASSERT_EQ(m_rec.disconnects, 1);
    EXPECT_EQ(m_rec.error->code, kAsyncSocketReadTimeoutError);
}

TEST_F(SocketTest, ConnectTimeOutRunsOnTheInstalledClock) {
    core::ManualClock clock;
    testserver::BlackHole hole;
    core::Error error;
    // The call returns true although the connection does not complete; the failure comes later
    // through the delegate. The spins before and after the advance show that the 5 seconds are
    // taken from the stepped clock and not from real time.
    ASSERT_TRUE(m_socket->connectToHost("127.0.0.1", static_cast<uint16_t>(hole.port()), 5.0, &error));
    spin();
    EXPECT_EQ(m_rec.disconnects, 0);
    clock.advance(5.0);
    spin();
    ASSERT_EQ(m_rec.disconnects, 1);
    EXPECT_EQ(m_rec.error->code, kAsyncSocketConnectTimeoutError);
}

// The run loop's turns while `pending` holds, up to `turns`: each turn runs
// one task, which posts the next.
int turnsWhile(const std::function<bool()>& pending, int turns) {
    int counted = 0;
    std::function<void()> turn = [&] {
        ++counted;
        if (counted < turns) core::RunLoop::current()->post(turn);
    };
    core::RunLoop::current()->post(turn);
    while (pending() && counted < turns) core::RunLoop::current()->runOnce(true);
    return counted;
}

// Waits, without the run loop, for what a lookup's thread does: true once
// `done` holds (false after 5 s, a thread that never got there).
bool threadGotThere(const std::function<bool()>& done) {
    // Uses the real clock and yields the processor. The run loop is left alone on purpose, so that
    // an answer handed to it stays queued until the test spins.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done())
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        else
            std::this_thread::yield();
    return true;
}

// True once the lookup's thread has handed its answer to the run loop (it
// lets go of its resolver, and so of `held`, after that): a spin then runs it.
bool answerHandedBack(const std::shared_ptr<HeldResolver>& held) {
    // A count of 1 means that only the test's own pointer is left. The socket holds a copy of the
    // resolver too, so the test has to give it another resolver or release it first, or this waits
    // in vain.
    return threadGotThere([&] { return held.use_count() == 1; });
}

// A host name is looked up off the run loop: connectToHost returns at once,
// the loop turns while the lookup is held, and the answer connects to the
// address it names, under the name asked for.
TEST_F(SocketTest, AHostNameIsLookedUpWhileTheRunLoopTurnsThenConnects) {
    auto held = std::make_shared<HeldResolver>();
    m_socket->setResolver(HeldResolver::of(held));
    core::Error error;
    ASSERT_TRUE(m_socket->connectToHost("slow.zz.test", static_cast<uint16_t>(m_port), -1, &error))
        << error.message;
    ASSERT_TRUE(threadGotThere([&] { return held->asked == 1; }));
    // Fifty turns while the lookup is still blocked show that connectToHost did not put the wait
    // on the loop's thread. If the answer had come early, the count would fall short of 50.
    EXPECT_EQ(turnsWhile([&] { return held->answered == 0; }, 50), 50)
        << "the loop goes on while the name is looked up";
    EXPECT_FALSE(m_socket->isConnected());
    EXPECT_FALSE(m_rec.connected);
    EXPECT_EQ(held->answered, 0);

    m_socket->setResolver(net::HostLookup::systemResolver);  // the thread's copy stays
    held->release();
    ASSERT_TRUE(answerHandedBack(held));
    // Runs the answer, which starts the TCP connection. The blocking accept below would otherwise
    // wait for a connection that nobody on this thread could start.
    spin();
    m_peer = ::accept(m_listener, nullptr, nullptr);
    ASSERT_GE(m_peer, 0);
    ASSERT_TRUE(runUntil([&] { return m_rec.connected; }));
    EXPECT_EQ(m_socket->connectedHost(), "slow.zz.test");
    m_socket->writeData("hello", -1, 1);
    ASSERT_TRUE(runUntil([&] { return m_rec.writes.size() == 1; }));
    EXPECT_EQ(receive(5), "hello");
}

// How a lookup ends other than by connecting: a name the resolver does not
// know closes the socket with its error; a socket closed, or released,
// before the answer drops the late answer without a word to anyone.
TEST_F(SocketTest, AFailedOrAbandonedLookupEndsTheConnectionAndALateAnswerIsDropped) {
    {
        SCOPED_TRACE("unknown name");
        auto held = std::make_shared<HeldResolver>();
        // An empty address makes the resolver answer EAI_NONAME. Since it is released at once, the
        // lookup runs straight through, and connectToHost still returns true because the error is
        // reported later through the delegate.
        held->address.clear();
        held->release();
        m_socket->setResolver(HeldResolver::of(held));
        core::Error error;
        ASSERT_TRUE(m_socket->connectToHost("slow.zz.test", static_cast<uint16_t>(m_port), -1, &error));
        ASSERT_TRUE(runUntil([&] { return m_rec.disconnects == 1; }));
        ASSERT_TRUE(m_rec.error);
        EXPECT_EQ(m_rec.error->domain, "kCFStreamErrorDomainNetDB");
        EXPECT_EQ(m_rec.error->code, EAI_NONAME);
        EXPECT_FALSE(m_rec.connected);
    }
    {
        SCOPED_TRACE("closed before the answer");
        m_rec = Recorder();
        auto held = std::make_shared<HeldResolver>();
        m_socket->setResolver(HeldResolver::of(held));
        core::Error error;
        ASSERT_TRUE(m_socket->connectToHost("slow.zz.test", static_cast<uint16_t>(m_port), -1, &error));
        ASSERT_TRUE(threadGotThere([&] { return held->asked == 1; }));
        // Closing while the lookup is held must report didDisconnect inside the call, and without
        // willDisconnect. The order list is checked again after the late answer has run, to show
        // that it added nothing.
        m_socket->disconnect();
        EXPECT_EQ(m_rec.disconnects, 1);
        m_socket->setResolver(net::HostLookup::systemResolver);
        held->release();
        ASSERT_TRUE(answerHandedBack(held));
        spin();
        EXPECT_FALSE(m_rec.connected) << "the late answer connects nothing";
        EXPECT_EQ(m_rec.disconnects, 1);
        EXPECT_EQ(m_rec.order, (std::vector<std::string>{"didDisconnect"}));
    }
    {
        SCOPED_TRACE("released before the answer");
        // This case has its own recorder and socket, so that dropping the reference really frees
        // the socket. The recorder is declared first and therefore outlives it.
        Recorder gone;
        auto held = std::make_shared<HeldResolver>();
        core::Ref<OFAsyncSocket> socket = OFAsyncSocket::socketWithDelegate(&gone);
        socket->setResolver(HeldResolver::of(held));
        core::Error error;
        ASSERT_TRUE(socket->connectToHost("slow.zz.test", static_cast<uint16_t>(m_port), -1, &error));
        ASSERT_TRUE(threadGotThere([&] { return held->asked == 1; }));
        socket = nullptr;  // freed: the answer must not reach it
        held->release();
        ASSERT_TRUE(answerHandedBack(held));
        spin();
        EXPECT_FALSE(gone.connected);
    }
}

TEST_F(SocketTest, ConnectingTwiceThrowsAndAfterDisconnectConnectsAgain) {
    connect();
    core::Error error;
    // A second connect on a connected socket throws instead of returning false with an error.
    // After disconnect the same socket can be used again; the connected flag is cleared first,
    // because connect waits for it.
    EXPECT_THROW(m_socket->connectToHost("127.0.0.1", static_cast<uint16_t>(m_port), -1, &error),
                 core::Exception);
    m_socket->disconnect();
    EXPECT_EQ(m_rec.disconnects, 1);
    ::close(m_peer);
    m_rec.connected = false;
    connect();
    EXPECT_TRUE(m_socket->isConnected());
}

TEST_F(SocketTest, ConnectingWithoutADelegateThrows) {
    auto lonely = OFAsyncSocket::socketWithDelegate(nullptr);
    core::Error error;
    EXPECT_THROW(lonely->connectToHost("127.0.0.1", 1, -1, &error), core::Exception);
}

TEST_F(SocketTest, CleanEndOfStreamReportsNoErrorThenDisconnects) {
    connect();
    m_socket->readDataToData(OFAsyncSocket::zeroData(), -1, -1, 0);
    ::shutdown(m_peer, SHUT_WR);
    ASSERT_TRUE(runUntil([&] { return m_rec.disconnects == 1; }));
    EXPECT_TRUE(m_rec.willDisconnect);
    EXPECT_FALSE(m_rec.error);
    EXPECT_EQ(m_rec.order, (std::vector<std::string>{"willDisconnect", "didDisconnect"}));
}

TEST_F(SocketTest, LastFrameBeforeThePeerClosesIsStillDelivered) {
    connect();
    send(std::string("ERROR\nmessage:bye\n\n\0", 20));
    ::close(m_peer);
    // Marks the descriptor as closed so that TearDown does not close the same number twice.
    m_peer = -1;
    // Gives the data and the end of the stream time to arrive before a read is queued. The 20-byte
    // frame must still be delivered, and before the disconnect calls, since it may hold the
    // server's reason for closing.
    spin(3);
    m_socket->readDataToData(OFAsyncSocket::zeroData(), -1, -1, 0);
    ASSERT_TRUE(runUntil([&] { return m_rec.disconnects == 1; }));
    ASSERT_EQ(m_rec.reads.size(), 1u);
    EXPECT_EQ(m_rec.reads[0].first, std::string("ERROR\nmessage:bye\n\n\0", 20));
    EXPECT_EQ(m_rec.order.front(), "read");
}

TEST_F(SocketTest, DisconnectAfterWritingWaitsForTheWriteInProgress) {
    connect();
    m_socket->disconnectAfterWriting();
    EXPECT_EQ(m_rec.disconnects, 0) << "idle: on the next pass, not inside the call";
    spin();
    EXPECT_EQ(m_rec.disconnects, 1);

    m_rec = Recorder{};
    ::close(m_peer);
    connect();
    m_socket->writeData(std::string(100, 'z'), -1, 1);
    m_socket->disconnectAfterWriting();
    // Must vanish without a trace: no second tag in the list of writes and no bytes at the peer.
    m_socket->writeData("refused", -1, 2);  // after a disconnect-after call: dropped
    // The deferred disconnect runs at the start of a pass; that pass must not
    // then sleep to the wait's time-out before its caller sees the outcome.
    const auto start = std::chrono::steady_clock::now();
    // The limit is 30 seconds and the elapsed time must stay under 15, so a pass that slept until
    // the limit would be told apart from one that returned promptly.
    ASSERT_TRUE(runUntil([&] { return m_rec.disconnects == 1; }, 30));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15))
        << "the disconnect was seen only at the wait's time-out";
    EXPECT_EQ(m_rec.writes, std::vector<long>{1});
    // Asks for 200 bytes and gets 100. The short result shows that the whole write arrived, that
    // nothing followed it and that the stream has ended.
    EXPECT_EQ(receive(200), std::string(100, 'z'));
}

TEST_F(SocketTest, TlsWaitsForTheWriteBeforeItAndAFailedUpgradeClosesInsteadOfGoingOnInClear) {
    core::testing::LogExpectations log;
    log.expect("TLS failed: ");
    connect();
    m_socket->writeData("clear", -1, 1);
    // The upgrade takes its place in the queue: the write before it finishes first, and the read
    // and write after it wait for the handshake to succeed.
    m_socket->startTLS({"presence.zz.test"});
    m_socket->readDataToData(OFAsyncSocket::zeroData(), -1, -1, 2);
    m_socket->writeData("secret", -1, 3);
    // The write queued before the upgrade goes out in clear, then the ClientHello.
    ASSERT_TRUE(runUntil([&] { return !m_rec.writes.empty(); }));
    EXPECT_EQ(receive(5), "clear");
    spin();
    EXPECT_EQ(receive(1), "\x16") << "a TLS handshake record follows";
    // These bytes would satisfy the queued read if they were taken as plain data. They must
    // instead fail the handshake, which closes the socket with the read and the "secret" write
    // undone.
    send(std::string("ready\0", 6));  // not TLS: the upgrade fails
    ASSERT_TRUE(runUntil([&] { return m_rec.disconnects == 1; }));
    EXPECT_EQ(m_rec.order,
              (std::vector<std::string>{"write", "not secured", "willDisconnect", "didDisconnect"}));
    EXPECT_TRUE(m_rec.reads.empty()) << "reads queued after the upgrade wait for it";
    EXPECT_EQ(m_rec.writes, std::vector<long>{1}) << "nothing queued after the upgrade leaves in clear";
}

TEST_F(SocketTest, StartRefusedByTheDelegateNeverReportsADisconnect) {
    m_rec.allowConnect = false;
    core::Error error;
    EXPECT_FALSE(m_socket->connectToHost("127.0.0.1", static_cast<uint16_t>(m_port), -1, &error));
    // The refusal is reported through the return value and the error argument alone. No connection
    // existed, so neither disconnect call may follow, even after the loop has turned.
    EXPECT_EQ(error.code, kAsyncSocketCanceledError);
    spin();
    EXPECT_EQ(m_rec.disconnects, 0);
    EXPECT_FALSE(m_rec.willDisconnect);
}

TEST_F(SocketTest, RefusedPortEndsWithThePosixError) {
    core::Error error;
    // The start itself succeeds, and the refusal comes in while the loop runs. It reaches the
    // delegate with the system's own error number, not with one of the socket's codes.
    ASSERT_TRUE(
        m_socket->connectToHost("127.0.0.1", static_cast<uint16_t>(testserver::refusedPort()), -1, &error));
    ASSERT_TRUE(runUntil([&] { return m_rec.disconnects == 1; }));
    ASSERT_TRUE(m_rec.error);
    EXPECT_EQ(m_rec.error->domain, "NSPOSIXErrorDomain");
    EXPECT_EQ(m_rec.error->code, ECONNREFUSED);
    EXPECT_FALSE(m_rec.connected);
}

// The text a log line shows for a socket: its two ends, its queues, how far
// the current read and write have come, the state of each direction and
// the disconnect it waits for.
TEST_F(SocketTest, DescriptionTellsTheEndsTheQueuesAndTheProgress) {
    const std::string self = core::format("<AsyncSocket %p ", static_cast<const void*>(m_socket.get()));
    EXPECT_EQ(m_socket->description(),
              self +
                  "local nowhere remote nowhere has queued 0 reads 0 writes, no current read, no current "
                  "write, read stream not open, write stream not open, not connected>");
    connect();
    const std::string ends = core::format("local 127.0.0.1 %u remote 127.0.0.1 %u ",
                                          unsigned(m_socket->localPort()), unsigned(m_port));
    m_socket->readDataToLength(8, -1, 1);
    m_socket->readDataToData(OFAsyncSocket::zeroData(), -1, -1, 2);
    send("abc");
    // Waits until the three bytes are counted, since the text below depends on them: 3 of 8 is
    // 37.5 percent, shown as 37. The second read is still waiting, which gives the 1 queued read,
    // and the open reads keep the pending disconnect from happening.
    ASSERT_TRUE(runUntil([&] {
        size_t done = 0;
        m_socket->progressOfRead(nullptr, &done, nullptr);
        return done == 3;
    }));
    m_socket->disconnectAfterReading();
    EXPECT_EQ(
        m_socket->description(),
        self + ends +
            "has queued 1 reads 0 writes, currently read 3 bytes (37% done), no current write, read stream "
            "open, write stream open, will disconnect after reads>");
}

}  // namespace
}  // namespace presence
