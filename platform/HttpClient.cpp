/*
 * Downloads one address with a run-time loaded libcurl straight into the destination file. Get
 * checks the scheme, opens the file and sets the limits on a handle; WriteBody and Progress share
 * a Transfer record with it, the first appending the body under the size cap, the second asking
 * keepGoing whether to go on. Their flags decide afterwards which failure is reported, and the
 * file is removed unless a complete 2xx response arrived.
 */
#include "platform/HttpClient.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/CurlLibrary.h"

namespace platform {

namespace {

// State shared by Get and both callbacks for one transfer; the flags record which of them stopped
// it.
struct Transfer {
  int fd = -1;
  std::uint64_t bytes = 0;
  std::uint64_t maxBytes = 0;
  bool tooLarge = false;
  bool writeFailed = false;
  const std::function<bool()>* keepGoing = nullptr;
  bool cancelled = false;
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  // Checked before writing, so the file never holds more than maxBytes even when the server
  // declared no size.
  if (t->bytes + n > t->maxBytes) {
    t->tooLarge = true;
    return 0;  // ends the transfer with a write error
  }
  std::size_t done = 0;
  // A short write continues where it stopped and an interrupted one is retried; any other failure
  // ends the transfer.
  while (done < n) {
    const ssize_t w = ::write(t->fd, data + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      t->writeFailed = true;
      return 0;
    }
    done += static_cast<std::size_t>(w);
  }
  t->bytes += n;
  return n;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  // An empty keepGoing never cancels; a non-zero return makes curl abort the transfer.
  if (t->keepGoing && *t->keepGoing && !(*t->keepGoing)()) {
    t->cancelled = true;
    return 1;
  }
  return 0;
}

}  // namespace

HttpResult CurlHttpClient::Get(const HttpRequest& request) {
  HttpResult result;
  if (request.url.rfind("http://", 0) != 0 && request.url.rfind("https://", 0) != 0) {
    result.error = "Only web addresses can be downloaded.";
    result.failure = HttpFailure::NotWebAddress;
    return result;
  }
  const CurlLibrary* lib = LoadCurl(result.error);
  if (lib == nullptr) {
    result.failure = HttpFailure::Connect;
    return result;
  }
  Transfer t;
  t.maxBytes = request.maxBytes;
  t.keepGoing = &request.keepGoing;
  // A fresh file that is not a link planted in its place.
  t.fd = ::open(request.destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (t.fd < 0) {
    result.error = std::string("Cannot write the download: ") + std::strerror(errno);
    result.failure = HttpFailure::CreateFailed;
    return result;
  }

  CURL* curl = lib->easyInit();
  curl_slist* headers = nullptr;
  for (const std::string& h : request.headers) headers = lib->slistAppend(headers, h.c_str());
  CURLcode code = CURLE_FAILED_INIT;
  // Without a handle the code stays CURLE_FAILED_INIT and is reported below as a connection
  // failure.
  if (curl != nullptr) {
    lib->easySetopt(curl, CURLOPT_URL, request.url.c_str());
    lib->easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib->easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib->easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    lib->easySetopt(curl, CURLOPT_MAXREDIRS, 10L);
    lib->easySetopt(curl, CURLOPT_USERAGENT, m_userAgent.c_str());
    lib->easySetopt(curl, CURLOPT_HTTPHEADER, headers);
    lib->easySetopt(curl, CURLOPT_CONNECTTIMEOUT, request.connectTimeoutSeconds);
    lib->easySetopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    lib->easySetopt(curl, CURLOPT_LOW_SPEED_TIME, request.stallTimeoutSeconds);
    // Refuses a body whose declared size is too large before it arrives; WriteBody catches one
    // that declares no size.
    lib->easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBytes));
    lib->easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib->easySetopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    lib->easySetopt(curl, CURLOPT_WRITEDATA, &t);
    lib->easySetopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    lib->easySetopt(curl, CURLOPT_XFERINFODATA, &t);
    // Without this the progress callback, and with it cancelling, would never run.
    lib->easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    code = lib->easyPerform(curl);
    if (code == CURLE_OK) {
      long status = 0;
      lib->easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
      result.status = status;
      result.transferred = true;
    }
  }
  const bool closed = ::close(t.fd) == 0;
  result.bytes = t.bytes;
  // A close error can still lose written data, so a complete transfer then counts as failed.
  if (result.transferred && !closed) {
    result.transferred = false;
    result.error = "Cannot write the download.";
    result.failure = HttpFailure::WriteFailed;
  } else if (!result.transferred) {
    // The callbacks' flags come first because curl reports their stop only as a write error or an
    // abort, which says nothing of the reason.
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      result.error = "The download is larger than allowed.";
      result.failure = HttpFailure::TooLarge;
    } else if (t.cancelled) {
      result.error = "The download was cancelled.";
      result.failure = HttpFailure::Cancelled;
    } else if (t.writeFailed) {
      result.error = "Cannot write the download.";
      result.failure = HttpFailure::WriteFailed;
    } else {
      result.error = lib->easyStrerror(code);
      // A redirect to a scheme other than http or https ends here too.
      result.failure = code == CURLE_UNSUPPORTED_PROTOCOL ? HttpFailure::NotWebAddress : HttpFailure::Connect;
    }
  }
  // A complete response with a status such as 404 keeps transferred true but still loses its file.
  if (!result.transferred || result.status < 200 || result.status > 299) {
    ::unlink(request.destination.c_str());
  }
  lib->slistFreeAll(headers);
  if (curl != nullptr) lib->easyCleanup(curl);
  return result;
}

}  // namespace platform
