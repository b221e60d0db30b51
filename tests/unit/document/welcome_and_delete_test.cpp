#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <new>
#include <unistd.h>

#include "doc_test_support.h"
#include "imaging/kit/kit_buffer.h"
#include "support/alloc/failing_new.h"
#include "support/thread_count.h"
#include "platform/CommandIds.h"

namespace {

namespace fs = std::filesystem;

bool IsInk(const CRasterImage& img, unsigned x, unsigned y) {
  const std::uint32_t c = img.GetPixel24(x, y);
  return (kit::RedOf(c) + kit::GreenOf(c) + kit::BlueOf(c)) / 3 < 128;
}

TEST(NewDocument, WelcomePageIsAWhiteSquareWithTextInsideItsMargins) {
  DocEnv e;
  e.doc.m_units = 2;
  e.doc.m_width = 3.0f;
  e.doc.SetModifiedFlag(true);
  ASSERT_TRUE(e.doc.OnNewDocument());

  const CRasterImage& page = e.doc.m_colored;
  ASSERT_TRUE(page.IsValid());
  EXPECT_EQ(page.m_width, 1000u);
  EXPECT_EQ(page.m_height, 1000u);
  EXPECT_EQ(page.m_bits, 24);

  unsigned ink = 0, outside = 0, firstRow = 1000, lastRow = 0, firstCol = 1000;
  for (unsigned y = 0; y < 1000; ++y) {
    for (unsigned x = 0; x < 1000; ++x) {
      if (!IsInk(page, x, y)) continue;
      ++ink;
      if (x < 20 || x >= 980 || y < 20 || y >= 980) ++outside;
      firstRow = std::min(firstRow, y);
      lastRow = std::max(lastRow, y);
      firstCol = std::min(firstCol, x);
    }
  }
  EXPECT_GT(ink, 5000u);
  EXPECT_EQ(outside, 0u);
  // "Hello" starts at the top left of the text rectangle...
  EXPECT_LT(firstRow, 20u + 48u);
  EXPECT_LT(firstCol, 20u + 10u);
  // ...and the wrapped text with its blank lines runs down the page: 13 lines of 48 pixels
  // (one paragraph wraps once), the last ending near 20 + 13 x 48 = 644.
  EXPECT_GT(lastRow, 20u + 12u * 48u);
  EXPECT_LE(lastRow, 20u + 13u * 48u);
  EXPECT_LT(lastRow, 980u);

  // The working image is a copy, and the piece map is built from it.
  ASSERT_TRUE(e.doc.m_work.IsValid());
  EXPECT_EQ(std::memcmp(e.doc.m_work.GetBits(), page.GetBits(), page.ImageBytes()), 0);
  ASSERT_TRUE(e.doc.m_pieceMap.IsValid());
  EXPECT_EQ(e.doc.m_pieceMap.m_width, 1000u);

  EXPECT_EQ(e.doc.m_step, kStepWelcome);
  EXPECT_EQ(e.doc.m_width, 8.0f);
  EXPECT_EQ(e.doc.m_height, 8.0f);
  EXPECT_EQ(e.doc.m_units, kUnitsInches);
  EXPECT_FALSE(e.doc.IsModified());
  EXPECT_EQ(e.doc.GetTitle(), "New");
  EXPECT_TRUE(e.doc.IsUnsavedPattern());
  EXPECT_EQ(e.notices.Count("ShowStep"), 1);
  EXPECT_TRUE(e.notifier.Boxes().empty());
}

TEST(NewDocument, ResetsAPreviousPattern) {
  DocEnv e;
  CRasterImage pic;
  MakePicture(pic, 600, 600);
  ASSERT_TRUE(e.doc.SetNewImage(pic));
  e.doc.m_history.emplace_back();
  e.doc.m_pieces[1];
  g_nextPieceId = 9;
  ASSERT_TRUE(e.doc.OnNewDocument());
  EXPECT_TRUE(e.doc.m_history.empty());
  EXPECT_TRUE(e.doc.m_pieces.empty());
  EXPECT_EQ(g_nextPieceId, 0);
  EXPECT_EQ(e.doc.m_work.m_width, 1000u);
}

// The page drawn on another thread while the program starts is the one drawn in place, byte
// for byte; the next new pattern draws its own again.
TEST(NewDocument, AWelcomePageDrawnAsideIsTheOneDrawnInPlace) {
  DocEnv inPlace, aside;
  ASSERT_TRUE(inPlace.doc.OnNewDocument());
  aside.doc.TakeWelcomePageFrom(DrawWelcomePageAside());
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(aside.doc.OnNewDocument());
    for (auto image : {&CKorvalisDoc::m_colored, &CKorvalisDoc::m_work, &CKorvalisDoc::m_pieceMap}) {
      const CRasterImage& want = inPlace.doc.*image;
      const CRasterImage& got = aside.doc.*image;
      ASSERT_TRUE(got.IsValid());
      ASSERT_EQ(got.ImageBytes(), want.ImageBytes());
      EXPECT_EQ(std::memcmp(got.GetBits(), want.GetBits(), want.ImageBytes()), 0);
    }
  }
}

// Whichever buffer runs short, the welcome page is made whole or not at all: never a page
// without its working copy (which would leave nothing behind the piece map).
TEST(NewDocument, WithoutMemoryTheWelcomePageIsWholeOrAbsent) {
  bool whole = false;
  for (long granted = 0; granted < 16 && !whole; ++granted) {
    SCOPED_TRACE(granted);
    DocEnv e;
    bool made = false;
    {
      kit::ScopedKitAllocationFailure gate(granted);
      made = e.doc.OnNewDocument();
    }
    ASSERT_TRUE(made);
    EXPECT_EQ(e.doc.m_step, kStepWelcome);
    whole = e.doc.m_colored.IsValid();
    ASSERT_EQ(e.doc.m_work.IsValid(), whole);
    if (whole) {
      EXPECT_EQ(std::memcmp(e.doc.m_work.GetBits(), e.doc.m_colored.GetBits(), e.doc.m_colored.ImageBytes()), 0);
    } else {
      EXPECT_FALSE(e.doc.m_pieceMap.IsValid());
    }
  }
  EXPECT_TRUE(whole);
}

// Memory that runs out while the page's thread starts leaves the page to be drawn in place:
// the next new pattern still gets it, and no thread is left.
TEST(NewDocument, AWelcomePageWhoseThreadCannotStartIsDrawnInPlace) {
  const int before = testthreads::Running();
  for (long granted = 0;; ++granted) {
    ASSERT_LT(granted, 50);
    SCOPED_TRACE(granted);
    DocEnv e;
    std::future<std::unique_ptr<WelcomePage>> aside;
    const long refused = testalloc::RunRefusing(testalloc::Refuse::New, granted, [&] {
      try {
        aside = DrawWelcomePageAside();
      } catch (const std::bad_alloc&) {
        ADD_FAILURE() << "out of memory thrown to the caller";
      }
    });
    EXPECT_EQ(aside.valid(), refused == 0);
    e.doc.TakeWelcomePageFrom(std::move(aside));
    ASSERT_TRUE(e.doc.OnNewDocument());
    EXPECT_TRUE(e.doc.m_colored.IsValid());
    EXPECT_TRUE(e.doc.m_work.IsValid());
    ASSERT_EQ(testthreads::RunningSettled(before), before);
    if (refused == 0) break;
  }
}

struct DeleteFixture : testing::Test {
  fs::path dir = fs::temp_directory_path() / ("korvalis-delete-" + std::to_string(::getpid()));
  fs::path oldCwd = fs::current_path();
  DocEnv e;
  void SetUp() override {
    fs::create_directories(dir);
    fs::current_path(dir);
  }
  void TearDown() override {
    fs::current_path(oldCwd);
    fs::remove_all(dir);
  }
};

TEST_F(DeleteFixture, UnsavedPatternNeverTargetsAFileNamedNew) {
  std::ofstream(dir / "New") << "somebody else's file";
  CRasterImage pic;
  MakePicture(pic, 500, 500);
  ASSERT_TRUE(e.doc.SetNewImage(pic));
  EXPECT_EQ(e.doc.GetPathName(), (dir / "New").string());
  e.notifier.Script({platform::Answer::Yes, platform::Answer::Yes});
  const std::size_t before = e.notifier.Boxes().size();
  e.doc.OnFileDelete();
  EXPECT_TRUE(e.shell.calls.empty());
  ASSERT_EQ(e.notifier.Boxes().size(), before + 1);
  EXPECT_EQ(e.notifier.Boxes().back().buttons, platform::Buttons::Ok);
  EXPECT_TRUE(fs::exists(dir / "New"));
  // Any letter case counts as the unsaved name.
  e.doc.SetPathName("NEW", false);
  e.doc.OnFileDelete();
  EXPECT_TRUE(e.shell.calls.empty());
}

TEST_F(DeleteFixture, SavedPatternGoesToTheTrashAfterOurOwnConfirmation) {
  const fs::path file = dir / "Rose.kvp";
  std::ofstream(file) << "KVP1";
  e.doc.SetPathName(file.string(), false);
  e.doc.SetModifiedFlag(true);

  e.notifier.Script({platform::Answer::No});
  e.doc.OnFileDelete();
  EXPECT_TRUE(e.shell.calls.empty());
  ASSERT_EQ(e.notifier.Boxes().size(), 1u);
  EXPECT_EQ(e.notifier.Boxes()[0].text, "Are you sure you want to move \"Rose.kvp\" to the Trash?");
  EXPECT_EQ(e.notifier.Boxes()[0].buttons, platform::Buttons::YesNo);

  e.notifier.Script({platform::Answer::Yes});
  platform::CommandRouter router;
  router.SetTarget(platform::CommandRouter::Slot::Document, &e.doc.Commands());
  EXPECT_TRUE(router.Execute(platform::cmd::kFileDelete));
  EXPECT_EQ(e.shell.calls, std::vector<std::string>{"MoveToTrash " + file.string()});
  // The document stays open as it was.
  EXPECT_EQ(e.doc.GetPathName(), file.string());
  EXPECT_TRUE(e.doc.IsModified());
}

TEST_F(DeleteFixture, TrashFailuresAreReportedAndAMissingTrashAsksBeforeDeletingForGood) {
  e.doc.SetPathName((dir / "Rose.kvp").string(), false);

  e.shell.trashResult = platform::TrashResult::Failed;
  e.shell.trashError = "Permission denied";
  e.notifier.Script({platform::Answer::Yes});
  e.doc.OnFileDelete();
  ASSERT_EQ(e.notifier.Boxes().size(), 2u);
  EXPECT_NE(e.notifier.Boxes()[1].text.find("Permission denied"), std::string::npos);

  e.shell.calls.clear();
  e.shell.trashResult = platform::TrashResult::NotSupported;
  e.notifier.Script({platform::Answer::Yes, platform::Answer::No});
  e.doc.OnFileDelete();
  EXPECT_EQ(e.shell.calls.size(), 1u);  // trash tried, no permanent delete on No

  e.shell.calls.clear();
  e.notifier.Script({platform::Answer::Yes, platform::Answer::Yes});
  e.doc.OnFileDelete();
  ASSERT_EQ(e.shell.calls.size(), 2u);
  EXPECT_EQ(e.shell.calls[1], "DeleteFile " + (dir / "Rose.kvp").string());
}

}  // namespace
