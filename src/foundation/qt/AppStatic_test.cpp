/*
 * Checks the label's text and colour with and without a stored text, and the editing by right
 * click. Colours are checked both through TextColour and in the rendered pixels. Each case uses
 * its own control ids, because the stored texts are shared by id.
 */
#include "foundation/qt/AppStatic.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include "foundation/InterfaceText.h"
#include "foundation/testing/ScopedAnswers.h"
#include "platform/qt/Convert.h"

namespace {

// sendEvent delivers the press synchronously, so the edit is over when this returns and the label
// can be checked at once.
void RightClick(QWidget* w) {
  const QPointF at(2, 2);
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

bool ShowsColour(QWidget* w, platform::ColorRef colour) {
  const QImage image = w->grab().toImage();
  const QRgb wanted = platform::ToQColor(colour).rgb();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) | 0xFF000000u) == wanted) return true;
  return false;
}

TEST(AppStaticTest, ResourceTextStaysGreenUntilAProfileTextReplacesItInBlue) {
  QWidget dialog;
  CAppStatic plain(&dialog, 5101, "Version 1.0");
  plain.resize(150, 24);
  EXPECT_EQ(plain.text(), "Version 1.0");
  EXPECT_EQ(plain.TextColour(), CAppStatic::kResourceTextColour);
  EXPECT_TRUE(ShowsColour(&plain, CAppStatic::kResourceTextColour));
  EXPECT_FALSE(ShowsColour(&plain, CAppStatic::kProfileTextColour));

  // Stored before the label is made, because the constructor reads it.
  ASSERT_TRUE(WriteInterfaceText(kStaticTextSection, 5102, "Fassung 1.0"));
  CAppStatic replaced(&dialog, 5102, "Version 1.0");
  replaced.resize(150, 24);
  EXPECT_EQ(replaced.text(), "Fassung 1.0");
  EXPECT_EQ(replaced.GetProfileText(), "Fassung 1.0");
  EXPECT_TRUE(ShowsColour(&replaced, CAppStatic::kProfileTextColour));
  EXPECT_FALSE(ShowsColour(&replaced, CAppStatic::kResourceTextColour));

  // The key holds the id alone: another dialog's control of that id shares the text.
  QWidget otherDialog;
  CAppStatic sameId(&otherDialog, 5102, "Something else");
  EXPECT_EQ(sameId.text(), "Fassung 1.0");
}

TEST(AppStaticTest, RightClickEditsTheStoredText) {
  QWidget dialog;
  CAppStatic label(&dialog, 5103, "Original");
  {
    testing_support::ScopedAnswers answers("text=Neu");
    RightClick(&label);
  }
  EXPECT_EQ(label.text(), "Neu");
  EXPECT_EQ(ReadInterfaceText(kStaticTextSection, 5103), "Neu");
  EXPECT_EQ(label.TextColour(), CAppStatic::kProfileTextColour);
  {
    testing_support::ScopedAnswers answers("cancel");
    RightClick(&label);
  }
  EXPECT_EQ(label.text(), "Neu");
  {
    // An accepted empty text is not a cancel: the label goes blank instead of returning to
    // "Original", and the colour goes back to the resource one.
    testing_support::ScopedAnswers answers("text=");
    RightClick(&label);
  }
  EXPECT_EQ(label.text(), "");
  EXPECT_EQ(label.TextColour(), CAppStatic::kResourceTextColour);
}

}  // namespace
