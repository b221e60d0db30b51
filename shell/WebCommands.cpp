/*
 * Binds the main window's link commands and Open from Web to what they do. Register puts each id
 * of the link table on the frame. A link command runs OpenLink, which builds its address through
 * LinkAddress from the sites and installer read from the profile at that moment, then hands the
 * address to the desktop shell. Open from Web asks for a pattern ID and then runs FetchPattern
 * under a wait cursor. FetchPattern downloads to one fixed file in the private temporary folder,
 * checks the transfer, the status and the picture's bytes, loads the picture into the document,
 * and deletes the file on every way out.
 */
#include "shell/WebCommands.h"

#include <filesystem>

#include "document/KorvalisDoc.h"
#include "imaging/image_file_type.h"
#include "platform/AppFolders.h"
#include "platform/CommandIds.h"
#include "platform/CommandRouter.h"
#include "platform/Notifier.h"
#include "platform/Profile.h"
#include "platform/Shell.h"
#include "shell/Texts.h"
#include "shell/WebSite.h"
#include "shell/WebTexts.h"

namespace shell {

namespace {

namespace cmd = platform::cmd;
using platform::Sites;

// Where a link's address starts.
enum class Base {
  Relative,         // the web-site base (product or design site, by the installer)
  Product,          // always the product site
  Design,           // always the design site
  DesignNoSlash,    // the design site's root without its final "/"
  BrochureNoSlash,  // the brochure service's root without its final "/"
  Pattern,          // the pattern site
};

// What a link shows when the desktop cannot open it.
enum class OnFailure { Standard, Silent, CouldNotConnect };

struct Link {
  int id;
  Base base;
  const char* page;
  OnFailure failure = OnFailure::Standard;
};

// One row per link command. FindLink takes the first row with a matching id. The two NoSlash rows
// have an empty page, so their address is the bare root. The Check for Newer Version page ends in
// "have=" because LinkAddress appends the version.
constexpr Link kLinks[] = {
    {cmd::kContact, Base::Relative, "contact.php", OnFailure::Silent},
    {cmd::kFindFreePatterns, Base::Relative, "free-patterns.php?from=menu"},
    {cmd::kDesignPatterns, Base::Relative, "design-patterns.php?from=menu"},
    {cmd::kScanLargePatterns, Base::Relative, "scan-large-patterns.php?from=menu"},
    {cmd::kVideos, Base::Product, "korvalis-help.php"},
    {cmd::kCheckForNewerVersion, Base::Relative, "download.php?check=kv&have="},
    {cmd::kHomeSite, Base::DesignNoSlash, "", OnFailure::CouldNotConnect},
    {cmd::kBrochureService, Base::BrochureNoSlash, ""},
    {cmd::kForum, Base::Pattern, "forum"},
    {cmd::kPatternsOnline, Base::Relative, "books.php"},
    {cmd::kPatternBooks, Base::Relative, "pattern-books.php?from=menu"},
    {cmd::kFaq, Base::Design, "faq.php"},
};

// A linear search that gives null for an id not in the table; LinkAddress then returns an empty
// string and OpenLink does nothing.
const Link* FindLink(int id) {
  for (const Link& link : kLinks)
    if (link.id == id) return &link;
  return nullptr;
}

std::string WithoutSlash(std::string root) {
  if (!root.empty() && root.back() == '/') root.pop_back();
  return root;
}

// A fixed set of six white-space bytes that does not depend on the locale; bytes of 0x80 and above
// are never blank.
bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The readers a download may reach: the three most common formats, whose decoders are the
// most tried. Every depth variant the detection names for them counts.
bool IsAcceptedDownloadType(int type) {
  // Every other value, including whatever detection returns for an unknown file, is refused.
  switch (type) {
    case kFileTypeBmp:
    case kFileTypeBmp8:
    case kFileTypeBmp1:
    case kFileTypeJpeg:
    case kFileTypeJpegGray:
    case kFileTypePng:
    case kFileTypePng8:
    case kFileTypePng1: return true;
    default: return false;
  }
}

// Removes the download on every way out, thrown exceptions included.
class RemoveOnExit {
public:
  explicit RemoveOnExit(std::string path) : m_path(std::move(path)) {}
  ~RemoveOnExit() { Remove(); }
  RemoveOnExit(const RemoveOnExit&) = delete;
  RemoveOnExit& operator=(const RemoveOnExit&) = delete;
  // The error_code overload never throws, which the destructor needs. A file that is already gone
  // is not an error, so Remove may run any number of times.
  void Remove() {
    std::error_code ec;
    std::filesystem::remove(m_path, ec);
  }

private:
  std::string m_path;
};

// The progress box for the span of the download.
class DownloadBox {
public:
  // BeginDownload in the constructor and EndDownload in the destructor, so the progress box closes
  // even if the request throws.
  explicit DownloadBox(IWebActions& actions) : m_actions(actions) { m_actions.BeginDownload(); }
  ~DownloadBox() { m_actions.EndDownload(); }
  DownloadBox(const DownloadBox&) = delete;
  DownloadBox& operator=(const DownloadBox&) = delete;

private:
  IWebActions& m_actions;
};

}  // namespace

// The cast to unsigned char keeps c >> 4 in 0..15 for bytes above 0x7F. Each byte yields at most
// three characters, hence the reserve. Example: "a b/é" becomes "a+b%2f%c3%a9".
void UrlEncode(std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string encoded;
  encoded.reserve(text.size() * 3);
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == ' ') {
      encoded += '+';
    } else if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 0x0F];
    }
  }
  text = std::move(encoded);
}

// Example: "  42\t\r\n" gives "42"; an ID that is all blanks gives an empty string.
std::string TrimPatternId(std::string_view typed) {
  std::size_t begin = 0, end = typed.size();
  while (begin < end && IsBlank(static_cast<unsigned char>(typed[begin]))) ++begin;
  while (end > begin && IsBlank(static_cast<unsigned char>(typed[end - 1]))) --end;
  return std::string(typed.substr(begin, end - begin));
}

// Counts every byte that is not of the form 10xxxxxx. "é" (C3 A9) counts 1 and "42" counts 2; a
// stray continuation byte counts nothing.
std::size_t PatternIdLength(std::string_view id) {
  std::size_t n = 0;
  for (const char ch : id)
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;  // UTF-8 continuation bytes add none
  return n;
}

// Trims, then encodes: " 12 a/b " is appended after "getpattern.php?" as "12+a%2fb".
std::string PatternRequestUrl(const Sites& sites, std::string_view typed) {
  std::string id = TrimPatternId(typed);
  UrlEncode(id);
  return Sites::Root(sites.patternSite) + kPatternRequestPath + id;
}

std::string OpenFromWebPrompt(const Sites& sites) {
  return std::string(texts::kOpenFromWebPrompt) + Sites::Host(sites.patternSite);
}

std::string OpenWebDialogCaption(const Sites& sites) {
  return std::string(texts::kOpenWebCaption) + Sites::Host(sites.patternSite);
}

// Each handler captures its own copy of id and captures this, so this object must live as long as
// the frame can send these commands.
void WebCommands::Register(platform::CommandTarget& frame) {
  for (const Link& link : kLinks) {
    const int id = link.id;
    frame.OnCommand(id, [this, id] { OpenLink(id); });
  }
  frame.OnCommand(cmd::kOpenFromWeb, [this] { OnOpenFromWeb(); });
}

bool WebCommands::OpenUrlInBrowser(const std::string& url) {
  if (m_ctx.shell->OpenUrl(url).ok) return true;
  m_ctx.notifier->Message(texts::kUnableToOpen + url);
  return false;
}

// The sites are read again from the profile on each call, so a changed setting takes effect on the
// next click. The version is appended only to Check for Newer Version's page.
std::string WebCommands::LinkAddress(int id) const {
  const Link* link = FindLink(id);
  if (!link) return {};
  const Sites sites = platform::ReadSites(*m_ctx.profile);
  std::string address;
  switch (link->base) {
    case Base::Relative: address = GetWebSiteBase(*m_ctx.profile, sites); break;
    case Base::Product: address = Sites::Root(sites.productSite); break;
    case Base::Design: address = Sites::Root(sites.designSite); break;
    case Base::DesignNoSlash: address = WithoutSlash(Sites::Root(sites.designSite)); break;
    case Base::BrochureNoSlash: address = WithoutSlash(Sites::Root(sites.brochureService)); break;
    case Base::Pattern: address = Sites::Root(sites.patternSite); break;
  }
  address += link->page;
  if (id == cmd::kCheckForNewerVersion) address += texts::kVersion;
  return address;
}

// For Check for Newer Version, any answer but OK ends the command before the browser is asked.
// Silent links ignore the result of OpenUrl. CouldNotConnect links use their own message instead
// of the one OpenUrlInBrowser shows.
void WebCommands::OpenLink(int id) {
  const Link* link = FindLink(id);
  if (!link) return;
  if (id == cmd::kCheckForNewerVersion) {
    const platform::Answer answer = m_ctx.notifier->Show(platform::MessageBox{texts::kCloseBeforeInstalling,
                                                                              platform::Buttons::OkCancel,
                                                                              platform::Icon::Default,
                                                                              {},
                                                                              platform::Owner::MainWindow});
    if (answer != platform::Answer::Ok) return;
  }
  const std::string address = LinkAddress(id);
  switch (link->failure) {
    case OnFailure::Standard: OpenUrlInBrowser(address); break;
    case OnFailure::Silent: m_ctx.shell->OpenUrl(address); break;
    case OnFailure::CouldNotConnect:
      if (!m_ctx.shell->OpenUrl(address).ok) m_ctx.notifier->Message(texts::kUnableToConnectTo + address);
      break;
  }
}

// SaveModified returning false stops the command before any dialog, and so does a pattern dialog
// closed without Open. The views are updated after every outcome that reaches the download,
// including a cancelled download or an error message.
void WebCommands::OnOpenFromWeb() {
  CKorvalisDoc& doc = *m_ctx.doc;
  if (!doc.SaveModified()) return;
  const Sites sites = platform::ReadSites(*m_ctx.profile);
  const std::optional<std::string> typed = m_actions.AskPatternId(Sites::Host(sites.patternSite));
  if (!typed) return;

  std::string message;
  {
    // The wait cursor ends before a box shows, which it would otherwise stand over.
    platform::BusyCursor busy(*m_ctx.notifier);
    message = FetchPattern(sites, *typed);
  }
  if (!message.empty()) m_ctx.notifier->Message(message);
  doc.Notices().UpdateAllViews();
}

// The steps run in this order: length check, temporary folder, removal of a stale file, request,
// failure mapping, status, byte check, load, and document update. Each step's failure returns its
// own message.
std::string WebCommands::FetchPattern(const Sites& sites, const std::string& typed) {
  auto fail = [](const char* text) { return std::string(text); };
  // The field takes no more; anything longer came another way and names no pattern.
  if (PatternIdLength(typed) > kMaxPatternIdLength) return fail(texts::kNoSuchPattern);

  // Without folders, or with an empty folder path, the command fails before any request is made.
  const std::string folder = m_ctx.folders ? m_ctx.folders->PrivateTempFolder() : std::string();
  if (folder.empty()) return fail(texts::kNoTemporaryFile);
  const std::string path = folder + kDownloadFileName;
  // The guard is made before the early Remove, so every return below, and any exception, deletes
  // the download.
  RemoveOnExit removeDownload(path);
  removeDownload.Remove();  // whatever an earlier run may have left

  platform::HttpRequest request;
  request.url = PatternRequestUrl(sites, typed);
  request.headers = {"Accept: */*"};
  request.destination = path;
  request.maxBytes = limits.maxBytes;
  request.connectTimeoutSeconds = limits.connectTimeoutSeconds;
  request.stallTimeoutSeconds = limits.stallTimeoutSeconds;
  // The client calls this during the transfer; once Cancel is pressed it returns false, which ends
  // the request as Cancelled.
  request.keepGoing = [this] { return m_actions.KeepGoing(); };

  platform::HttpResult result;
  {
    DownloadBox box(m_actions);
    result = m_ctx.http->Get(request);
  }
  // A failure reported as None with no transfer is shown as no connection. TooLarge, which means
  // the cap was exceeded, is shown as an unknown error.
  if (!result.transferred) {
    switch (result.failure) {
      case platform::HttpFailure::Cancelled: return {};  // the user's choice: nothing to say
      case platform::HttpFailure::NotWebAddress: return fail(texts::kNoSite);
      case platform::HttpFailure::CreateFailed:
      case platform::HttpFailure::WriteFailed: return fail(texts::kNoTemporaryFile);
      case platform::HttpFailure::TooLarge: return fail(texts::kUnknownError);
      case platform::HttpFailure::Connect:
      case platform::HttpFailure::None: return fail(texts::kNoInternet);
    }
  }
  // The status is looked at only after a complete transfer. A 404 means no such pattern; every
  // status other than 200 is an unknown error.
  if (result.status == 404) return fail(texts::kNoSuchPattern);
  if (result.status != 200) return fail(texts::kUnknownError);

  // Only a BMP, JPEG or PNG by its bytes goes on to a reader.
  const int type = DetectImageFileType(path);
  if (!IsAcceptedDownloadType(type)) return fail(texts::kCouldNotOpenFile);
  CRasterImage picture;
  const int status = picture.LoadFile(path, type);
  // The file is deleted as soon as the picture is in memory and before the document takes it; the
  // guard's later Remove finds nothing and does no harm.
  removeDownload.Remove();
  if (status != 0) return fail(texts::kCouldNotOpenFile);
  if (!m_ctx.doc->SetNewImage(picture)) return fail(texts::kErrorUsingImage);
  return {};
}

}  // namespace shell
