// The real clipboard, in process: what WxClipboard puts there comes back, file lists in
// both their forms are read, and text alone is nothing to paste.
#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/image.h>

#include <zlib.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/kit/kit_error.h"
#include "imaging/raster_image.h"
#include "platform/wx/WxClipboard.h"

namespace {

using namespace std::chrono_literals;
using platform::ClipboardPaste;

class WxClipboardTest : public testing::Test {
protected:
  void TearDown() override {
    if (wxTheClipboard->Open()) {
      wxTheClipboard->Clear();
      wxTheClipboard->Close();
    }
  }
  // Puts data on the clipboard behind WxClipboard's back, as another program would.
  static void Put(wxDataObject* data) {
    ASSERT_TRUE(wxTheClipboard->Open());
    EXPECT_TRUE(wxTheClipboard->SetData(data));
    wxTheClipboard->Close();
  }
  static void PutText(const char* text) { Put(new wxTextDataObject(text)); }

  // A clock the test moves.
  platform::WxClipboard::Clock::time_point now = platform::WxClipboard::Clock::time_point{} + 100s;
  platform::WxClipboard clipboard{[this] { return now; }};
};

std::vector<std::uint8_t> Bytes(const CRasterImage& img) {
  return std::vector<std::uint8_t>(img.GetBits(), img.GetBits() + img.ImageBytes());
}

TEST_F(WxClipboardTest, PictureComesBackAsPut) {
  // The clipboard's bitmaps travel as PNG: the adapter saw to the handler.
  EXPECT_NE(wxImage::FindHandler(wxBITMAP_TYPE_PNG), nullptr);
  CRasterImage picture;
  ASSERT_EQ(picture.Create(37, 21, 24), 0);
  for (unsigned y = 0; y < 21; ++y)
    for (unsigned x = 0; x < 37; ++x) picture.SetPixel(kit::MakeColorRef(x * 7, y * 11, (x + y) * 3), x, y);
  ASSERT_TRUE(clipboard.PutPicture(picture));
  EXPECT_TRUE(clipboard.CanPaste());

  CRasterImage taken;
  const ClipboardPaste paste = clipboard.Take(taken);
  EXPECT_EQ(paste.kind, ClipboardPaste::Kind::Picture);
  EXPECT_EQ(paste.status, 0);
  ASSERT_EQ(taken.m_width, 37u);
  ASSERT_EQ(taken.m_height, 21u);
  EXPECT_EQ(taken.m_bits, 24);
  EXPECT_EQ(Bytes(taken), Bytes(picture));
}

// A PNG whose header claims a size; its data is a short run of zeros.
std::string PngClaiming(std::uint32_t width, std::uint32_t height) {
  auto be32 = [](std::string& s, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto chunk = [&](std::string& out, const char* type, const std::string& data) {
    be32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    be32(out, static_cast<std::uint32_t>(
                  crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
  };
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  be32(ihdr, width);
  be32(ihdr, height);
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);
  chunk(png, "IHDR", ihdr);
  std::vector<Bytef> zeros(4096, 0), packed(compressBound(zeros.size()));
  uLongf packedSize = packed.size();
  compress(packed.data(), &packedSize, zeros.data(), zeros.size());
  chunk(png, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), packedSize));
  chunk(png, "IEND", "");
  return png;
}

TEST_F(WxClipboardTest, HugePictureIsRefusedFromItsHeader) {
  // Another program offers a 30000 x 30000 picture: refused before anything decodes it.
  const std::string png = PngClaiming(30000, 30000);
  auto* data = new wxCustomDataObject(wxDataFormat(wxDF_BITMAP));
  data->SetData(png.size(), png.data());
  Put(data);
  now += 1s;
  EXPECT_TRUE(clipboard.CanPaste());
  CRasterImage picture;
  const ClipboardPaste paste = clipboard.Take(picture);
  EXPECT_EQ(paste.kind, ClipboardPaste::Kind::Picture);
  EXPECT_EQ(paste.status, kit::kErrTooLarge);
  EXPECT_FALSE(picture.IsValid());

  // A damaged picture is no picture either.
  const std::string cut = PngClaiming(40, 30).substr(0, 40);
  auto* damaged = new wxCustomDataObject(wxDataFormat(wxDF_BITMAP));
  damaged->SetData(cut.size(), cut.data());
  Put(damaged);
  EXPECT_NE(clipboard.Take(picture).status, 0);
  EXPECT_FALSE(picture.IsValid());
}

TEST_F(WxClipboardTest, FailedConversionLeavesTheClipboardAsItWas) {
  PutText("keep me");
  CRasterImage empty;
  EXPECT_FALSE(clipboard.PutPicture(empty));
  ASSERT_TRUE(wxTheClipboard->Open());
  wxTextDataObject text;
  EXPECT_TRUE(wxTheClipboard->GetData(text));
  wxTheClipboard->Close();
  EXPECT_EQ(text.GetText(), "keep me");
}

TEST_F(WxClipboardTest, FileListsGiveTheirFirstFile) {
  // A list as wx and most programs write it (text/uri-list), names with blanks, quotes
  // and letters beyond ASCII.
  const std::string first = "/tmp/R\xc3\xb6se \"blue\" 100%.kvp";
  auto* files = new wxFileDataObject;
  files->AddFile(wxString::FromUTF8(first));
  files->AddFile("/tmp/second.png");
  Put(files);
  now += 1s;
  EXPECT_TRUE(clipboard.CanPaste());
  CRasterImage picture;
  ClipboardPaste paste = clipboard.Take(picture);
  EXPECT_EQ(paste.kind, ClipboardPaste::Kind::File);
  EXPECT_EQ(paste.path, first);
  EXPECT_FALSE(picture.IsValid());

  // The GNOME file manager's own list.
  const std::string copied = "copy\nfile:///home/ann/Gl%C3%A4ser/rose%201.kvp\nfile:///home/ann/b.png";
  auto* gnome = new wxCustomDataObject(wxDataFormat("x-special/gnome-copied-files"));
  gnome->SetData(copied.size(), copied.data());
  Put(gnome);
  now += 1s;
  EXPECT_TRUE(clipboard.CanPaste());
  paste = clipboard.Take(picture);
  EXPECT_EQ(paste.kind, ClipboardPaste::Kind::File);
  EXPECT_EQ(paste.path, "/home/ann/Gl\xc3\xa4ser/rose 1.kvp");
}

TEST_F(WxClipboardTest, TextAloneIsNothingToPaste) {
  PutText("There is a rose in the garden");
  EXPECT_FALSE(clipboard.CanPaste());
  CRasterImage picture;
  const ClipboardPaste paste = clipboard.Take(picture);
  EXPECT_EQ(paste.kind, ClipboardPaste::Kind::Nothing);
  EXPECT_TRUE(paste.path.empty());
  EXPECT_FALSE(picture.IsValid());
}

TEST_F(WxClipboardTest, CanPasteKeepsItsAnswerForHalfASecond) {
  PutText("text");
  EXPECT_FALSE(clipboard.CanPaste());
  // Another program puts a file list there: the update handler's answer lags a little.
  auto* files = new wxFileDataObject;
  files->AddFile("/tmp/a.png");
  Put(files);
  now += 499ms;
  EXPECT_FALSE(clipboard.CanPaste());
  now += 1ms;
  EXPECT_TRUE(clipboard.CanPaste());
  // Our own copy is known at once.
  PutText("text again");
  now += 1ms;
  EXPECT_TRUE(clipboard.CanPaste());
  CRasterImage picture;
  ASSERT_EQ(picture.Create(2, 2, 24), 0);
  PutText("text");
  now += 1s;
  EXPECT_FALSE(clipboard.CanPaste());
  ASSERT_TRUE(clipboard.PutPicture(picture));
  EXPECT_TRUE(clipboard.CanPaste());
}

}  // namespace
