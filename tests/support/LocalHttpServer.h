// A small HTTP server on 127.0.0.1 for tests of downloads: it takes one connection at a
// time, records each request's head, and answers from a table of request targets (the path
// and query as sent, "/getpattern.php?12+34"). A target not in the table gets a 404.
//
// The port is chosen by the system; the server stops when it goes out of scope.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fakes {

class LocalHttpServer {
public:
  // One request being answered.
  class Exchange {
  public:
    Exchange(int socket, const std::atomic<bool>& stop) : m_socket(socket), m_stop(stop) {}
    // False once the client has gone.
    bool Send(const std::string& bytes) const;
    // Waits, returning early when the server stops.
    void Wait(std::chrono::milliseconds time) const;
    bool Stopping() const { return m_stop; }

  private:
    int m_socket;
    const std::atomic<bool>& m_stop;
  };
  using Handler = std::function<void(const Exchange&)>;

  LocalHttpServer();
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  int Port() const { return m_port; }
  // "127.0.0.1:<port>", as a site setting names a host.
  std::string Host() const { return "127.0.0.1:" + std::to_string(m_port); }
  std::string Url(const std::string& target) const { return "http://" + Host() + target; }

  void On(const std::string& target, Handler handler);

  // The request heads received so far, oldest first.
  std::vector<std::string> Requests() const;
  std::string LastRequest() const;
  // The target of the last request ("" before any).
  std::string LastTarget() const;

  // Ready-made answers.
  // A complete response with Content-Length.
  static Handler Reply(int status, std::string body, std::string contentType = "application/octet-stream");
  // Exactly these bytes, then the connection closes.
  static Handler Raw(std::string bytes);
  // A 200 that promises 100 bytes, sends two, then sends nothing for `time`.
  static Handler Stall(std::chrono::milliseconds time);
  // A 200 without a length whose body never ends (until the client hangs up).
  static Handler Endless();
  // A redirect to `location`.
  static Handler Redirect(std::string location);

private:
  void Serve();

  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  mutable std::mutex m_mutex;
  std::map<std::string, Handler> m_handlers;
  std::vector<std::string> m_requests;
  std::thread m_thread;
};

// Reads a whole file into a string (test pictures to serve).
std::string ReadFileBytes(const std::string& path);

}  // namespace fakes
