// The main window's four settings through the menus: marks, enabling, and the profile file
// written at once.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app_test_support.h"
#include "platform/CommandIds.h"
#include "platform/wx/WxProfile.h"
#include "shell/FrameSettings.h"
#include "shell/wx/KorvalisApp.h"
#include "shell_test_app.h"

namespace cmd = platform::cmd;

namespace {
int StoredInt(const char* key, int missing) {
  platform::WxProfile fresh(ShellTestApp::ConfigFile(), "");
  return fresh.GetInt("", key, missing);
}
}  // namespace

TEST(FrameSettings, FirstStartDefaultsAndToggles) {
  EXPECT_FALSE(MenuChecked(cmd::kPrintLinesRed));
  EXPECT_TRUE(MenuChecked(cmd::kPrintPageNumbers));
  EXPECT_TRUE(MenuChecked(cmd::kScanAutomatically));
  EXPECT_TRUE(MenuChecked(cmd::kScanMethodTwain));
  EXPECT_FALSE(MenuChecked(cmd::kScanMethodWia));

  SendMenuCommand(cmd::kPrintLinesRed);
  EXPECT_TRUE(MenuChecked(cmd::kPrintLinesRed));
  EXPECT_EQ(StoredInt("tint", -1), 255);  // written the moment it changed
  SendMenuCommand(cmd::kPrintLinesRed);
  EXPECT_FALSE(MenuChecked(cmd::kPrintLinesRed));
  EXPECT_EQ(StoredInt("tint", -1), 0);

  SendMenuCommand(cmd::kPrintPageNumbers);
  EXPECT_FALSE(MenuChecked(cmd::kPrintPageNumbers));
  EXPECT_EQ(StoredInt("show page numbers", -1), 0);
  EXPECT_FALSE(ShellTestApp::Get().Context().settings.ShowPageNumbers());
}

TEST(FrameSettings, TheHelperMethodGreysTheSourceManagerChoices) {
  SendMenuCommand(cmd::kScanMethodWia);
  EXPECT_TRUE(MenuChecked(cmd::kScanMethodWia));
  EXPECT_FALSE(MenuChecked(cmd::kScanMethodTwain));
  EXPECT_EQ(StoredInt("scan method", -1), 1);
  EXPECT_FALSE(MenuEnabled(cmd::kScanAutomatically));
  EXPECT_FALSE(MenuEnabled(cmd::kSelectScanner));
  EXPECT_TRUE(MenuChecked(cmd::kScanAutomatically));  // keeps its state while greyed
  // Greyed means refused from every path, the key and the toolbar too.
  SendMenuCommand(cmd::kScanAutomatically);
  EXPECT_TRUE(ShellTestApp::Get().Context().settings.ScanAutomatically());
  SendMenuCommand(cmd::kScanMethodTwain);
  EXPECT_TRUE(MenuEnabled(cmd::kScanAutomatically));
}
