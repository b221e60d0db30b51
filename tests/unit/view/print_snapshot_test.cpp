// What a print job draws from is copied when Print is pressed: changes to the document
// while the pages are made do not reach them.
#include <gtest/gtest.h>

#include "document/KorvalisDoc.h"
#include "unit/document/doc_test_support.h"
#include "view/PrintRender.h"

namespace view {
namespace {

TEST(PrintSnapshot, LaterChangesToTheDocumentDoNotReachTheCopy) {
  CKorvalisDoc doc;
  MakePicture(doc.m_work, 8, 6, 0xFFFFFF);
  MakePicture(doc.m_colored, 8, 6, 0x0000FF);
  doc.m_width = 4.0f;
  doc.m_height = 3.0f;
  doc.m_pieces[7].number = 3;

  for (const bool colored : {false, true}) {
    SCOPED_TRACE(colored);
    auto snapshot = SnapshotForPrint(doc, colored);
    ASSERT_NE(snapshot, nullptr);
    const PrintInputs in = snapshot->Inputs();
    EXPECT_NE(in.work, &doc.m_work);
    EXPECT_EQ(in.colored->IsValid(), colored);  // the coloured picture only when it prints

    doc.m_work.SetPixel(0x000000, 1, 1);
    doc.m_colored.SetPixel(0x000000, 1, 1);
    doc.m_width = 40.0f;
    doc.m_pieces[7].number = 9;
    doc.m_pieces.erase(7);

    EXPECT_EQ(in.work->GetPixel24(1, 1), 0xFFFFFFu);
    if (colored) {
      EXPECT_EQ(in.colored->GetPixel24(1, 1), 0x0000FFu);
    }
    EXPECT_EQ(in.pattern.width, 4.0f);
    ASSERT_EQ(in.pieces->count(7), 1u);
    EXPECT_EQ(in.pieces->at(7).number, 3);

    // Back as it was for the next round.
    doc.m_work.SetPixel(0xFFFFFF, 1, 1);
    doc.m_colored.SetPixel(0x0000FF, 1, 1);
    doc.m_width = 4.0f;
    doc.m_pieces[7].number = 3;
  }
}

}  // namespace
}  // namespace view
