#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "platform/HttpClient.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A one-connection-at-a-time HTTP server on 127.0.0.1 with a few fixed answers.
class TinyServer {
public:
  TinyServer() {
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(m_listen, 8);
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { Serve(); });
  }
  ~TinyServer() {
    m_stop = true;
    ::shutdown(m_listen, SHUT_RDWR);
    ::close(m_listen);
    m_thread.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
  std::string LastRequest() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastRequest;
  }

private:
  void Serve() {
    while (!m_stop) {
      const int c = ::accept(m_listen, nullptr, nullptr);
      if (c < 0) return;
      std::string request;
      char buf[1024];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<std::size_t>(n));
      }
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastRequest = request;
      }
      const std::string path = request.substr(4, request.find(' ', 4) - 4);
      Answer(c, path);
      ::close(c);
    }
  }
  static void Send(int c, const std::string& s) { ::send(c, s.data(), s.size(), MSG_NOSIGNAL); }
  void Answer(int c, const std::string& path) {
    if (path == "/getpattern.php?123") {
      Send(c, "HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nBM1234");
    } else if (path == "/big") {
      Send(c, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(5000, 'x'));
    } else if (path == "/big-declared") {
      Send(c, "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\nConnection: close\r\n\r\n" + std::string(5000, 'x'));
    } else if (path == "/to-ftp") {
      Send(c, "HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1/x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    } else if (path == "/to-ok") {
      Send(c, "HTTP/1.1 302 Found\r\nLocation: /getpattern.php?123\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    } else if (path == "/stall") {
      Send(c, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nab");
      for (int i = 0; i < 40 && !m_stop; ++i) std::this_thread::sleep_for(100ms);
    } else {
      Send(c, "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
    }
  }

  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::mutex m_mutex;
  std::string m_lastRequest;
  std::thread m_thread;
};

struct Download {
  fs::path dir = fs::temp_directory_path() / ("korvalis-http-" + std::to_string(::getpid()));
  fs::path file = dir / "download";
  Download() { fs::create_directories(dir); }
  ~Download() { fs::remove_all(dir); }
  std::string Body() const {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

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
  EXPECT_EQ(r.bytes, 6u);
  EXPECT_EQ(d.Body(), "BM1234");
  const std::string req = server.LastRequest();
  EXPECT_NE(req.find("GET /getpattern.php?123 HTTP/1.1\r\n"), std::string::npos) << req;
  EXPECT_NE(req.find("Accept: */*\r\n"), std::string::npos) << req;
  EXPECT_NE(req.find("User-Agent: Korvalis/3.5\r\n"), std::string::npos) << req;
}

TEST(HttpClient, NotFoundIsAStatusAndLeavesNoFile) {
  TinyServer server;
  Download d;
  platform::CurlHttpClient http;
  const auto r = http.Get(Request(server.Url("/getpattern.php?999"), d.file));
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
  r = http.Get(Request(server.Url("/to-ftp"), d.file));
  EXPECT_FALSE(r.transferred);
  EXPECT_FALSE(fs::exists(d.file));
}

TEST(HttpClient, BodiesOverTheCapAreCutOffAndRemoved) {
  TinyServer server;
  Download d;
  platform::CurlHttpClient http;
  for (const char* path : {"/big", "/big-declared"}) {
    auto req = Request(server.Url(path), d.file);
    req.maxBytes = 1000;
    const auto r = http.Get(req);
    EXPECT_FALSE(r.transferred) << path;
    EXPECT_EQ(r.error, "The download is larger than allowed.") << path;
    EXPECT_FALSE(fs::exists(d.file)) << path;
  }
}

TEST(HttpClient, StalledServerTimesOut) {
  TinyServer server;
  Download d;
  platform::CurlHttpClient http;
  auto req = Request(server.Url("/stall"), d.file);
  req.stallTimeoutSeconds = 1;
  const auto start = std::chrono::steady_clock::now();
  const auto r = http.Get(req);
  EXPECT_FALSE(r.transferred);
  EXPECT_FALSE(fs::exists(d.file));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3500ms);
}

TEST(HttpClient, CallerCanCancel) {
  TinyServer server;
  Download d;
  platform::CurlHttpClient http;
  auto req = Request(server.Url("/stall"), d.file);
  req.keepGoing = [] { return false; };
  const auto r = http.Get(req);
  EXPECT_FALSE(r.transferred);
  EXPECT_EQ(r.error, "The download was cancelled.");
}

TEST(HttpClient, NoServerAndNoWebAddressAreFailures) {
  Download d;
  platform::CurlHttpClient http;
  auto r = http.Get(Request("http://127.0.0.1:1/getpattern.php?1", d.file));
  EXPECT_FALSE(r.transferred);
  EXPECT_FALSE(r.error.empty());
  r = http.Get(Request("file:///etc/passwd", d.file));
  EXPECT_FALSE(r.transferred);
  EXPECT_FALSE(fs::exists(d.file));
}

TEST(HttpClient, APlantedLinkIsNotWrittenThrough) {
  TinyServer server;
  Download d;
  const fs::path victim = d.dir / "victim";
  std::ofstream(victim) << "keep";
  fs::create_symlink(victim, d.file);
  platform::CurlHttpClient http;
  const auto r = http.Get(Request(server.Url("/getpattern.php?123"), d.file));
  EXPECT_FALSE(r.transferred);
  std::ifstream in(victim);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "keep");
}

}  // namespace
