/*
 * Tests two parts of platform's profile code. ParseProfileInt is checked against a table: it
 * allows surrounding spaces and a sign, and rejects empty text, trailing characters, decimals and
 * values outside the int range. MemoryProfile is checked for separate sections, for the default
 * coming back when a key is missing or not a number, and for its count of writes. Machine values
 * are kept apart from the sectioned values, and can be read through the IProfile interface but are
 * not visible to GetString.
 */
#include <gtest/gtest.h>

#include "platform/Profile.h"

namespace {

TEST(Profile, ParseProfileIntAcceptsWholeIntegersOnly) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  // 2147483647 is the largest int and 2147483648 is one past it. The lowest value is spelled
  // -2147483647 - 1 because the literal 2147483648 does not fit in an int before it is negated.
  const Case cases[] = {
      {"1", true, 1},
      {"-1", true, -1},
      {" 42 ", true, 42},
      {"+7", true, 7},
      {"", false, 0},
      {"abc", false, 0},
      {"12x", false, 0},
      {"1.5", false, 0},
      {"2147483647", true, 2147483647},
      {"2147483648", false, 0},
      {"-2147483648", true, -2147483647 - 1},
      {"99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    int v = 0;
    EXPECT_EQ(platform::ParseProfileInt(c.text, v), c.ok) << c.text;
    // The output is checked only on success; what v holds after a rejected parse is not asserted.
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(Profile, MemoryProfileKeepsSectionsApartAndFallsBackToDefaults) {
  platform::MemoryProfile p;
  EXPECT_EQ(p.GetInt("", "unit", 1), 1);
  EXPECT_EQ(p.GetString("Palette", "1", "none"), "none");
  EXPECT_TRUE(p.WriteInt("", "unit", 2));
  EXPECT_TRUE(p.WriteString("Palette", "1", "0,0000FF,FFFFFF,"));
  EXPECT_EQ(p.GetInt("", "unit", 1), 2);
  EXPECT_EQ(p.GetInt("Palette", "unit", 1), 1);
  EXPECT_EQ(p.GetString("Palette", "1", ""), "0,0000FF,FFFFFF,");
  // The count is 2, one for each of the two successful writes above.
  EXPECT_EQ(p.WriteCount(), 2);
  // A value that is no number reads as the default, as a hand-edited file may hold one.
  p.WriteString("", "unit", "inches");
  EXPECT_EQ(p.GetInt("", "unit", 1), 1);
}

TEST(Profile, MachineValuesAreSeparateAndReadOnlyThroughTheInterface) {
  platform::MemoryProfile p;
  EXPECT_EQ(p.GetMachineString("InstallerPath"), "");
  p.SetMachineString("InstallerPath", "/opt/GlassSetup.exe");
  const platform::IProfile& ip = p;
  EXPECT_EQ(ip.GetMachineString("InstallerPath"), "/opt/GlassSetup.exe");
  // A machine value under the same key is not seen by GetString in the default section, so the
  // default "x" comes back.
  EXPECT_EQ(ip.GetString("", "InstallerPath", "x"), "x");
}

}  // namespace
