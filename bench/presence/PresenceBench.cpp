// The presence connection's framing. The same bytes — 10,000 MESSAGE frames
// of about 1 KB of XML in one burst, and one 100 KB frame arriving in
// 1460-byte pieces — go through OFAsyncSocket's read path from memory (no
// TLS, no socket) and through a plain memchr splitter that copies each frame
// out; the goal is at most 1.5 times the splitter's time. The big frame comes
// again and again on one open connection (a socket per frame measured the
// socket's set-up and teardown, not its reading). The read path is
// measured served directly and through the run loop's passes (each completed
// read schedules the next on a later pass). The burst over loopback TCP and
// over TLS from the test server's presence face, and the XML decoding of one
// body, are reported on their own lines. Each side of a row witnesses its
// work (bench::witnessWork): the frames delivered whole.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "bench/common/BenchSupport.h"
#include "online/kernel/xml/OFXmlDocument.h"
#include "online/presence/OFAsyncSocket.h"
#include "online/presence/OFCRVStompClient.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/net/TrustRegistry.h"
#include "tools/testserver/TestServer.h"

namespace {

using presence::OFAsyncSocket;

constexpr int kFrames = 10000;
constexpr size_t kPiece = 1460;

std::string xmlBody(int i) {
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resources>";
    while (body.size() < 960)
        body += "<user><id>" + std::to_string(i) + "</id><name>Player " + std::to_string(i) +
                "</name><online>true</online></user>";
    return body + "</resources>";
}

std::string frame(int i) {
    return "MESSAGE\ndestination:/queue/presence.1.abc\nmessage-id:S1-" + std::to_string(i) +
           "\ncontent-type:text/xml\n\n" + xmlBody(i) + "\n" + std::string(1, '\0');
}

const std::string& burst() {
    static const std::string bytes = [] {
        std::string b;
        for (int i = 0; i < kFrames; ++i) b += frame(i);
        return b;
    }();
    return bytes;
}

const std::string& bigFrame() {
    static const std::string bytes = [] {
        std::string body;
        for (int i = 0; body.size() < 100 * 1024; ++i) body += xmlBody(i);
        return "MESSAGE\nmessage-id:S1-1\n\n" + body + "\n" + std::string(1, '\0');
    }();
    return bytes;
}

// Bytes in memory as the socket's stream: `available` grows as pieces "arrive".
class MemoryStream : public presence::SocketStream {
public:
    explicit MemoryStream(const std::string& bytes) : bytes_(bytes) {}
    long read(char* buffer, size_t size) override {
        if (pos_ == available_) return kWouldBlock;
        const size_t n = std::min(size, available_ - pos_);
        std::memcpy(buffer, bytes_.data() + pos_, n);
        pos_ += n;
        return static_cast<long>(n);
    }
    long write(const char*, size_t size) override { return static_cast<long>(size); }
    core::Error error() const override { return {}; }
    void arrive(size_t n) { available_ = std::min(bytes_.size(), available_ + n); }

private:
    const std::string& bytes_;
    size_t pos_ = 0;
    size_t available_ = 0;
};

// The same frame arriving again and again on an open connection: `bytes`
// repeated without end, `available` counted from the first copy's start.
class RepeatingStream : public presence::SocketStream {
public:
    explicit RepeatingStream(const std::string& bytes) : bytes_(bytes) {}
    long read(char* buffer, size_t size) override {
        if (pos_ == available_) return kWouldBlock;
        const size_t at = pos_ % bytes_.size();
        const size_t n = std::min({size, available_ - pos_, bytes_.size() - at});
        std::memcpy(buffer, bytes_.data() + at, n);
        pos_ += n;
        return static_cast<long>(n);
    }
    long write(const char*, size_t size) override { return static_cast<long>(size); }
    core::Error error() const override { return {}; }
    void arrive(size_t n) { available_ += n; }

private:
    const std::string& bytes_;
    size_t pos_ = 0;
    size_t available_ = 0;
};

// Reads NUL-ended frames one after the other, as the STOMP client does.
struct FrameReader : presence::OFAsyncSocketDelegate {
    OFAsyncSocket* socket = nullptr;
    int frames = 0;
    size_t bytes = 0;
    void onSocketDidReadData(OFAsyncSocket*, const std::string& data, long) override {
        ++frames;
        bytes += data.size();
        socket->readDataToData(OFAsyncSocket::zeroData(), -1, -1, 0);
    }
};

void drainLoop() {
    while (core::RunLoop::current()->runOnce(false)) {
    }
}

// The baseline: receives from the same memory stream in the same 16 KB
// reads into a flat buffer, finds each NUL with memchr and copies the frame
// out, as a plain splitter over a socket would.
void BM_Burst_MemchrSplitter(benchmark::State& state) {
    const std::string& bytes = burst();
    std::string buffer(bytes.size() + OFAsyncSocket::kReadChunk, '\0');
    double delivered = 0;
    for (auto _ : state) {
        MemoryStream stream(bytes);
        stream.arrive(bytes.size());
        int frames = 0;
        size_t filled = 0, start = 0, scanned = 0;
        for (;;) {
            const void* nul = std::memchr(buffer.data() + scanned, '\0', filled - scanned);
            if (!nul) {
                const long n = stream.read(buffer.data() + filled, OFAsyncSocket::kReadChunk);
                if (n <= 0) break;
                scanned = filled;
                filled += static_cast<size_t>(n);
                continue;
            }
            const size_t stop = static_cast<size_t>(static_cast<const char*>(nul) - buffer.data()) + 1;
            std::string block(buffer.data() + start, stop - start);
            benchmark::DoNotOptimize(block.data());
            start = scanned = stop;
            ++frames;
        }
        if (frames != kFrames) state.SkipWithError("wrong frame count");
        delivered += frames;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    bench::witnessWork(state, delivered);
}
BENCHMARK(BM_Burst_MemchrSplitter)->Unit(benchmark::kMillisecond);

// `viaRunLoop`: each next read is served on a later run-loop pass, as in the
// program; otherwise the test serves it at once.
void burstThroughSocket(benchmark::State& state, bool viaRunLoop) {
    core::RunLoop::initMain();
    const std::string& bytes = burst();
    double delivered = 0;
    for (auto _ : state) {
        FrameReader reader;
        auto socket = OFAsyncSocket::socketWithDelegate(&reader);
        reader.socket = socket.get();
        auto stream = std::make_unique<MemoryStream>(bytes);
        stream->arrive(bytes.size());
        socket->adoptStream(std::move(stream), "memory", 0);
        socket->readDataToData(OFAsyncSocket::zeroData(), -1, -1, 0);
        while (reader.frames < kFrames) {
            if (viaRunLoop)
                core::RunLoop::current()->runOnce(false);
            else
                socket->serveNowForBenchmark();
        }
        socket->setDelegate(nullptr);
        socket->disconnect();
        drainLoop();
        delivered += reader.frames;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    bench::witnessWork(state, delivered);
}
void BM_Burst_SocketReadPath(benchmark::State& state) {
    burstThroughSocket(state, false);
}
void BM_Burst_SocketReadPath_RunLoop(benchmark::State& state) {
    burstThroughSocket(state, true);
}
BENCHMARK(BM_Burst_SocketReadPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Burst_SocketReadPath_RunLoop)->Unit(benchmark::kMillisecond);

// One 100 KB frame after another on an open connection, each arriving in
// 1460-byte pieces: the splitter keeps its buffer, the socket its queue, as
// a long-lived presence connection does.
void BM_BigFrame_MemchrSplitter(benchmark::State& state) {
    const std::string& bytes = bigFrame();
    std::string pending;
    size_t at = 0;  // in the endless repetition of the frame
    double delivered = 0;
    for (auto _ : state) {
        size_t frames = 0;
        while (frames == 0) {
            const size_t offset = at % bytes.size();
            const size_t n = std::min(kPiece, bytes.size() - offset);
            const size_t before = pending.size();
            pending.append(bytes, offset, n);
            at += n;
            if (const void* nul = std::memchr(pending.data() + before, '\0', n)) {
                const size_t stop = static_cast<size_t>(static_cast<const char*>(nul) - pending.data()) + 1;
                std::string block = pending.substr(0, stop);
                benchmark::DoNotOptimize(block.data());
                pending.erase(0, stop);
                ++frames;
            }
        }
        delivered += double(frames);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    bench::witnessWork(state, delivered);
}
BENCHMARK(BM_BigFrame_MemchrSplitter)->Unit(benchmark::kMicrosecond);

void BM_BigFrame_SocketReadPath(benchmark::State& state) {
    core::RunLoop::initMain();
    const std::string& bytes = bigFrame();
    FrameReader reader;
    auto socket = OFAsyncSocket::socketWithDelegate(&reader);
    reader.socket = socket.get();
    auto owned = std::make_unique<RepeatingStream>(bytes);
    RepeatingStream* stream = owned.get();
    socket->adoptStream(std::move(owned), "memory", 0);
    socket->readDataToData(OFAsyncSocket::zeroData(), -1, -1, 0);
    socket->serveNowForBenchmark();  // takes the read; nothing has arrived yet
    const int framesBefore = reader.frames;
    for (auto _ : state) {
        const int before = reader.frames;
        while (reader.frames == before) {
            stream->arrive(kPiece);
            socket->serveNowForBenchmark();
        }
    }
    if (reader.bytes != size_t(reader.frames) * bytes.size()) state.SkipWithError("frames cut wrong");
    bench::witnessWork(state, reader.frames - framesBefore);
    socket->setDelegate(nullptr);
    socket->disconnect();
    drainLoop();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_BigFrame_SocketReadPath)->Unit(benchmark::kMicrosecond);

// The burst written by a thread into a loopback TCP connection, read by the
// socket on the run loop.
void BM_Burst_LoopbackTcp(benchmark::State& state) {
    core::RunLoop::initMain();
    const std::string& bytes = burst();
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener, 4);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    double delivered = 0;
    for (auto _ : state) {
        FrameReader reader;
        auto socket = OFAsyncSocket::socketWithDelegate(&reader);
        reader.socket = socket.get();
        core::Error error;
        socket->connectToHost("127.0.0.1", ntohs(addr.sin_port), -1, &error);
        const int peer = ::accept(listener, nullptr, nullptr);
        std::thread writer([&] {
            size_t at = 0;
            while (at < bytes.size()) {
                const ssize_t n = ::write(peer, bytes.data() + at, bytes.size() - at);
                if (n <= 0) break;
                at += static_cast<size_t>(n);
            }
        });
        socket->readDataToData(OFAsyncSocket::zeroData(), -1, -1, 0);
        core::RunLoop::current()->runUntil([&] { return reader.frames == kFrames; }, 60);
        writer.join();
        ::close(peer);
        socket->setDelegate(nullptr);
        socket->disconnect();
        drainLoop();
        if (reader.frames != kFrames) state.SkipWithError("frames lost");
        delivered += reader.frames;
    }
    ::close(listener);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    bench::witnessWork(state, delivered);
}
BENCHMARK(BM_Burst_LoopbackTcp)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same 10,000 bodies pushed over TLS by the test server's presence face
// to the STOMP client (the server's own framing and writes included).
struct Counter : presence::OFCRVStompClientDelegate {
    int messages = 0;
    int connects = 0;
    void stompClientMessageReceived(presence::OFCRVStompClient*, const std::string&,
                                    const std::map<std::string, std::string>&) override {
        ++messages;
    }
    void stompClientDidConnect(presence::OFCRVStompClient*) override { ++connects; }
};

void BM_Burst_Tls(benchmark::State& state) {
    core::RunLoop::initMain();
    testserver::TestServer srv;
    net::TrustRegistry::addAnchor(srv.caPem());
    net::TrustRegistry::mapHost(testserver::TestServer::presenceHost(), srv.presencePort(), "127.0.0.1");
    const int user = srv.model().addUser("Bench");
    const std::string queue = srv.model().issuePresenceQueue(user);
    Counter counter;
    auto client = presence::OFCRVStompClient::clientWithHost(
        testserver::TestServer::presenceHost(), static_cast<uint32_t>(srv.presencePort()),
        std::to_string(user), srv.model().grantAccessToken(user), &counter, true);
    auto tick = core::Timer::scheduledTimer(
        0.001, [](core::Timer*) {}, true);
    core::RunLoop::current()->runUntil([&] { return counter.connects == 1; }, 10);
    client->subscribeToDestination(queue, {{"auto-delete", "true"}, {"exclusive", "true"}});
    core::RunLoop::current()->runUntil(
        [&] { return srv.presence().waitForFrame("SUBSCRIBE", std::chrono::milliseconds(0)).has_value(); },
        10);
    std::vector<std::string> bodies;
    for (int i = 0; i < kFrames; ++i) bodies.push_back(xmlBody(i));
    double delivered = 0;
    for (auto _ : state) {
        counter.messages = 0;
        for (const std::string& body : bodies) srv.presence().push(user, body);
        core::RunLoop::current()->runUntil([&] { return counter.messages == kFrames; }, 60);
        if (counter.messages != kFrames) state.SkipWithError("frames lost");
        delivered += counter.messages;
    }
    bench::witnessWork(state, delivered);
    tick->invalidate();
    client->setDelegate(nullptr);
    client = nullptr;
    drainLoop();
    srv.stop();
    net::TrustRegistry::reset();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * burst().size()));
}
BENCHMARK(BM_Burst_Tls)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_XmlDecode_OneBody(benchmark::State& state) {
    const std::string body = xmlBody(7);
    for (auto _ : state) {
        core::Ref<OFXmlDocument> document = OFXmlDocument::xmlDocumentWithData(body);
        if (!document || document->parseErrorCode() != 0) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(document.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_XmlDecode_OneBody)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runWithRatios(argc, argv,
                                {
                                    {"10,000 x 1 KB frames, one burst: read path vs memchr",
                                     "BM_Burst_SocketReadPath", "BM_Burst_MemchrSplitter"},
                                    {"the same through run-loop passes vs memchr",
                                     "BM_Burst_SocketReadPath_RunLoop", "BM_Burst_MemchrSplitter"},
                                    {"100 KB frame in 1460-byte pieces: read path vs memchr",
                                     "BM_BigFrame_SocketReadPath", "BM_BigFrame_MemchrSplitter"},
                                    {"the burst over loopback TCP vs from memory", "BM_Burst_LoopbackTcp",
                                     "BM_Burst_SocketReadPath_RunLoop"},
                                    {"the burst over TLS (test server) vs loopback TCP",
                                     "BM_Burst_Tls/iterations:3", "BM_Burst_LoopbackTcp"},
                                },
                                "(goal for the read path: ratio <= 1.5)");
}
