/*
 * Ties the listeners, certificates, rules, model and log into one local server. An HTTP connection
 * acts out its assigned fault, sets up TLS if needed and then loops over requests: receive parses
 * and logs each one, answer picks the reply from a rule, an endpoint or a stored file, and handle
 * delivers it. Presence connections go to PresenceFace, whose piped requests come back through the
 * same receive step. A log entry is added before its delivery and completed afterwards by sequence
 * number. Stopping sets one flag first, which ends timed waits, and then stops the listeners.
 */
#include "tools/testserver/TestServer.h"

#include <strings.h>
#include <sys/socket.h>

#include <cctype>
#include <fstream>
#include <stdexcept>

#include "tools/testserver/Endpoints.h"
#include "tools/testserver/FormDecoding.h"
#include "tools/testserver/HttpConn.h"
#include "tools/testserver/WebPages.h"

namespace testserver {

namespace {

std::vector<std::string> faceHostNames() {
    std::vector<std::string> names;
    for (const char* face : kFaceNames) names.push_back(std::string(face) + ".zz.test");
    return names;
}

// The good certificate's names: every HTTP face and the presence host.
std::vector<std::string> certificateNames() {
    std::vector<std::string> names = faceHostNames();
    names.push_back(TestServer::presenceHost());
    return names;
}

std::string lower(std::string s) {
    // tolower is undefined for negative values, so each char passes through unsigned char first.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The first matching entry wins, so the order of the tables and of their rows decides between
// overlapping patterns. The tables are collected once, on the first call. The method must match
// exactly, so a HEAD does not find a GET entry.
const Endpoint* findEndpoint(const std::string& face, const std::string& method, const std::string& path) {
    static const std::vector<std::span<const Endpoint>> tables = allEndpointTables();
    for (std::span<const Endpoint> table : tables)
        for (const Endpoint& e : table)
            if (face == e.face && method == e.method && pathMatches(e.pattern, path)) return &e;
    return nullptr;
}

// What the store and affiliate hosts show for a link: the host and the
// path asked for, escaped.
std::string linkHostPage(const std::string& face, const std::string& path) {
    // The path comes percent-decoded and may hold characters such as < or &, so it is escaped to
    // show as text.
    return "<html><head><title>" + xmlEscape(face) + "</title></head><body><p>" + xmlEscape(face) +
           ".zz.test: /" + xmlEscape(path) + "</p></body></html>\n";
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // A failed open leaves the stream in a failed state, so this check after the write covers it
    // too.
    if (!out) throw std::runtime_error("testserver: cannot write " + path);
}

}  // namespace

// --- faces -----------------------------------------------------------------------

int Face::port() const {
    // 0 means there is no listener, as for the plain HTTP face when options_.plainHttp is off.
    return listener_ ? listener_->port() : 0;
}

void Face::setCertProfile(CertProfile profile) {
    // Read at each handshake, so a change affects later connections and not those already past
    // theirs.
    profile_ = profile;
}

void Face::dropConnections() {
    if (listener_) listener_->dropConnections();
}

// --- the server ----------------------------------------------------------------

TestServer::TestServer(Options options)
    : options_(std::move(options)),
      pki_(certificateNames()),
      model_(ModelOptions{options_.seed, options_.randomSeed, options_.accessTokenLifetime,
                          options_.strictNonces, options_.allowPlaintext, options_.wallClock,
                          options_.presenceOnBootstrap}),
      log_(options_.onEvent) {
    // The pages are in the model before any listener accepts, so the first request can already
    // find them.
    putSampleWebPages(model_, options_.seed.appId);
    https_.listener_ = std::make_unique<Listener>(
        "https", [this](Stream& s, int n, ConnectionFault f) { serve(s, n, f, Transport::Https, "https"); });
    // The callback sends requests piped over a presence session through answerPiped, so the same
    // rules, endpoints and log apply to them.
    presence_ =
        std::make_unique<PresenceFace>(model_, [this](Request r) { return answerPiped(std::move(r)); });
    presenceListener_.listener_ = std::make_unique<Listener>(
        "presence", [this](Stream& s, int n, ConnectionFault f) { servePresence(s, n, f); });
    if (options_.plainHttp)
        http_.listener_ = std::make_unique<Listener>(
            "http", [this](Stream& s, int n, ConnectionFault f) { serve(s, n, f, Transport::Http, "http"); });
    // Accepting starts once both faces are in place, so connection threads
    // see them complete.
    https_.listener_->start();
    if (http_.listener_) http_.listener_->start();
    presenceListener_.listener_->start();
}

TestServer::~TestServer() {
    stop();
}

void TestServer::stop() {
    {
        // The flag changes under waitMutex_ so that a thread in wait cannot test it, miss the
        // notify and then sleep on for its full time.
        std::lock_guard<std::mutex> g(waitMutex_);
        // Only the first caller goes on; the destructor's call after an explicit stop returns
        // here.
        if (stopping_.exchange(true)) return;
    }
    // Waiting deliveries and held requests are woken before the listeners stop, so their threads
    // are not left sitting out a delay.
    waitChanged_.notify_all();
    rules_.releaseAll();
    if (https_.listener_) https_.listener_->stop();
    if (http_.listener_) http_.listener_->stop();
    presence_->stop();
    presenceListener_.listener_->stop();
}

int TestServer::plainPort() const {
    return http_.port();
}

std::vector<std::string> TestServer::hostNames() const {
    return faceHostNames();
}

std::string TestServer::baseUrl() const {
    return url("api", "");
}

std::string TestServer::url(const std::string& face, const std::string& path) const {
    return "https://" + face + ".zz.test:" + std::to_string(port()) + "/" + path;
}

bool TestServer::wait(std::chrono::milliseconds d) {
    std::unique_lock<std::mutex> g(waitMutex_);
    // Gives true after the full time and false as soon as the server stops. The predicate keeps a
    // spurious wakeup from ending the wait early.
    waitChanged_.wait_for(g, d, [this] { return stopping_.load(); });
    return !stopping_;
}

std::string TestServer::faceOf(const std::string& hostHeader, Transport transport) const {
    const std::string host = lower(hostHeader);
    // The port is part of the match: with port 8443, "LOCALHOST:8443" gives "api", but "localhost"
    // alone gives "", which answer turns into a 421.
    const std::string suffix = ":" + std::to_string(transport == Transport::Https ? port() : plainPort());
    if (host == "127.0.0.1" + suffix || host == "localhost" + suffix) return "api";
    // The oauth host is answered as the api face, so both share one set of endpoints and rules.
    for (const char* face : kFaceNames)
        if (host == std::string(face) + ".zz.test" + suffix)
            return std::string(face) == "oauth" ? "api" : face;
    return "";
}

void TestServer::serve(Stream& stream, int number, ConnectionFault fault, Transport transport,
                       const std::string& listener) {
    // The entry must exist before a fault is acted out, since every outcome is written into it
    // through ended.
    log_.addConnection(ConnectionEntry{number, listener, fault, transport == Transport::Https, "", "open"});
    auto ended = [&](std::string outcome) { log_.updateConnection(listener, number, std::move(outcome)); };
    if (actOutFault(stream, fault, ended)) return;
    if (transport == Transport::Https) {
        // LegacyTls is not finished by actOutFault; it only swaps the TLS context here, and the
        // connection then goes on as usual.
        SSL_CTX* ctx =
            fault == ConnectionFault::LegacyTls ? pki_.legacyContext() : pki_.context(https_.certProfile());
        std::string error;
        if (!stream.acceptTls(ctx, &error)) return ended("handshake failed: " + error);
        log_.updateConnection(listener, number, "open", stream.sni());
    }
    HttpConn conn(stream);
    for (;;) {
        std::string error;
        std::optional<Request> request = conn.next(&error);
        // An empty error means the peer closed without a problem to report; otherwise the text
        // becomes the logged outcome.
        if (!request) return ended(error.empty() ? "closed by the peer" : error);
        // Set before handle, because the transport decides both the port expected in the Host
        // header and the scheme of the URL that is verified.
        request->connection = number;
        request->transport = transport;
        request->sni = stream.sni();
        if (!handle(conn, stream, std::move(*request))) return ended("closed by the server");
    }
}

// Returns true when the fault has used up the connection, so the caller must stop. In the returns
// below, the comma operator logs the outcome first and then yields true.
bool TestServer::actOutFault(Stream& stream, ConnectionFault fault,
                             const std::function<void(std::string)>& ended) {
    char hello[4096];
    switch (fault) {
        case ConnectionFault::Close:
            stream.close(false);
            return ended("closed after accept"), true;
        case ConnectionFault::Reset:
            stream.close(true);
            return ended("reset after accept"), true;
        case ConnectionFault::Silence:
            stream.drain();
            return ended("silent until the peer left"), true;
        case ConnectionFault::Plaintext:
            stream.write("This listener does not speak TLS today.\r\n");
            stream.close(false);
            return ended("sent plaintext"), true;
        case ConnectionFault::StallAfterClientHello:
            // The bytes read are dropped; the read only makes the stall begin after the client has
            // sent something.
            stream.read(hello, sizeof hello);
            stream.drain();
            return ended("stalled after ClientHello"), true;
        case ConnectionFault::AlertThenClose: {
            stream.read(hello, sizeof hello);
            // A TLS alert record: fatal (2), handshake_failure (40).
            static const char kAlert[] = {0x15, 0x03, 0x03, 0x00, 0x02, 0x02, 0x28};
            // The size is passed explicitly because the record contains a zero byte: taken as a C
            // string, the 7 bytes would end after the first 3.
            stream.write(std::string_view(kAlert, sizeof kAlert));
            stream.close(false);
            return ended("alert sent"), true;
        }
        // Faults not handled above leave the stream untouched for the caller to go on with.
        default:
            return false;
    }
}

void TestServer::servePresence(Stream& stream, int number, ConnectionFault fault) {
    log_.addConnection(ConnectionEntry{number, "presence", fault, true, "", "open"});
    auto ended = [&](std::string outcome) { log_.updateConnection("presence", number, std::move(outcome)); };
    if (actOutFault(stream, fault, ended)) return;
    // A client must not write before TLS: the first byte of a ClientHello is 0x16.
    unsigned char first = 0;
    // MSG_PEEK leaves the byte in the socket, so acceptTls still reads a whole ClientHello. A peer
    // that leaves without sending gives 0 and ends here.
    if (::recv(stream.fd(), &first, 1, MSG_PEEK) != 1) return ended("closed before TLS");
    if (first != 0x16) {
        stream.close(false);
        return ended("plaintext before TLS");
    }
    SSL_CTX* ctx = fault == ConnectionFault::LegacyTls ? pki_.legacyContext()
                                                       : pki_.context(presenceListener_.certProfile());
    std::string error;
    if (!stream.acceptTls(ctx, &error)) return ended("handshake failed: " + error);
    log_.updateConnection("presence", number, "open", stream.sni());
    presence_->serve(stream, number);
    ended("session ended");
}

Reply TestServer::answerPiped(Request request) {
    Answer a;
    const int sequence = receive(std::move(request), a);
    // There is no HTTP delivery to measure, so the whole body counts as sent. A rule's gate and
    // delivery settings are used only in handle.
    log_.complete(sequence, a.reply.statusCode, a.reply.body.size(), "piped");
    return a.reply;
}

int TestServer::receive(Request request, Answer& a) {
    const size_t query = request.target.find('?');
    // Without a '?' query is npos and substr takes the whole target. The undecoded path is kept
    // because the signature check needs the URL as it was sent, while matching uses the decoded
    // one.
    const std::string rawPath = request.target.substr(0, query);
    request.path = percentDecode(rawPath);
    if (query != std::string::npos)
        request.params = parseQuery(std::string_view(request.target).substr(query + 1));
    if (const std::string* host = request.header("Host")) request.host = *host;
    if (const std::string* type = request.header("Content-Type")) {
        // Compares just the 33 characters of the type name, ignoring case, so a suffix such as ";
        // charset=utf-8" still passes.
        if (strncasecmp(type->c_str(), "application/x-www-form-urlencoded", 33) == 0) {
            Params body = parseQuery(request.body);
            // Form fields follow the query's parameters in the same list, so a name in both
            // appears twice, the query's value first.
            request.params.insert(request.params.end(), body.begin(), body.end());
        } else if (auto boundary = multipartBoundary(*type)) {
            // A body that does not parse leaves the parts unset and the request still goes on to
            // be answered and logged.
            if (auto parts = parseMultipart(request.body, *boundary)) request.parts = std::move(*parts);
        }
    }
    LogEntry entry;
    entry.face = faceOf(request.host, request.transport);
    const std::string scheme = request.transport == Transport::Https ? "https://" : "http://";
    // Runs after the parameters are merged, so the verdict is reached on the query and form fields
    // together.
    entry.oauth = oauth::verify(request, scheme + request.host + rawPath, model_.secrets());
    a = answer(request, entry.face, entry.oauth);
    // The request may be moved into the log only now, as the verification and answer above still
    // read it.
    entry.request = std::move(request);
    entry.authProblem = a.authProblem;
    entry.rule = a.rule;
    entry.unexpected = a.unexpected;
    entry.status = a.reply.statusCode;
    return log_.add(std::move(entry));
}

bool TestServer::handle(HttpConn& conn, Stream& stream, Request request) {
    // Noted before the request is moved away in the call to receive.
    const bool head = request.method == "HEAD";
    Answer a;
    const int sequence = receive(std::move(request), a);

    // The request is already answered and logged when the gate holds it, so only its delivery
    // waits. A false result means the wait was given up, and the entry closes with 0 bytes sent.
    if (a.gate && !a.gate->wait(stopping_)) {
        log_.complete(sequence, a.reply.statusCode, 0, "abandoned");
        stream.close(false);
        return false;
    }
    size_t sent = 0;
    // Pauses during delivery go through wait, so stop can cut them short.
    std::string outcome = conn.deliver(
        a.reply, a.delivery, head, [this](std::chrono::milliseconds d) { return wait(d); }, &sent);
    log_.complete(sequence, a.reply.statusCode, sent, outcome);
    // The connection serves another request only if the reply went out whole, the rule did not ask
    // for a close and the HTTP side allows keep-alive.
    return outcome == "sent" && !a.delivery.closeAfter && conn.keepAlive();
}

TestServer::Answer TestServer::answer(const Request& request, const std::string& face,
                                      const oauth::Verdict& verdict) {
    Answer a;
    if (face.empty()) {
        a.reply = Reply::text("This server does not serve " + request.host + ".\n", 421);
        return a;
    }
    std::string path = request.path;
    // Patterns and file names have no leading slash: "/a/b" is looked up as "a/b".
    if (!path.empty() && path.front() == '/') path.erase(0, 1);
    const std::string method = effectiveMethod(request);
    std::optional<Reply> reply;
    std::vector<Decor> decorations;
    bool known = false;
    // A rule's reply stands in for the endpoint, which then does not run: a
    // refused or failed request changes nothing on the server.
    auto decision = rules_.decide(request, face);
    if (decision) {
        a.rule = decision->rule;
        a.delivery = decision->delivery;
        a.gate = decision->gate;
        decorations = decision->decorations;
        // A rule may carry only a delivery, a gate or decorations; reply then stays empty and the
        // endpoint below runs as usual.
        if (decision->reply) reply = decision->reply;
        known = true;
    }
    bool served = false;  // an endpoint or a file of the blob and media hosts
    if (const Endpoint* e = findEndpoint(face, method, path)) {
        served = true;
        // Authorisation is checked even when a rule has set the reply, so the log shows the
        // problem, but the rule's reply still wins and the handler does not run.
        a.authProblem = model_.authorise(e->auth, request, verdict);
        if (!a.authProblem.empty()) {
            if (!reply) reply = Reply::oauthProblem(a.authProblem);
        } else if (!reply) {
            reply = e->handler(model_, request, verdict);
        }
    }
    if (!served && (face == "blob" || face == "media") && (method == "GET" || method == "HEAD")) {
        served = true;
        if (!reply) reply = model_.file(face, path);
        if (!reply) reply = Reply::status(404);
    }
    // Counts as served only if the model has such a page; other paths fall through to the 404
    // below.
    if (!served && face == "api" && method == "GET") {
        if (std::optional<Reply> page = model_.file(face, path)) {
            served = true;
            // rfind with position 0 is a prefix test. Pages under the prefix are open, and the
            // others need a token.
            const bool open = path.rfind(kWebNavigationPrefix, 0) == 0;
            a.authProblem = open ? std::string() : model_.authorise(AuthClass::Token, request, verdict);
            if (!reply) reply = a.authProblem.empty() ? std::move(*page) : Reply::oauthProblem(a.authProblem);
        }
    }
    if (!served && (face == "store" || face == "affiliate") && (method == "GET" || method == "HEAD")) {
        served = true;
        if (!reply) reply = Reply::raw(linkHostPage(face, path), "text/html; charset=utf-8");
    }
    known = known || served;
    if (!reply) {
        // Reached without a reply only when nothing served the path. It is unexpected unless a
        // rule matched it, even one that gave no reply.
        a.unexpected = !known;
        reply = Reply::text("No endpoint and no rule for " + method + " /" + path + "\n", 404);
    }
    a.reply = std::move(*reply);
    // Decorations come last and in order, so they also change endpoint replies, error replies and
    // the 404 above.
    for (const Decor& d : decorations) d.apply(a.reply);
    return a;
}

void TestServer::writeSettingsFile(const std::string& dir) const {
    // The directory must exist, as opening the file does not create it. The ports written are
    // those of the running listeners, so the file fits this server instance.
    writeFile(
        dir + "/zaruzudiv_internal_settings.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n  <environment-release>\n    <server-url>" +
            xmlEscape(baseUrl()) + "</server-url>\n    <presence-host>" + xmlEscape(presenceHost()) +
            "</presence-host>\n    <presence-port>" + std::to_string(presencePort()) +
            "</presence-port>\n    <store-host>store.zz.test</store-host>\n    "
            "<affiliate-host>affiliate.zz.test"
            "</affiliate-host>\n    <oauth-redirect-host>oauth.zz.test</oauth-redirect-host>\n" +
            fanbaseSettings() + "  </environment-release>\n</config>\n");
}

std::string TestServer::fanbaseSettings() const {
    std::string out;
    // The first pair spells out its type so that the list's element type can be deduced; bare
    // braces alone would not compile.
    for (const auto& [key, value] :
         {std::pair<std::string, std::string>{"fanbase-rest-url", url("sn-api", "")},
          {"fanbase-video-url", url("sn-video", "")},
          {"fanbase-web-url", url("sn-www", "")},
          {"fanbase-cookie-domain", "sn-www.zz.test"},
          {"fanbase-callback-url", baseUrl()},
          {"fanbase-application-key", FanbaseState::kAppKey}})
        out += "    <" + key + ">" + xmlEscape(value) + "</" + key + ">\n";
    return out;
}

void TestServer::writeCaPem(const std::string& dir) const {
    writeFile(dir + "/ca.pem", caPem());
}

void TestServer::writePorts(const std::string& dir) const {
    std::string names;
    // The separator precedes every name but the first, so two hosts give "a", "b" without a
    // trailing comma.
    for (const std::string& n : hostNames()) names += (names.empty() ? "\"" : ", \"") + n + "\"";
    // The "http" value is 0 when the plain listener is off.
    writeFile(dir + "/ports.json", "{\"https\": " + std::to_string(port()) +
                                       ", \"http\": " + std::to_string(plainPort()) +
                                       ", \"presence\": " + std::to_string(presencePort()) +
                                       ", \"hosts\": [" + names + "], \"address\": \"127.0.0.1\"}\n");
}

}  // namespace testserver
