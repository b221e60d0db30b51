// Test stand-ins for the desktop services and the file dialogs: they record what they were
// asked and answer from a script.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileDialogs.h"
#include "platform/Shell.h"

namespace fakes {

// Each request appends its name and argument to calls, such as "OpenUrl <url>", and the public
// flags decide the result; a false flag gives a fixed error text.
class FakeShell final : public platform::IShell {
public:
  platform::ShellOutcome OpenUrl(const std::string& url) override {
    calls.push_back("OpenUrl " + url);
    return {openOk, openOk ? "" : "cannot open"};
  }
  platform::ShellOutcome OpenFile(const std::string& path) override {
    calls.push_back("OpenFile " + path);
    return {openOk, openOk ? "" : "cannot open"};
  }
  // The error text is written on every call, even when trashResult is Done, so a test can set the
  // result and the text separately.
  platform::TrashResult MoveToTrash(const std::string& path, std::string& error) override {
    calls.push_back("MoveToTrash " + path);
    error = trashError;
    return trashResult;
  }
  platform::ShellOutcome DeleteFile(const std::string& path) override {
    calls.push_back("DeleteFile " + path);
    return {deleteOk, deleteOk ? "" : "cannot delete"};
  }
  platform::ShellOutcome ComposeMail(const std::string& attachment) override {
    calls.push_back("ComposeMail " + attachment);
    return {mailOk, mailOk ? "" : "no mail program"};
  }
  // This answers only from the flag; unlike the other requests, it adds nothing to calls.
  bool MailAvailable() const override { return mailAvailable; }

  std::vector<std::string> calls;
  bool openOk = true;
  platform::TrashResult trashResult = platform::TrashResult::Done;
  std::string trashError;
  bool deleteOk = true;
  bool mailOk = true;
  bool mailAvailable = true;
};

class FakeFileDialogs final : public platform::IFileDialogs {
public:
  // The request is kept before answering; an empty queue returns no path, the same as a queued
  // std::nullopt.
  std::optional<std::string> Run(const platform::FileDialogRequest& request) override {
    requests.push_back(request);
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
  std::vector<platform::FileDialogRequest> requests;
  std::deque<std::optional<std::string>> answers;
};

}  // namespace fakes
