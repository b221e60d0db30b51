/*
 * The constructor binds a loopback listening socket to a system-chosen port and starts a thread in
 * Serve. Serve accepts one connection at a time, stores the request head, looks up a handler by
 * target and runs it with an Exchange for that socket. The handler table and the request list are
 * shared with the test thread under m_mutex. m_stop, set by the destructor, lets stalled or
 * endless handlers end early.
 */
#include "support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace fakes {

namespace {

const char* ReasonOf(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

}  // namespace

bool LocalHttpServer::Exchange::Send(const std::string& bytes) const {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL makes a send to a client that has hung up fail with an error instead of raising
    // SIGPIPE, so Send returns false rather than ending the test program.
    const ssize_t n = ::send(m_socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void LocalHttpServer::Exchange::Wait(std::chrono::milliseconds time) const {
  // The loop polls every 20 ms, so a stop is noticed within about that long.
  const auto end = std::chrono::steady_clock::now() + time;
  while (!m_stop && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

LocalHttpServer::LocalHttpServer() {
  m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port, and getsockname then reads back the one chosen.
  addr.sin_port = 0;
  ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(m_listen, 8);
  socklen_t len = sizeof addr;
  ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
  m_port = ntohs(addr.sin_port);
  m_thread = std::thread([this] { Serve(); });
}

LocalHttpServer::~LocalHttpServer() {
  // m_stop is set first so a waiting or streaming handler sees it. Shutting the listening socket
  // makes the blocked accept fail, so Serve returns and join can finish.
  m_stop = true;
  ::shutdown(m_listen, SHUT_RDWR);
  ::close(m_listen);
  m_thread.join();
}

void LocalHttpServer::On(const std::string& target, Handler handler) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_handlers[target] = std::move(handler);
}

std::vector<std::string> LocalHttpServer::Requests() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests;
}

std::string LocalHttpServer::LastRequest() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests.empty() ? std::string() : m_requests.back();
}

std::string LocalHttpServer::LastTarget() const {
  const std::string request = LastRequest();
  const std::size_t start = request.find(' ');
  if (start == std::string::npos) return {};
  // The target lies between the first and second spaces: "GET /a?b HTTP/1.1" gives "/a?b".
  return request.substr(start + 1, request.find(' ', start + 1) - start - 1);
}

void LocalHttpServer::Serve() {
  while (!m_stop) {
    const int c = ::accept(m_listen, nullptr, nullptr);
    if (c < 0) return;
    std::string request;
    char buf[1024];
    // Reading stops at the blank line that ends the head, so no body is read; a client that closes
    // early ends the loop with whatever arrived.
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      request.append(buf, static_cast<std::size_t>(n));
    }
    request = request.substr(0, request.find("\r\n\r\n") + 4);
    Handler handler;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_requests.push_back(request);
      const std::size_t start = request.find(' ');
      const std::string target = start == std::string::npos
                                     ? std::string()
                                     : request.substr(start + 1, request.find(' ', start + 1) - start - 1);
      // The handler is copied out so the lock is not held while it sends or waits, which leaves
      // Requests and On usable from the test thread in the meantime.
      if (auto it = m_handlers.find(target); it != m_handlers.end()) handler = it->second;
    }
    if (!handler) handler = Reply(404, "not found", "text/plain");
    handler(Exchange(c, m_stop));
    ::close(c);
  }
}

LocalHttpServer::Handler LocalHttpServer::Reply(int status, std::string body, std::string contentType) {
  return [status, body = std::move(body), contentType = std::move(contentType)](const Exchange& x) {
    x.Send("HTTP/1.1 " + std::to_string(status) + " " + ReasonOf(status) + "\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
  };
}

LocalHttpServer::Handler LocalHttpServer::Raw(std::string bytes) {
  return [bytes = std::move(bytes)](const Exchange& x) { x.Send(bytes); };
}

LocalHttpServer::Handler LocalHttpServer::Stall(std::chrono::milliseconds time) {
  return [time](const Exchange& x) {
    // Content-Length promises 100 bytes but only two follow, so the client keeps waiting for the
    // other 98 until time runs out or the server stops.
    x.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nab");
    x.Wait(time);
  };
}

LocalHttpServer::Handler LocalHttpServer::Endless() {
  return [](const Exchange& x) {
    if (!x.Send("HTTP/1.1 200 OK\r\nContent-Type: image/bmp\r\nConnection: close\r\n\r\nBM")) return;
    const std::string chunk(64 * 1024, '\0');
    while (!x.Stopping() && x.Send(chunk)) {
    }
  };
}

LocalHttpServer::Handler LocalHttpServer::Redirect(std::string location) {
  return [location = std::move(location)](const Exchange& x) {
    x.Send("HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  };
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace fakes
