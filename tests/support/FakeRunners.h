// Test stand-ins for other programs and for downloads: they record what they were asked and
// answer from a script (an empty script answers with a plain success / a 404).
#pragma once

#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "platform/HttpClient.h"
#include "platform/ProcessRunner.h"

namespace fakes {

class FakeProcessRunner final : public platform::IProcessRunner {
public:
  platform::ProcessOutcome Run(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                               platform::OnTimeout onTimeout = platform::OnTimeout::Terminate,
                               const std::function<bool()>& keepWaiting = {}) override {
    runs.push_back(argv);
    timeouts.push_back(timeout);
    lastOnTimeout = onTimeout;
    if (keepWaiting) keepWaiting();
    if (outcomes.empty()) {
      platform::ProcessOutcome ok;
      ok.state = platform::ProcessOutcome::State::Exited;
      ok.exitCode = 0;
      return ok;
    }
    platform::ProcessOutcome out = outcomes.front();
    outcomes.pop_front();
    return out;
  }
  bool Start(const std::vector<std::string>& argv, std::string& error) override {
    starts.push_back(argv);
    error = startOk ? "" : "cannot start";
    return startOk;
  }

  std::vector<std::vector<std::string>> runs;
  std::vector<std::chrono::milliseconds> timeouts;
  std::vector<std::vector<std::string>> starts;
  std::deque<platform::ProcessOutcome> outcomes;
  platform::OnTimeout lastOnTimeout = platform::OnTimeout::Terminate;
  bool startOk = true;
};

// One scripted answer: a complete response with a status and body, or a failure.
struct FakeHttpAnswer {
  bool transferred = true;
  long status = 200;
  std::string body;
  std::string error;
  platform::HttpFailure failure = platform::HttpFailure::Connect;  // when !transferred
};

class FakeHttpClient final : public platform::IHttpClient {
public:
  platform::HttpResult Get(const platform::HttpRequest& request) override {
    requests.push_back(request);
    FakeHttpAnswer a;
    if (answers.empty()) {
      a.status = 404;
    } else {
      a = answers.front();
      answers.pop_front();
    }
    platform::HttpResult r;
    // The caller's Cancel is asked once, as the real client asks now and then.
    if (request.keepGoing && !request.keepGoing()) {
      r.error = "The download was cancelled.";
      r.failure = platform::HttpFailure::Cancelled;
      return r;
    }
    r.transferred = a.transferred;
    r.status = a.transferred ? a.status : 0;
    r.error = a.error;
    if (!a.transferred) r.failure = a.failure;
    // As the real client: the file exists afterwards only for a complete 2xx answer.
    if (a.transferred && a.status >= 200 && a.status <= 299) {
      if (a.body.size() > request.maxBytes) {
        r.transferred = false;
        r.status = 0;
        r.error = "The download is larger than allowed.";
        r.failure = platform::HttpFailure::TooLarge;
      } else {
        std::ofstream(request.destination, std::ios::binary) << a.body;
        r.bytes = a.body.size();
      }
    }
    return r;
  }

  std::vector<platform::HttpRequest> requests;
  std::deque<FakeHttpAnswer> answers;
};

}  // namespace fakes
