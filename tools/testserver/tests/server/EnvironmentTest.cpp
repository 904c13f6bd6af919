// Pointing a fresh process at the server through the environment alone, as
// testserver-run's user does: VARNOTREK_TRUST_ANCHORS names the written
// ca.pem and VARNOTREK_HOST_MAP maps the face names; verification stays on,
// and without the variables the same request is refused. Also what the
// settings writer puts in the client's settings file and ports.json.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/core/testing/ChildTest.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/core/testing/TempDir.h"
#include "tools/testserver/TestServer.h"
#include "tools/testserver/tests/server/ClientSide.h"

namespace testserver {
namespace {

constexpr const char* kTestName = "TestServerEnvironment.VariablesPointAFreshProcessAtTheServer";

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(TestServerEnvironment, VariablesPointAFreshProcessAtTheServer) {
    // In the child: load the URL the parent gives, with nothing added by calls.
    if (const char* url = std::getenv("VT_TESTSERVER_CHILD_URL")) {
        core::RunLoop::initMain();
        const char* expected = std::getenv("VT_TESTSERVER_CHILD_EXPECT");
        // The first child is given an anchor file and a mapping that are
        // not there or not one, each skipped with a line.
        core::testing::LogExpectations log;
        if (std::string(expected) == "200") {
            log.expect("cannot open /nonexistent.pem");
            log.expect("\"junk\" is not host:port:address");
        }
        selftest::Outcome o = selftest::loadUrl(url);
        if (std::string(expected) == "200") {
            EXPECT_EQ(o.status, 200) << "error " << o.error;
            EXPECT_EQ(o.body, "from the environment");
        } else {
            EXPECT_EQ(o.error, std::atoi(expected));
        }
        return;
    }
    TestServer srv;
    srv.on(get("hello")).reply(Reply::text("from the environment"));
    core::testing::TempDir dir;
    srv.writeCaPem(dir.path());
    srv.writeSettingsFile(dir.path());
    srv.writePorts(dir.path());
    std::string map;
    for (const std::string& name : srv.hostNames())
        map += (map.empty() ? "" : ",") + name + ":" + std::to_string(srv.port()) + ":127.0.0.1";
    const std::string url = "VT_TESTSERVER_CHILD_URL=" + srv.url("api", "hello");

    EXPECT_EQ(core::testing::runTestInChild(kTestName,
                                            {url, "VT_TESTSERVER_CHILD_EXPECT=200",
                                             "VARNOTREK_TRUST_ANCHORS=/nonexistent.pem:" + dir.file("ca.pem"),
                                             "VARNOTREK_HOST_MAP=junk," + map}),
              0);
    // Mapped but not trusted: refused, never weakened.
    EXPECT_EQ(
        core::testing::runTestInChild(
            kTestName,
            {url, "VT_TESTSERVER_CHILD_EXPECT=" + std::to_string(net::kUrlErrorServerCertificateUntrusted),
             "VARNOTREK_HOST_MAP=" + map}),
        0);
    EXPECT_EQ(srv.log().count(get("hello")), 1u);

    const std::string settings = readAll(dir.file("zaruzudiv_internal_settings.xml"));
    EXPECT_NE(settings.find("<config>\n  <environment-release>\n    <server-url>https://api.zz.test:" +
                            std::to_string(srv.port()) + "/</server-url>"),
              std::string::npos)
        << settings;
    // The presence face: its name (the good certificate's) and its own port.
    EXPECT_NE(settings.find("<presence-host>presence.zz.test</presence-host>\n    <presence-port>" +
                            std::to_string(srv.presencePort()) + "</presence-port>"),
              std::string::npos)
        << settings;
    // The hosts the web pages link to.
    for (const char* host :
         {"<store-host>store.zz.test</store-host>", "<affiliate-host>affiliate.zz.test</affiliate-host>",
          "<oauth-redirect-host>oauth.zz.test</oauth-redirect-host>"})
        EXPECT_NE(settings.find(host), std::string::npos) << settings;
    const std::string ports = readAll(dir.file("ports.json"));
    EXPECT_NE(ports.find("\"https\": " + std::to_string(srv.port())), std::string::npos) << ports;
    EXPECT_NE(ports.find("\"presence\": " + std::to_string(srv.presencePort())), std::string::npos) << ports;
    EXPECT_EQ(readAll(dir.file("ca.pem")), srv.caPem());
}

}  // namespace
}  // namespace testserver
