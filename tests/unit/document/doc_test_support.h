// A document wired to fakes, and small picture makers, for the document's tests.
#pragma once

#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "document/KorvalisDoc.h"
#include "platform/Profile.h"
#include "support/FakeNotifier.h"
#include "support/FakeShell.h"

// Members are built in declaration order, so `log` exists before the two fakes take its address,
// and `doc` is built last; the constructor hands `doc` pointers to the fakes, which live as long
// as this object.
struct DocEnv {
  fakes::EventLog log;
  fakes::FakeNotifier notifier{&log};
  fakes::FakeDocNotices notices{&log};
  platform::MemoryProfile profile;
  fakes::FakeShell shell;
  fakes::FakeFileDialogs dialogs;
  CKorvalisDoc doc;

  DocEnv() {
    platform::DocServices s;
    s.notifier = &notifier;
    s.notices = &notices;
    s.profile = &profile;
    s.shell = &shell;
    s.fileDialogs = &dialogs;
    doc.SetServices(s);
  }
};

// A 24-bit picture of one colour (red in the low byte of the ColorRef).
inline void MakePicture(CRasterImage& img, unsigned w, unsigned h, kit::ColorRef colour = 0xFFFFFF, int bits = 24) {
  // Freed first so Create starts from an empty image; a failing ASSERT_EQ leaves only this helper,
  // not the calling test.
  img.Free();
  ASSERT_EQ(img.Create(w, h, bits), 0);
  if (bits == 24) {
    for (unsigned y = 0; y < h; ++y) {
      // Each row starts at its own GetRowBytes offset rather than at y * w * 3.
      std::uint8_t* p = img.GetBits() + static_cast<std::size_t>(y) * img.GetRowBytes();
      for (unsigned x = 0; x < w; ++x, p += 3) {
        p[0] = static_cast<std::uint8_t>(colour);
        p[1] = static_cast<std::uint8_t>(colour >> 8);
        p[2] = static_cast<std::uint8_t>(colour >> 16);
      }
    }
  } else {
    // Any other depth ignores `colour`: every byte becomes 0xFF.
    std::memset(img.GetBits(), 0xFF, img.ImageBytes());
  }
}

// Both corners are inclusive, so (900, 600, 900, 600) paints one pixel.
inline void PaintBlock(CRasterImage& img, int left, int top, int right, int bottom, kit::ColorRef c) {
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) img.SetPixel(c, static_cast<unsigned>(x), static_cast<unsigned>(y));
  }
}
