// A document wired to fakes, and picture makers, for the step tests.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "document/KorvalisDoc.h"
#include "platform/Profile.h"
#include "support/FakeNotifier.h"

struct StepEnv {
  fakes::EventLog log;
  fakes::FakeNotifier notifier{&log};
  fakes::FakeDocNotices notices{&log};
  platform::MemoryProfile profile;
  CKorvalisDoc doc;

  StepEnv() {
    platform::DocServices s;
    s.notifier = &notifier;
    s.notices = &notices;
    s.profile = &profile;
    doc.SetServices(s);
  }
};

// A white 24-bit picture with a black frame `inset` pixels in from each edge (a frame of
// width 0 is none) and a grey square in the middle.
inline void MakeFramedPicture(CRasterImage& img, unsigned w, unsigned h, int inset = -1) {
  img.Free();
  ASSERT_EQ(img.Create(w, h, 24), 0);
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) img.SetPixel(0xFFFFFF, x, y);
  if (inset >= 0) {
    const int r = static_cast<int>(w) - 1 - inset, b = static_cast<int>(h) - 1 - inset;
    for (int x = inset; x <= r; ++x) img.SetPixel(0, x, inset), img.SetPixel(0, x, b);
    for (int y = inset; y <= b; ++y) img.SetPixel(0, inset, y), img.SetPixel(0, r, y);
  }
  for (unsigned y = h / 3; y < 2 * h / 3; ++y)
    for (unsigned x = w / 3; x < 2 * w / 3; ++x) img.SetPixel(0x606060, x, y);
}

// A picture whose every pixel differs from its mirror and flip images, so reflections and
// turns can be told apart.
inline void MakeGradient(CRasterImage& img, unsigned w, unsigned h) {
  img.Free();
  ASSERT_EQ(img.Create(w, h, 24), 0);
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x)
      img.SetPixel(kit::MakeColorRef(static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 5),
                                     static_cast<std::uint8_t>(x + y)),
                   x, y);
}

inline std::vector<std::uint8_t> Bytes(const CRasterImage& img) {
  if (!img.IsValid()) return {};
  return std::vector<std::uint8_t>(img.GetBits(), img.GetBits() + img.ImageBytes());
}
