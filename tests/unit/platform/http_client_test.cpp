/*
 * Drives platform::CurlHttpClient::Get against a LocalHttpServer on the loopback address, checking
 * each result field (transferred, status, bytes, failure, error) and whether the destination file
 * exists afterwards. TinyServer maps request targets to canned answers, Download owns a temp
 * folder for this process and reads the downloaded file back, and Request builds the shared
 * HttpRequest. Each test makes its own server, folder and client, so no answer or file carries
 * over between tests.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/CurlLibrary.h"
#include "platform/HttpClient.h"
#include "support/LocalHttpServer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The answers the tests below ask for.
class TinyServer : public fakes::LocalHttpServer {
public:
  // Each On maps a request target, query included, to an answer; a target with no entry, such as
  // /getpattern.php?999 below, comes back as 404 in the not-found test.
  TinyServer() {
    On("/getpattern.php?123", Raw("HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nBM1234"));
    // /big and /big-declared send the same 5000 bytes and differ only in whether Content-Length
    // announces them, so the cap test covers both a body of unknown length and one of declared
    // length.
    On("/big", Raw("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(5000, 'x')));
    On("/big-declared",
       Raw("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\nConnection: close\r\n\r\n" + std::string(5000, 'x')));
    On("/to-ftp", Redirect("ftp://127.0.0.1/x"));
    On("/to-file", Redirect("file:///etc/passwd"));
    On("/to-ok", Redirect("/getpattern.php?123"));
    // The 4000 ms stall outlasts the 3500 ms bound in the timeout test, so that test passes only
    // if the client gives up on its own.
    On("/stall", Stall(4000ms));
  }
};

struct Download {
  // The process id in the folder name keeps parallel test processes apart; the destructor removes
  // the folder and whatever the client left in it.
  fs::path dir = fs::temp_directory_path() / ("korvalis-http-" + std::to_string(::getpid()));
  fs::path file = dir / "download";
  Download() { fs::create_directories(dir); }
  ~Download() { fs::remove_all(dir); }
  // Reads in binary so the body compares byte for byte; a missing file yields an empty string.
  std::string Body() const {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// maxBytes, stallTimeoutSeconds and keepGoing keep HttpRequest's defaults unless a test sets them.
platform::HttpRequest Request(const std::string& url, const fs::path& file) {
  platform::HttpRequest r;
  r.url = url;
  r.destination = file.string();
  r.headers = {"Accept: */*"};
  return r;
}

TEST(HttpClient, BodyOfASuccessfulAnswerLandsInTheFile) {
  TinyServer server;
  Download d;
  platform::CurlHttpClient http;
  const auto r = http.Get(Request(server.Url("/getpattern.php?123"), d.file));
  ASSERT_TRUE(r.transferred) << r.error;
  EXPECT_EQ(r.status, 200);
  // 6 bytes is the Content-Length the /getpattern.php?123 answer declares.
  EXPECT_EQ(r.bytes, 6u);
  EXPECT_EQ(r.failure, platform::HttpFailure::None);
  EXPECT_EQ(d.Body(), "BM1234");
  const std::string req = server.LastRequest();
  EXPECT_NE(req.find("GET /getpattern.php?123 HTTP/1.1\r\n"), std::string::npos) << req;
  EXPECT_NE(req.find("Accept: */*\r\n"), std::string::npos) << req;
  // Request never sets a User-Agent, so this line shows the client adds its own.
  EXPECT_NE(req.find("User-Agent: Korvalis/3.5\r\n"), std::string::npos) << req;
}

TEST(HttpClient, NotFoundIsAStatusAndLeavesNoFile) {
  TinyServer server;
  Download d;
  platform::CurlHttpClient http;
  const auto r = http.Get(Request(server.Url("/getpattern.php?999"), d.file));
  // A 404 still counts as transferred because an answer came back; the failure lies only in
  // status.
  ASSERT_TRUE(r.transferred) << r.error;
  EXPECT_EQ(r.status, 404);
  EXPECT_FALSE(fs::exists(d.file));
}

TEST(HttpClient, RedirectsAreFollowedOnlyToWebAddresses) {
  TinyServer server;
  Download d;
  platform::CurlHttpClient http;
  auto r = http.Get(Request(server.Url("/to-ok"), d.file));
  ASSERT_TRUE(r.transferred) << r.error;
  EXPECT_EQ(d.Body(), "BM1234");
  // d.file still holds the first body here, so the missing file below shows that a refused
  // redirect removes the destination, not merely that it writes nothing.
  r = http.Get(Request(server.Url("/to-ftp"), d.file));
  EXPECT_FALSE(r.transferred);
  EXPECT_FALSE(fs::exists(d.file));
  EXPECT_EQ(r.failure, platform::HttpFailure::NotWebAddress);
  r = http.Get(Request(server.Url("/to-file"), d.file));
  EXPECT_FALSE(r.transferred);
  EXPECT_FALSE(fs::exists(d.file));
  EXPECT_EQ(r.failure, platform::HttpFailure::NotWebAddress);
}

TEST(HttpClient, BodiesOverTheCapAreCutOffAndRemoved) {
  TinyServer server;
  Download d;
  platform::CurlHttpClient http;
  for (const char* path : {"/big", "/big-declared"}) {
    auto req = Request(server.Url(path), d.file);
    // The 1000-byte cap is well under both 5000-byte bodies.
    req.maxBytes = 1000;
    const auto r = http.Get(req);
    EXPECT_FALSE(r.transferred) << path;
    EXPECT_EQ(r.error, "The download is larger than allowed.") << path;
    EXPECT_EQ(r.failure, platform::HttpFailure::TooLarge) << path;
    EXPECT_FALSE(fs::exists(d.file)) << path;
  }
}

TEST(HttpClient, StalledServerTimesOut) {
  TinyServer server;
  Download d;
  platform::CurlHttpClient http;
  auto req = Request(server.Url("/stall"), d.file);
  // One second against the 4 s stall; the result must be Connect and arrive within 3.5 s.
  req.stallTimeoutSeconds = 1;
  // libcurl is opened on first use; open it before the clock starts, so that only the
  // stall is timed (opening it is slow under the sanitizers on a busy machine).
  std::string loadError;
  ASSERT_NE(platform::LoadCurl(loadError), nullptr) << loadError;
  const auto start = std::chrono::steady_clock::now();
  const auto r = http.Get(req);
  EXPECT_FALSE(r.transferred);
  EXPECT_EQ(r.failure, platform::HttpFailure::Connect);
  EXPECT_FALSE(fs::exists(d.file));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3500ms);
}

TEST(HttpClient, CallerCanCancel) {
  TinyServer server;
  Download d;
  platform::CurlHttpClient http;
  auto req = Request(server.Url("/stall"), d.file);
  // keepGoing is false from the start, so against the stalling answer the result comes from the
  // callback and not from a timeout.
  req.keepGoing = [] { return false; };
  const auto r = http.Get(req);
  EXPECT_FALSE(r.transferred);
  EXPECT_EQ(r.error, "The download was cancelled.");
  EXPECT_EQ(r.failure, platform::HttpFailure::Cancelled);
}

TEST(HttpClient, NoServerAndNoWebAddressAreFailures) {
  Download d;
  platform::CurlHttpClient http;
  // Port 1 on the loopback address is expected to have no listener, so only the connection can
  // fail.
  auto r = http.Get(Request("http://127.0.0.1:1/getpattern.php?1", d.file));
  EXPECT_FALSE(r.transferred);
  EXPECT_FALSE(r.error.empty());
  EXPECT_EQ(r.failure, platform::HttpFailure::Connect);
  r = http.Get(Request("file:///etc/passwd", d.file));
  EXPECT_FALSE(r.transferred);
  EXPECT_FALSE(fs::exists(d.file));
  EXPECT_EQ(r.failure, platform::HttpFailure::NotWebAddress);
}

TEST(HttpClient, APlantedLinkIsNotWrittenThrough) {
  TinyServer server;
  Download d;
  const fs::path victim = d.dir / "victim";
  std::ofstream(victim) << "keep";
  // d.file is made a symlink to another file holding keep; Get must fail with CreateFailed and
  // leave that file's text unchanged, so the destination is never opened through a link.
  fs::create_symlink(victim, d.file);
  platform::CurlHttpClient http;
  const auto r = http.Get(Request(server.Url("/getpattern.php?123"), d.file));
  EXPECT_FALSE(r.transferred);
  EXPECT_EQ(r.failure, platform::HttpFailure::CreateFailed);
  std::ifstream in(victim);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "keep");
}

}  // namespace
