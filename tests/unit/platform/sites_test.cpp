#include <gtest/gtest.h>

#include "platform/Sites.h"

namespace {

TEST(Sites, RootsOfHostsAndOfFullAddresses) {
  EXPECT_EQ(platform::Sites::Root("www.example.org"), "http://www.example.org/");
  EXPECT_EQ(platform::Sites::Root("https://www.example.org"), "https://www.example.org/");
  EXPECT_EQ(platform::Sites::Root("https://www.example.org/shop/"), "https://www.example.org/shop/");
  EXPECT_EQ(platform::Sites::Host("https://www.example.org/shop/"), "www.example.org");
  // The port stays part of the host.
  EXPECT_EQ(platform::Sites::Host("www.example.org:8080"), "www.example.org:8080");
}

TEST(Sites, UsableValues) {
  for (const char* ok : {"www.example.org", "localhost:8080", "https://a.b", "http://a.b/x/y/"}) {
    EXPECT_TRUE(platform::IsUsableSite(ok)) << ok;
  }
  for (const char* bad : {"", "ftp://a.b", "file:///etc/passwd", "a b", "a.b/x", "-a.b", "http://",
                          "javascript:alert(1)", "http://a.b/x y", "a.b:99999x", "http://a.b/?q=1"}) {
    EXPECT_FALSE(platform::IsUsableSite(bad)) << bad;
  }
}

TEST(Sites, ReadFromTheProfileWithDefaultsForMissingOrDamagedValues) {
  platform::MemoryProfile p;
  const platform::Sites defaults;
  platform::Sites s = platform::ReadSites(p);
  EXPECT_EQ(s.patternSite, defaults.patternSite);
  EXPECT_EQ(s.productSite, defaults.productSite);

  p.WriteString("Sites", "pattern site", "https://patterns.example.net");
  // This value fails IsUsableSite because of its file scheme. Only this field falls back to its
  // default; the pattern site read from the same section is still taken.
  p.WriteString("Sites", "product site", "file:///home/x");
  s = platform::ReadSites(p);
  EXPECT_EQ(platform::Sites::Root(s.patternSite), "https://patterns.example.net/");
  EXPECT_EQ(s.productSite, defaults.productSite);
  // The defaults must themselves pass the check, or a fallback could hand out an unusable address.
  EXPECT_TRUE(platform::IsUsableSite(defaults.designSite));
  EXPECT_TRUE(platform::IsUsableSite(defaults.brochureService));
  EXPECT_TRUE(platform::IsUsableSite(defaults.pdfReaderSite));
}

}  // namespace
