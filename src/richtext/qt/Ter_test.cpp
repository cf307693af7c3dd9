// The rich-text window's own operations: its format commands and the archive of its document.
#include "richtext/qt/Ter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QCoreApplication>
#include <QScrollBar>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextLayout>
#include <QAbstractTextDocumentLayout>
#include <memory>
#include <QWidget>
#include <functional>
#include <cstring>
#include <sstream>

#include "richtext/DocumentAssembler.h"
#include "richtext/NativeWriter.h"
#include "richtext/qt/TerOverlay.h"

namespace richtext {

namespace {

void Fill(CTer& ter, const std::string& text) {
  DocumentAssembler a(ter.Document());
  a.Text(text, FontRecord{});
  a.End(kParaEnd, ParaRecord{}, 0);
  a.Finish();
  ter.Refresh();
}

// The format of the first character shown.
QTextCharFormat FirstFormat(CTer& ter) {
  QTextCursor c(ter.Window()->document());
  c.setPosition(1);
  return c.charFormat();
}

TEST(Ter, FormatCommandsChangeAWritableWindowsSelectionOnly) {
  struct Case {
    int command;
    std::function<bool(const QTextCharFormat&, const QTextBlockFormat&)> done;
  };
  const Case cases[] = {
      {kTerBold, [](const QTextCharFormat& f, const QTextBlockFormat&) { return f.fontWeight() == QFont::Bold; }},
      {kTerItalic, [](const QTextCharFormat& f, const QTextBlockFormat&) { return f.fontItalic(); }},
      {kTerUnderline, [](const QTextCharFormat& f, const QTextBlockFormat&) { return f.fontUnderline(); }},
      {kTerStrike, [](const QTextCharFormat& f, const QTextBlockFormat&) { return f.fontStrikeOut(); }},
      {kTerSuperscript,
       [](const QTextCharFormat& f, const QTextBlockFormat&) { return f.verticalAlignment() == QTextCharFormat::AlignSuperScript; }},
      {kTerSubscript,
       [](const QTextCharFormat& f, const QTextBlockFormat&) { return f.verticalAlignment() == QTextCharFormat::AlignSubScript; }},
      {kTerDoubleUnderline,
       [](const QTextCharFormat& f, const QTextBlockFormat&) { return f.intProperty(kPropDecor) == kDecorDoubleUnderline; }},
      {kTerBoxed, [](const QTextCharFormat& f, const QTextBlockFormat&) { return f.intProperty(kPropDecor) == kDecorBoxed; }},
      {kTerCentre, [](const QTextCharFormat&, const QTextBlockFormat& b) { return b.alignment() == Qt::AlignHCenter; }},
      {kTerRightJustify, [](const QTextCharFormat&, const QTextBlockFormat& b) { return b.alignment() == Qt::AlignRight; }},
      {kTerJustify, [](const QTextCharFormat&, const QTextBlockFormat& b) { return b.alignment() == Qt::AlignJustify; }},
      {kTerDoubleSpace, [](const QTextCharFormat&, const QTextBlockFormat& b) { return b.lineHeight() == 200; }},
  };
  QWidget host;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    for (const bool readOnly : {true, false}) {
      CTer ter;
      ASSERT_TRUE(ter.Create(0, CRect(0, 0, 200, 100), &host, 1));
      Fill(ter, "plain words");
      ter.SetReadOnly(readOnly);
      ter.SendCommand(kTerSelectAll);
      EXPECT_EQ(ter.IsCommandEnabled(c.command), readOnly ? 0 : 1);
      EXPECT_EQ(ter.IsCommandChecked(c.command), 0);
      EXPECT_EQ(ter.SendCommand(c.command), readOnly ? 0 : 1);
      EXPECT_EQ(c.done(FirstFormat(ter), ter.Window()->document()->begin().blockFormat()), !readOnly);
      EXPECT_EQ(ter.IsCommandChecked(c.command), readOnly ? 0 : 1);
      // The model is the truth and stays as it was.
      EXPECT_EQ(ter.Document().fonts.at(ter.Document().lines[0].FormatAt(0)).style, 0u);
      if (readOnly) continue;
      // A second time takes it back.
      ter.SendCommand(kTerSelectAll);
      ter.SendCommand(c.command);
      EXPECT_FALSE(c.done(FirstFormat(ter), ter.Window()->document()->begin().blockFormat()));
    }
  }
  // Commands of the kit's dialogs and tools are not offered.
  CTer ter;
  ter.Create(0, CRect(0, 0, 200, 100), &host, 1);
  for (int command : {633, 634, 635, 636, 646, 718, 632, 730, 731, 734, 694, 753})
    EXPECT_EQ(ter.IsCommandEnabled(command), 0) << command;
}

TEST(Ter, NormalTakesTheCharactersBackToPlain) {
  QWidget host;
  CTer ter;
  ter.Create(0, CRect(0, 0, 200, 100), &host, 1);
  Fill(ter, "words");
  ter.SendCommand(kTerSelectAll);
  for (int command : {kTerBold, kTerItalic, kTerBoxed}) ter.SendCommand(command);
  ter.SendCommand(kTerSelectAll);
  EXPECT_EQ(ter.CurrentFont().style, kStyleBold | kStyleItalic | kStyleBoxed);
  ter.SendCommand(kTerNormalCharacter);
  EXPECT_EQ(ter.CurrentFont().style, 0u);
  EXPECT_EQ(FirstFormat(ter).intProperty(kPropDecor), 0);
}

TEST(Ter, SerializeStoresTheSizeAndBytesAndLoadsThemBack) {
  QWidget host;
  CTer ter;
  ter.Create(0, CRect(0, 0, 200, 100), &host, 1);
  std::string text;
  // Longer than one 16 KiB piece.
  for (int i = 0; i < 1800; ++i) text += "line " + std::to_string(i) + " ";
  Fill(ter, text);
  ter.SetModified(1);
  std::stringstream stream;
  TerArchive store{stream, true};
  ter.Serialize(store);
  EXPECT_FALSE(ter.Document().modified);
  const std::string stored = stream.str();
  ASSERT_GE(stored.size(), 4u);
  const uint32_t size = static_cast<uint8_t>(stored[0]) | static_cast<uint8_t>(stored[1]) << 8 |
                        static_cast<uint8_t>(stored[2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(stored[3])) << 24;
  EXPECT_EQ(size + 4, stored.size());
  EXPECT_GT(size, 0x4000u);
  EXPECT_EQ(stored.substr(4), *SaveDocumentToBlock(ter.Document()));

  CTer back;
  back.Create(0, CRect(0, 0, 200, 100), &host, 2);
  std::stringstream in(stored);
  TerArchive load{in, false};
  back.Serialize(load);
  EXPECT_TRUE(back.Window()->toPlainText().toStdString() == text);
  // The block is kept: an unchanged document gives back the bytes it was loaded from.
  size_t kept = 0;
  EXPECT_EQ(*back.GetBuffer(&kept), stored.substr(4));
  EXPECT_EQ(kept, size);

  // A stream that ends early, or claims far more than it holds, raises the end of the archive.
  for (const std::string& shortStream : {stored.substr(0, 3), stored.substr(0, stored.size() - 1),
                                         std::string("\xFF\xFF\xFF\x7F" "abc", 7)}) {
    std::stringstream cut(shortStream);
    TerArchive partial{cut, false};
    CTer other;
    other.Create(0, CRect(0, 0, 200, 100), &host, 3);
    EXPECT_THROW(other.Serialize(partial), TerArchiveEnd);
  }
}

}  // namespace

namespace {

// What is selected on screen is found in the model, across hidden text and bullets.
TEST(Ter, TheSelectionIsFoundInTheModel) {
  QWidget host;
  CTer ter;
  ter.Create(0, CRect(0, 0, 300, 100), &host, 1);
  DocumentAssembler a(ter.Document());
  FontRecord hidden;
  hidden.style = kStyleHidden;
  a.Text("first", FontRecord{});
  a.End(kParaEnd, ParaRecord{}, 0);
  a.Text("Go ", FontRecord{});
  a.Text("[code]", hidden);
  a.Text("there now", FontRecord{});
  ParaRecord bullet;
  bullet.flags |= kParaBullet;
  a.End(kParaEnd, bullet, 0);
  a.Finish();
  ter.Refresh();
  const QString shown = ter.Window()->toPlainText();
  struct Case {
    const char* text;  // selected on screen
    TerPos from, to;   // in the model
  };
  // Each paragraph is a stored line of its own: "first" and "Go [code]there now".
  ASSERT_EQ(ter.Document().lines.size(), 2u);
  const Case cases[] = {{"there", {1, 9}, {1, 14}}, {"irs", {0, 1}, {0, 4}}, {"Go there", {1, 0}, {1, 14}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const int at = shown.indexOf(QString::fromLatin1(c.text));
    ASSERT_GE(at, 0);
    QTextCursor cursor(ter.Window()->document());
    cursor.setPosition(at);
    cursor.setPosition(at + static_cast<int>(std::strlen(c.text)), QTextCursor::KeepAnchor);
    ter.Window()->setTextCursor(cursor);
    TerPos from, to;
    ASSERT_TRUE(ter.ModelSelection(from, to));
    EXPECT_EQ(from, c.from);
    EXPECT_EQ(to, c.to);
  }
  ter.Window()->setTextCursor(QTextCursor(ter.Window()->document()));
  TerPos from, to;
  EXPECT_FALSE(ter.ModelSelection(from, to));
}

}  // namespace


// A long document's first screen is drawn from its top alone: a table of 4,000 rows shows its
// first rows while most of it is still to be laid out (Qt lays out the rest as the window scrolls
// or while the program waits), and what the window draws over Qt's text (a double underline at
// the end) does not lay out the rest either. Its text is all there.
TEST(Ter, TheFirstScreenOfALongTableLaysOutOnlyItsTop) {
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Top\\par\n";
  for (int row = 1; row <= 4000; ++row)
    rtf += "\\trowd\\cellx2160\\cellx7920\\pard\\intbl " + std::to_string(row) + "\\cell\\pard\\intbl Row " +
           std::to_string(row) + " of the list\\cell\\row\n";
  rtf += "\\pard\\uldb Underlined twice\\par}";
  QWidget parent;
  parent.resize(640, 480);
  CTer ter;
  ASSERT_EQ(ter.Create(0, CRect(0, 0, 600, 440), &parent, 100), 1);
  ter.SetBuffer(std::make_shared<const std::string>(rtf), std::string(), 1);
  QImage screen(600, 440, QImage::Format_ARGB32_Premultiplied);
  ter.Window()->render(&screen);
  // A block's lines exist once it is laid out.
  const auto laidOut = [&ter] {
    int blocks = 0;
    for (QTextBlock b = ter.Window()->document()->begin(); b.isValid(); b = b.next())
      blocks += b.layout() && b.layout()->lineCount() > 0;
    return blocks;
  };
  const int all = ter.Window()->document()->blockCount();
  const int first = laidOut();
  EXPECT_GT(first, 20) << "the first screen is laid out";
  EXPECT_LT(first, all / 4) << "the first screen laid out " << first << " of " << all << " blocks";
  // Asked for its whole size, the document lays out every block.
  EXPECT_GT(ter.Window()->document()->documentLayout()->documentSize().height(), 4000 * 10);
  EXPECT_EQ(laidOut(), all);
  const QString text = ter.Window()->document()->toPlainText();
  EXPECT_TRUE(text.contains("Row 4000 of the list"));
  EXPECT_TRUE(text.endsWith("Underlined twice"));
}

// Page Up and Page Down belong to a text that can scroll: the window claims them before the keys
// of the window around it (ShortcutOverride) and scrolls by them down to its end, where they do
// nothing more. A text with nothing to scroll leaves them to the window around it.
TEST(Ter, ALongTextClaimsThePageKeysAndScrollsToItsEnd) {
  for (const int paragraphs : {3, 3000}) {
    SCOPED_TRACE(paragraphs);
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
    for (int n = 1; n <= paragraphs; ++n) rtf += "Paragraph " + std::to_string(n) + "\\par\n";
    rtf += "}";
    QWidget parent;
    parent.resize(640, 480);
    CTer ter;
    ASSERT_EQ(ter.Create(0, CRect(20, 20, 420, 220), &parent, 100), 1);
    ter.SetBuffer(std::make_shared<const std::string>(rtf), std::string(), 1);
    ter.SetReadOnly(1);
    parent.show();
    QCoreApplication::processEvents();
    QScrollBar* bar = ter.Window()->verticalScrollBar();
    const bool scrolls = paragraphs > 100;
    ASSERT_EQ(bar->maximum() > 0, scrolls) << bar->maximum();
    const auto claimed = [&](Qt::Key key) {
      QKeyEvent ask(QEvent::ShortcutOverride, key, Qt::NoModifier);
      ask.ignore();
      QCoreApplication::sendEvent(ter.Window(), &ask);
      return ask.isAccepted();
    };
    const auto press = [&](Qt::Key key) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QCoreApplication::sendEvent(ter.Window(), &press);
    };
    EXPECT_EQ(claimed(Qt::Key_PageDown), scrolls);
    EXPECT_EQ(claimed(Qt::Key_PageUp), scrolls);
    if (!scrolls) continue;
    // From the top, Page Down scrolls by the box's height (Qt's page step), Page Up back.
    bar->setValue(0);
    press(Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), bar->pageStep());
    press(Qt::Key_PageUp);
    EXPECT_EQ(bar->value(), 0);
    // At the end the keys are still the text's and do nothing.
    bar->setValue(bar->maximum());
    EXPECT_TRUE(claimed(Qt::Key_PageDown));
    press(Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), bar->maximum());
  }
}

}  // namespace richtext
