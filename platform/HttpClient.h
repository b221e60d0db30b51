// Downloads over HTTP into a file, with limits: a size cap, connect and stall timeouts, http
// and https only (redirects included), and a way for the caller to cancel.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct HttpRequest {
  std::string url;
  std::vector<std::string> headers;  // "Name: value"
  std::string destination;           // file written with the body (created, mode 0600)
  std::uint64_t maxBytes = 50ull << 20;
  long connectTimeoutSeconds = 20;
  long stallTimeoutSeconds = 30;    // less than a byte a second for this long ends it
  std::function<bool()> keepGoing;  // called now and then; false cancels
};

// Why no complete response arrived, for callers that answer each case differently.
enum class HttpFailure {
  None,           // a complete response arrived
  NotWebAddress,  // the address, or a redirect it led to, is not http or https
  Connect,        // no connection, a timeout, or the connection broke off
  TooLarge,       // the body passed maxBytes
  Cancelled,      // keepGoing said no
  CreateFailed,   // the destination file could not be made
  WriteFailed,    // writing the destination file failed
};

struct HttpResult {
  bool transferred = false;  // a complete response arrived (any status)
  long status = 0;           // HTTP status, when transferred
  std::uint64_t bytes = 0;   // body bytes written
  std::string error;         // why not, when !transferred
  HttpFailure failure = HttpFailure::None;
};

// The destination file is kept only for a complete 2xx response; otherwise it is removed.
class IHttpClient {
public:
  virtual ~IHttpClient() = default;
  virtual HttpResult Get(const HttpRequest& request) = 0;
};

class CurlHttpClient final : public IHttpClient {
public:
  explicit CurlHttpClient(std::string userAgent = "Korvalis/3.5") : m_userAgent(std::move(userAgent)) {}
  HttpResult Get(const HttpRequest& request) override;

private:
  std::string m_userAgent;
};

}  // namespace platform
