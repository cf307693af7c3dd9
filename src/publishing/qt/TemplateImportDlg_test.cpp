/*
 * Runs the import dialog on small template files written to a temporary folder. The dialog posts
 * its own import when it opens, so each test gives it a file name, shows it and lets the event
 * loop turn, then checks the message boxes, the dialog's result and its trace lines. Successful
 * imports are also checked in the course file, by opening the page entry after the dialog is gone.
 */
#include "publishing/qt/TemplateImportDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "publishing/TemplateTestSupport.h"
#include "resources/Resource.h"
#include "storage/PmtFile.h"
#include "storage/StorageTestSupport.h"
#include "testsupport/TestEnv.h"

namespace {

std::vector<std::string> ListLines(CInterchangeDlg& dlg) {
  std::vector<std::string> lines;
  auto* list = qobject_cast<QListWidget*>(dlg.GetDlgItem(res::IDC_INTERCHANGE_LIST));
  if (!list) return lines;
  for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
  return lines;
}

// Shows the dialog and lets its posted import run.
void ShowAndRunImport(CInterchangeDlg& dlg) {
  // Create returns before the import has run, since OnInitDialog only queues it on a zero timer.
  // The rounds of processEvents below give it the chance to run.
  ASSERT_TRUE(dlg.Create());
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// The dialog must always render to a picture, but it is saved only when the environment names a
// folder.
void SaveDemo(CInterchangeDlg& dlg, const char* name) {
  const QImage shot = dlg.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  if (const char* demo = std::getenv("CORVANE_DEMO_DIR")) {
    EXPECT_TRUE(shot.save(QString::fromStdString(std::string(demo) + "/" + name)));
  }
}

}  // namespace

TEST(InterchangeDialog, ImportsAOnePageTemplateAndCloses) {
  const std::string dir = testenv::MakeTempDir("interchange");
  templatetest::WriteSmallCourse(dir + "/c.vcc");
  {
    // The inner block closes the stream, so the whole template is on disk before the dialog reads
    // it.
    std::ofstream out(dir + "/page.cxf", std::ios::binary);
    out << "OBJECT:COURSE\n{\n  OBJECT:BOOK\n  {\n    OBJECT:PAGE\n    {\n      PAGE_NAME = \"Intro\";\n"
           "      OBJECT:IMAGE\n      {\n        XPOS = 10;\n        MEDIA = \"title.bmp\";\n      };\n"
           "    };\n  };\n};\n";
  }
  CPmtFile pmt;
  ASSERT_TRUE(pmt.OpenFile(dir + "/c.vcc", 1));
  ASSERT_TRUE(pmt.LoadTables());
  storagetest::MessageRecorder boxes;
  {
    // The block ends the dialog's life while the test goes on, which lets the check after it see
    // the destructor withdraw the trace list.
    CInterchangeDlg dlg;
    dlg.SetCourseFile(&pmt);
    dlg.SetFileName(dir + "/page.cxf");
    ShowAndRunImport(dlg);
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_FALSE(dlg.isVisible()) << "a successful import closes the dialog";
    EXPECT_EQ(dlg.result(), platform::kIdOk);
    // Tabs show the nesting: one for the book, two for the page, three for the object. The closing
    // lines run in the reverse order of the opening ones.
    const std::vector<std::string> expected = {
        "Create Course",
        "\tCreate Book",
        "\t\tCreate Page",
        "\t\t\tCreate Object(IMAGE);",
        "\t\t\t   WriteData(0, DC_APP_DB_XPOS, 10)",
        "\t\t\t   WriteData(25, DC_APP_MEDIA, \"title.bmp\")",
        "\t\t\tClose Object",
        "\t\tClose Page",
        "\tClose Book",
        "Close Course",
    };
    EXPECT_EQ(ListLines(dlg), expected);
    EXPECT_EQ(g_pTemplateTraceList, static_cast<CTemplateTraceList*>(&dlg));
    SaveDemo(dlg, "template-import.png");
  }
  EXPECT_EQ(g_pTemplateTraceList, nullptr) << "the list is withdrawn with the dialog";
  CPmtSubfile entry(&pmt);
  // "TEMP.PG" is the entry name the dialog uses when nobody gives it another.
  EXPECT_TRUE(entry.Open("TEMP.PG"));
  EXPECT_GT(entry.GetLength(), 0);
  entry.Close();
  pmt.Close();
}

TEST(InterchangeDialog, ABadFirstTokenIsShownAndTheDialogStays) {
  const std::string dir = testenv::MakeTempDir("interchange");
  {
    std::ofstream out(dir + "/bad.cxf", std::ios::binary);
    out << "PAGE:OBJECT\n";
  }
  storagetest::MessageRecorder boxes;
  CInterchangeDlg dlg;
  dlg.SetFileName(dir + "/bad.cxf");
  ShowAndRunImport(dlg);
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Error 4: line 1\n'OBJECT' expected"}));
  EXPECT_TRUE(dlg.isVisible()) << "after a failed import the dialog waits for OK";
  EXPECT_TRUE(ListLines(dlg).empty());
  // The import ran although its button is disabled, because the timer calls OnCommand directly
  // instead of clicking.
  for (int id : {res::IDCANCEL, res::IDC_INTERCHANGE_RUN, res::IDC_INTERCHANGE_IMPORT})
    EXPECT_FALSE(dlg.GetDlgItem(id)->isEnabled()) << id;
  EXPECT_TRUE(dlg.GetDlgItem(res::IDOK)->isEnabled());
  SaveDemo(dlg, "template-import-error.png");
  dlg.close();

  std::string text;
  // The texts can be had without a dialog; a number without a text of its own is named in the
  // answer.
  CInterchangeDlg::GetErrorText(17, text);
  EXPECT_EQ(text, "Byte array expected");
  CInterchangeDlg::GetErrorText(99, text);
  EXPECT_EQ(text, "Unknown error number (99)");
}

// The player imports a template saved in UTF-8 with a byte-order mark as the builder reads it:
// the page entry holds the Windows-1252 bytes of its letters (Python's
// "Übung größer.bmp".encode("cp1252")).
TEST(InterchangeDialog, ImportsAUnicodeTemplateInTheCoursesLetters) {
  const std::string dir = testenv::MakeTempDir("interchange");
  templatetest::WriteSmallCourse(dir + "/c.vcc");
  templatetest::WriteTextFile(dir + "/page.cxf", "\xEF\xBB\xBFOBJECT:COURSE{ OBJECT:BOOK{ OBJECT:PAGE{\n"
                                                 "  OBJECT:IMAGE{ XPOS=10; MEDIA=\"Übung größer.bmp\"; };\n};};};\n");
  CPmtFile pmt;
  ASSERT_TRUE(pmt.OpenFile(dir + "/c.vcc", 1));
  ASSERT_TRUE(pmt.LoadTables());
  storagetest::MessageRecorder boxes;
  {
    CInterchangeDlg dlg;
    dlg.SetCourseFile(&pmt);
    dlg.SetFileName(dir + "/page.cxf");
    ShowAndRunImport(dlg);
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(dlg.result(), platform::kIdOk);
  }
  CPmtSubfile entry(&pmt);
  ASSERT_TRUE(entry.Open("TEMP.PG"));
  // Sized to the whole entry, so that the single read below must deliver all of it.
  std::string bytes(static_cast<size_t>(entry.GetLength()), '\0');
  ASSERT_EQ(entry.Read(bytes.data(), static_cast<uint32_t>(bytes.size())), bytes.size());
  entry.Close();
  pmt.Close();
  const std::vector<CDataChunk> chunks = templatetest::EntryChunks(bytes);
  ASSERT_FALSE(chunks.empty());
  EXPECT_EQ(chunks.front().GetName(), "IMAGE");
  // 25 is the number the trace shows in WriteData for MEDIA. The literal is split because a hex
  // escape takes every hex digit that follows: "\xDC" would swallow the 'b' and "\xDF" the 'e'.
  EXPECT_EQ(chunks.front().GetString(25), "\xDC" "bung gr\xF6\xDF" "er.bmp");
}
