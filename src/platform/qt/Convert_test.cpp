#include "platform/qt/Convert.h"

#include <gtest/gtest.h>

#include "platform/Codepage.h"

namespace platform {
namespace {

TEST(Convert, EveryByteBecomesItsCharacterAndBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const QString text = ToQString(all);
  ASSERT_EQ(text.size(), 256);
  // Spot checks against Qt's own notion of the characters, from both halves of the table.
  EXPECT_EQ(text[0x41], QChar(u'A'));
  EXPECT_EQ(text[0x80], QChar(u'\u20AC'));
  EXPECT_EQ(text[0x81], QChar(char16_t(0x81)));
  EXPECT_EQ(text[0x92], QChar(u'\u2019'));
  EXPECT_EQ(text[0x9F], QChar(u'\u0178'));
  EXPECT_EQ(text[0xE9], QChar(u'\u00E9'));
  EXPECT_EQ(ToCp1252(text), all);
  // The same characters as the core's UTF-8 conversion gives, decoded by Qt.
  const std::string utf8 = Cp1252ToUtf8(all);
  EXPECT_EQ(text, QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

TEST(Convert, QtTextWithoutABytePassesAsQuestionMarks) {
  struct Case {
    QString text;
    std::string bytes;
  };
  const Case cases[] = {
      {QString(), ""},
      {QStringLiteral("Next \u2192"), "Next ?"},
      {QString::fromUcs4(U"\U0001F600!"), "?!"},  // a surrogate pair is one character
      {QStringLiteral("\u201CQuote\u201D \u20AC"), "\x93Quote\x94 \x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToCp1252(c.text), c.bytes) << c.text.toStdString();
  EXPECT_EQ(ToQString(static_cast<const char*>(nullptr)), QString());
  EXPECT_EQ(ToQString("caf\xE9"), QStringLiteral("caf\u00E9"));
}

TEST(Convert, FileNamesAreTheFileSystemsBytesNotCourseText) {
  struct Case {
    QString name;
    std::string bytes;
  };
  const Case cases[] = {
      {QStringLiteral("/courses/caf\u00E9.vcc"), "/courses/caf\xC3\xA9.vcc"},
      {QStringLiteral("\u20AC \u2192 \u6F22.vcc"), "\xE2\x82\xAC \xE2\x86\x92 \xE6\xBC\xA2.vcc"},  // no Windows-1252 byte
      {QStringLiteral("plain.vcc"), "plain.vcc"},
      {QString(), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToFileName(c.name), c.bytes) << c.bytes;
    EXPECT_EQ(FromFileName(c.bytes), c.name) << c.bytes;
  }
  // Course text of the same letters is another thing: one byte each.
  EXPECT_EQ(ToCp1252(QStringLiteral("caf\u00E9")), "caf\xE9");
}

TEST(Convert, StoredColoursToQColorAndBack) {
  struct Case {
    ColorRef stored;
    int r, g, b;
  };
  const Case cases[] = {{0x000000FF, 255, 0, 0}, {0x00FF0000, 0, 0, 255}, {0x00F14941, 65, 73, 241}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    const QColor q = ToQColor(c.stored);
    EXPECT_EQ(q.red(), c.r);
    EXPECT_EQ(q.green(), c.g);
    EXPECT_EQ(q.blue(), c.b);
    EXPECT_EQ(q.alpha(), 255);
    EXPECT_EQ(ToColorRef(q), c.stored);
    EXPECT_EQ(ToColorRef(QColor(c.r, c.g, c.b, 10)), c.stored);
  }
  // Colours of other models convert through their RGB value.
  EXPECT_EQ(ToColorRef(QColor::fromHsv(240, 255, 255)), 0x00FF0000u);
}

}  // namespace
}  // namespace platform
