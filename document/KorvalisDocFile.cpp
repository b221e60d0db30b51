// Saving and opening the pattern file.
#include <algorithm>
#include <cctype>

#include "document/KorvalisDoc.h"
#include "document/PatternFile.h"
#include "imaging/kit/kit_error.h"

namespace {

constexpr const char* kSaveTooEarly =
    "I can't save your pattern until you finish preparing it.\n\nPlease complete the straighten, crop and theshold "
    "steps first.\n\nWhen you're at the step where you can enter a size, then I can save your pattern.";
constexpr const char* kDesignProgramFile =
    "You can easily resize all or part of a Glyphara pattern from inside the Glyphara.";
constexpr const char* kWrongKindOfFile =
    "I can't open this kind of file. You might want to try Import Picture from the File menu.";
constexpr const char* kNotAPatternFile = "This doesn't seem to be a Korvalis pattern file.";

std::string LastFourLower(const std::string& path) {
  std::string tail = path.size() > 4 ? path.substr(path.size() - 4) : path;
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return tail;
}

constexpr const char* kSizeNotSavable =
    "I can't save your pattern because its printed size is not usable.\n\nPlease enter its width and height "
    "again, then save.";

std::string SaveFailedText(const std::string& path) {
  return "I couldn't save your pattern as\n" + path +
         "\n\nPlease check that there is room on the disk and that the folder can be written to. "
         "Any earlier file of that name is unchanged.";
}

}  // namespace

bool CKorvalisDoc::OnSaveDocument(const std::string& path) {
  if (m_step < kStepSizeColor) {
    Notifier().Message(kSaveTooEarly);
    return false;
  }
  // The reader refuses such a size, so the file could never be opened again.
  if (!PlausiblePrintedSize(m_width) || !PlausiblePrintedSize(m_height)) {
    Notifier().Message(kSizeNotSavable);
    return false;
  }
  // A map lost when the pattern was read (or never built) is made again from the coloured
  // image, so the file never lacks one: every later field would be read from the wrong place.
  const bool mapFits =
      m_pieceMap.IsValid() && m_pieceMap.m_width == m_work.m_width && m_pieceMap.m_height == m_work.m_height;
  // A map that still cannot be had leaves the pattern unwritable: the writer refuses a missing
  // picture, and the old file stays.
  if (!mapFits) {
    if (!m_colored.IsValid() && m_colored.CopyFrom(m_work) == kStatusNoMemory) {
      Notifier().Message(kNoMemoryText);
      return false;
    }
    BuildPieceMap();
  }

  kit::DestinationHandle dest = kit::OpenFileDestination(path, kit::kDestAtomicReplace);
  bool written = dest != nullptr;
  if (written) {
    written = WritePatternStream(dest, CheckedUnits(m_units), m_width, m_height, m_pieceMap, m_pieces, m_work);
    if (written)
      written = kit::CloseDestination(dest);
    else
      kit::AbortDestination(dest);
  }
  if (!written) {
    Notifier().Message(SaveFailedText(path));
    return false;
  }

  const std::string caption = Notices().GetCaption();
  if (!caption.empty() && caption.back() == '*')
    Notices().SetCaption(caption.substr(0, caption.size() >= 2 ? caption.size() - 2 : 0));
  SetModifiedFlag(false);
  return true;
}

bool CKorvalisDoc::OnOpenDocument(const std::string& path) {
  const std::string ext = LastFourLower(path);
  if (ext == ".qdp") {
    Notifier().Message(kDesignProgramFile);
    return false;
  }
  if (ext != kPatternExtension) {
    Notifier().Message(kWrongKindOfFile);
    return false;
  }

  platform::BusyCursor busy(Notifier());
  // The whole file is read and checked before the open pattern is touched.
  PatternFileContents contents;
  kit::SourceHandle source = kit::OpenFileSource(path);
  const bool ok = source && ReadPatternStream(source, contents) == PatternReadStatus::kOk;
  kit::CloseSource(source);
  if (!ok) {
    Notifier().Message(kNotAPatternFile);
    return false;
  }

  // The coloured image is made before the open pattern is touched too: without the memory
  // for it the pattern would open with nothing to colour into. No usable map: the pattern's
  // lines come back uncoloured and a fresh map is built below, so its pieces can be coloured
  // again.
  CRasterImage colored;
  const bool mapRead = contents.pieceMap.IsValid();
  const int built = mapRead ? RebuildColoredImage(contents.work, contents.pieceMap, contents.pieces, colored)
                            : colored.CopyFrom(contents.work);
  if (built != kStatusOk) {
    Notifier().Message(built == kStatusNoMemory ? kNoMemoryText : kNotAPatternFile);
    return false;
  }

  DeleteContents();
  m_units = contents.units;
  m_width = contents.width;
  m_height = contents.height;
  // Both have pixels (the reader accepted the file, the coloured image was just made).
  (void)m_work.TakeOver(contents.work);
  (void)m_colored.TakeOver(colored);
  m_pieces = std::move(contents.pieces);
  g_nextPieceId = contents.nextPieceId;
  if (mapRead) {
    (void)m_pieceMap.TakeOver(contents.pieceMap);
  } else {
    BuildPieceMap();
  }
  m_step = kStepSizeColor;
  Notices().ShowStep();
  return true;
}
