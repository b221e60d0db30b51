// The main window's web commands: links to pages of the four web sites, opened in the
// user's browser; Check for Newer Version; and Open from Web, which downloads a pattern's
// picture by its number from the pattern site and makes it the new pattern.
//
// A download is outside input. It is taken in only when it is a complete answer of status
// 200 no larger than the cap, and only when its bytes are a BMP, JPEG or PNG picture; it is
// written to the program's private temporary folder under one fixed name and deleted as
// soon as it has been read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/HttpClient.h"
#include "platform/Sites.h"

class CKorvalisDoc;

namespace platform {
class AppFolders;
class CommandTarget;
class INotifier;
class IProfile;
class IShell;
}  // namespace platform

namespace shell {

// What Open from Web needs from the windows.
class IWebActions {
public:
  virtual ~IWebActions() = default;
  // The pattern ID dialog, with the caption "Open from <host>". The text as typed, or
  // nothing when the dialog ended any way but Open.
  virtual std::optional<std::string> AskPatternId(const std::string& host) = 0;
  // A progress box with Cancel while the download runs. KeepGoing is called now and then
  // during the download; it lets the windows repaint and says false once Cancel was pressed.
  virtual void BeginDownload() = 0;
  virtual bool KeepGoing() = 0;
  virtual void EndDownload() = 0;
};

// The limits a download runs under (those of the HTTP client unless a test changes them).
struct DownloadLimits {
  std::uint64_t maxBytes = platform::HttpRequest{}.maxBytes;
  long connectTimeoutSeconds = platform::HttpRequest{}.connectTimeoutSeconds;
  long stallTimeoutSeconds = platform::HttpRequest{}.stallTimeoutSeconds;
};

// The pattern ID field takes at most this many characters.
inline constexpr std::size_t kMaxPatternIdLength = 64;
// The download's name in the private temporary folder.
inline constexpr const char* kDownloadFileName = "web-pattern.download";
// The request's path on the pattern site's root; the encoded ID follows the "?" directly.
inline constexpr const char* kPatternRequestPath = "getpattern.php?";

// Form encoding, byte by byte: a space becomes "+", ASCII letters and digits stay, every
// other byte becomes "%" and two lowercase hexadecimal digits.
void UrlEncode(std::string& text);
// The ID without the white space at its ends.
std::string TrimPatternId(std::string_view typed);
// Characters, not bytes: the field counts what the user sees.
std::size_t PatternIdLength(std::string_view id);
// The address Open from Web asks for the (untrimmed, unencoded) typed ID.
std::string PatternRequestUrl(const platform::Sites& sites, std::string_view typed);

std::string OpenFromWebPrompt(const platform::Sites& sites);
std::string OpenWebDialogCaption(const platform::Sites& sites);

class WebCommands {
public:
  // What the web commands work with. Open from Web downloads into the private temporary
  // folder; without folders it says so before any request.
  struct Services {
    CKorvalisDoc* doc = nullptr;
    platform::INotifier* notifier = nullptr;
    platform::IProfile* profile = nullptr;
    platform::IShell* shell = nullptr;
    platform::IHttpClient* http = nullptr;
    const platform::AppFolders* folders = nullptr;
  };

  WebCommands(Services& services, IWebActions& actions) : m_ctx(services), m_actions(actions) {}

  // Puts every link command and Open from Web on the main window's command table, the six
  // commands that have no menu item included.
  void Register(platform::CommandTarget& frame);

  // Asks the desktop to open the address in the browser; shows "I was unable to
  // automatically open <address>" when it cannot.
  bool OpenUrlInBrowser(const std::string& url);

  // The address a link command opens, with the sites and installer as they are now; empty
  // for an id that is no link.
  std::string LinkAddress(int id) const;
  // Runs a link command by its id (Check for Newer Version asks its question first).
  void OpenLink(int id);

  void OnOpenFromWeb();

  DownloadLimits limits;

private:
  // Downloads and takes in the picture; the message to show, empty when the picture was
  // taken or the user cancelled.
  std::string FetchPattern(const platform::Sites& sites, const std::string& typed);

  Services& m_ctx;
  IWebActions& m_actions;
};

}  // namespace shell
