/*
 * Unit tests for turning clipboard and drag-and-drop text into a local file path, and for a
 * time-limited answer cache. A single file URI is decoded to a path. A URI list yields its first
 * local file. A copied-files list must start with a copy or cut line before its URIs. Each decoder
 * returns an empty string when it finds nothing usable, and the cache asks its question again only
 * once the stored answer is old.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/ClipboardFiles.h"

namespace {

using namespace std::chrono_literals;

TEST(FileUriToPath, LocalFileUrisOnlyWithEscapesDecoded) {
  // Each case pairs an input with the path expected from it, and an empty path means the input
  // must be refused.
  struct Case {
    const char* uri;
    const char* path;
  } cases[] = {
      {"file:///home/ann/rose.kvp", "/home/ann/rose.kvp"},
      {"file://localhost/home/ann/rose.kvp", "/home/ann/rose.kvp"},
      {"FILE:///a", "/a"},
      {"file:/a/b", "/a/b"},
      {"file:///a%20b/%22q%22/r%C3%B6se.png", "/a b/\"q\"/r\xc3\xb6se.png"},
      {"file:///a%2fb", "/a/b"},
      {"file:///a?x=1#frag", "/a"},
      {"  file:///a  ", "/a"},
      {"file://otherhost/a", ""},  // another machine's file
      {"file://", ""},
      {"file:relative/a", ""},
      {"http://host/a.png", ""},
      {"/plain/path", ""},
      {"file:///a%2", ""},  // a cut escape
      {"file:///a%zz", ""},
      {"file:///a%00b", ""},  // a NUL could cut the path short later
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::FileUriToPath(c.uri), c.path) << c.uri;
  // The explicit length of 11 keeps the raw NUL byte inside the string, which a plain literal
  // would end at; a raw NUL is refused just like an escaped one.
  EXPECT_EQ(platform::FileUriToPath(std::string("file:///a\0b", 11)), "");
}

TEST(FirstFileOfUriList, SkipsCommentsAndForeignLines) {
  EXPECT_EQ(platform::FirstFileOfUriList("file:///a.png\r\nfile:///b.png\r\n"), "/a.png");
  EXPECT_EQ(platform::FirstFileOfUriList("# a comment\r\nhttp://x/y\r\n\r\nfile:///b%20c.kvp"), "/b c.kvp");
  EXPECT_EQ(platform::FirstFileOfUriList("file:///a.png\n"), "/a.png");
  // The length of 16 takes in the NUL that follows the last line break, so a NUL-terminated list
  // still gives its first file.
  EXPECT_EQ(platform::FirstFileOfUriList(std::string("file:///a.png\r\n\0", 16)), "/a.png");
  EXPECT_EQ(platform::FirstFileOfUriList("# only a comment\r\n"), "");
  EXPECT_EQ(platform::FirstFileOfUriList(""), "");
}

TEST(FirstFileOfCopiedFiles, ActionLineThenTheFiles) {
  EXPECT_EQ(platform::FirstFileOfCopiedFiles("copy\nfile:///a/rose.kvp\nfile:///a/b.png"), "/a/rose.kvp");
  EXPECT_EQ(platform::FirstFileOfCopiedFiles("cut\r\nfile:///a/b.png"), "/a/b.png");
  EXPECT_EQ(platform::FirstFileOfCopiedFiles("copy\nsmb://server/x\nfile:///c"), "/c");
  // Without its action line it is not such a list.
  EXPECT_EQ(platform::FirstFileOfCopiedFiles("file:///a/b.png\nfile:///c"), "");
  EXPECT_EQ(platform::FirstFileOfCopiedFiles("copy"), "");
  EXPECT_EQ(platform::FirstFileOfCopiedFiles(""), "");
}

TEST(CachedAnswer, AsksAgainOnlyOnceTheAnswerIsOld) {
  platform::CachedAnswer cache(500ms);
  int asked = 0;
  bool truth = true;
  auto ask = [&] {
    ++asked;
    return truth;
  };
  // Fixed time points are passed in by the caller, so the test never depends on the real clock.
  const auto t0 = platform::CachedAnswer::Clock::time_point{} + 10s;
  EXPECT_TRUE(cache.Get(t0, ask));
  truth = false;
  EXPECT_TRUE(cache.Get(t0 + 499ms, ask));  // still the old answer
  EXPECT_EQ(asked, 1);
  // With a 500 ms lifetime, 499 ms after the first ask still returns the stored true, but exactly
  // 500 ms counts as old and asks again.
  EXPECT_FALSE(cache.Get(t0 + 500ms, ask));
  EXPECT_EQ(asked, 2);
  // A clock that went back does not keep a stale answer for ever.
  truth = true;
  // t0 lies before the last ask at t0 + 500 ms, and the cache asks again rather than keeping the
  // earlier answer.
  EXPECT_TRUE(cache.Get(t0, ask));
  EXPECT_EQ(asked, 3);
  // Forget drops the stored answer, so even 1 ms later the question is asked again.
  cache.Forget();
  EXPECT_TRUE(cache.Get(t0 + 1ms, ask));
  EXPECT_EQ(asked, 4);
}

}  // namespace
