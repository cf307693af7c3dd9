/*
 * Works the widget editor and its property pages through their controls: text is typed by control
 * id, buttons are clicked, and results are read back from the controls and from the chunk.
 * EditorOnScreen builds a dialog from a chunk, kClock is the sample most checks compare with, and
 * ChosenFiles answers the file dialogs. A ChosenFiles has to be in place before a test clicks Load
 * or Save.
 */
#include "publishing/qt/WebWidgetEditor.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "foundation/Settings.h"
#include "foundation/qt/testing/DialogTesting.h"
#include "platform/MessageBox.h"
#include "resources/WebWidgetIds.h"
#include "testsupport/TestEnv.h"

namespace publishing {
namespace {

// Values stand in the order head, body, name, onLoad, onUnLoad, top, div. The texts all differ, so
// a text shown in the wrong control fails the comparison, and div is 1 because an unticked box
// reads as 0.
const WebWidgetFields kClock{"<script src='clock.js'></script>", "<div id='clock'></div>", "clock", "startClock()",
                             "stopClock()", "<!-- top -->", 1};


// Answers the file dialogs with fixed paths and remembers the folder they started in.
class ChosenFiles {
 public:
  // The chooser captures this object's address, so the object must stay where it was built while
  // the chooser is installed.
  ChosenFiles() {
    SetWidgetFileChooser([this](QWidget*, bool save, const std::string& folder) {
      folders.push_back(folder);
      return save ? saveAs : open;
    });
  }
  // Without this the installed chooser would keep pointing at a destroyed object and later dialogs
  // would call into it.
  ~ChosenFiles() { SetWidgetFileChooser(nullptr); }
  std::string saveAs, open;
  std::vector<std::string> folders;
};

struct EditorOnScreen {
  // The chunk goes in before initialization, because that is when the controls are filled from it.
  explicit EditorOnScreen(const CDataChunk& chunk) : dlg(nullptr) {
    dlg.m_chunk = chunk;
    dlg.EnsureInitialized();
  }
  std::string Text(int id) const { return dlg.GetDlgItemText(id); }
  void Type(int id, const std::string& text) { dlg.SetDlgItemText(id, text); }
  void Click(int id) {
    auto* button = dlg.Item<QAbstractButton>(id);
    // A failed ASSERT leaves only Click, not the calling test; it is here so that a missing button
    // is reported instead of dereferenced.
    ASSERT_NE(button, nullptr) << id;
    button->click();
  }
  // Reads the controls and not the chunk, so text that was typed but not stored yet is included. A
  // missing check box counts as unticked.
  WebWidgetFields Shown() const {
    WebWidgetFields f{Text(res::IDC_WIDGET_HEAD), Text(res::IDC_WIDGET_BODY), Text(res::IDC_WIDGET_NAME),
                      Text(res::IDC_WIDGET_ONLOAD), Text(res::IDC_WIDGET_ONUNLOAD), Text(res::IDC_WIDGET_TOP), 0};
    auto* box = dlg.Item<QCheckBox>(res::IDC_WIDGET_DIV);
    f.div = box && box->isChecked() ? 1 : 0;
    return f;
  }
  CWebWidgetEditorDlg dlg;
};

TEST(WebWidgetEditor, ShowsTheSkeletonWithTheStoredTexts) {
  EditorOnScreen editor(WidgetChunkOf(kClock));
  EXPECT_EQ(editor.dlg.GetWindowText(), "Web Widget Editor");
  EXPECT_EQ(editor.Shown(), kClock);
  std::vector<std::string> statics;
  // A tag passes only if it equals the whole text of some label, line break included; where that
  // label stands is not checked.
  for (QLabel* label : editor.dlg.findChildren<QLabel*>()) statics.push_back(label->text().toStdString());
  for (const char* tag : {"<HTML>\n<HEAD>", "</HEAD>\n<BODY onLoad=\"", "onUnLoad=\"", "</BODY>\n</HTML>"})
    EXPECT_NE(std::find(statics.begin(), statics.end(), tag), statics.end()) << tag;
  const QImage shot = editor.dlg.grab().toImage();
  const std::string png = testenv::MakeTempDir("widget-editor") + "/editor.png";
  ASSERT_TRUE(shot.save(QString::fromStdString(png)));
  EXPECT_GT(shot.width(), 200);
  EXPECT_EQ(dialog_testing::ClippedTexts(&editor.dlg), std::vector<std::string>{});
}

// A chunk with nothing but its name has no stored values, so every text must come out empty and
// the box unticked.
TEST(WebWidgetEditor, EmptyWidgetOpensBlank) {
  CDataChunk empty;
  empty.SetName(kWebWidgetChunkName);
  EditorOnScreen editor(empty);
  EXPECT_EQ(editor.Shown(), WebWidgetFields{});
}

TEST(WebWidgetEditor, SaveAsThenLoadGivesTheSameTexts) {
  ChosenFiles files;
  // This folder differs from the one holding clock.wid, so the folder check below can tell the
  // configured directory from the directory of the chosen file.
  const std::string widgets = testenv::MakeTempDir("widget-folder");
  g_SettingsWidgetDirectory = widgets;
  files.saveAs = files.open = testenv::MakeTempDir("widget-files") + "/clock.wid";
  const std::string before = std::filesystem::current_path().string();
  EditorOnScreen editor(WidgetChunkOf(kClock));
  editor.Type(res::IDC_WIDGET_BODY, "<p>typed</p>");
  editor.Click(res::IDC_WIDGET_SAVE);
  EXPECT_EQ(editor.dlg.m_chunk.GetString(DC_WIDGET_BODY), "<p>typed</p>") << "the controls went into the chunk";
  // Both fields now differ from the file, so Load has to replace both: the body returns to
  // "<p>typed</p>" and the name to "clock", as they were when saved.
  editor.Type(res::IDC_WIDGET_BODY, "changed again");
  editor.Type(res::IDC_WIDGET_NAME, "other");
  editor.Click(res::IDC_WIDGET_LOAD);
  WebWidgetFields expected = kClock;
  expected.body = "<p>typed</p>";
  EXPECT_EQ(editor.Shown(), expected);
  // One entry for the Save click and one for the Load click; a dialog opened twice or not at all
  // would change the count.
  ASSERT_EQ(files.folders.size(), 2u);
  EXPECT_EQ(files.folders, (std::vector<std::string>{widgets, widgets})) << "both start in WidgetDirectory";
  EXPECT_EQ(std::filesystem::current_path().string(), before);
}

// Three loads that bring in no widget. A readable file holding another kind of chunk resets the
// controls to the dialog's own chunk, while a file that is no chunk, or an empty path, leaves the
// typing alone.
TEST(WebWidgetEditor, LoadOfAnotherChunkShowsTheChunkAgainAndNoChunkKeepsTheTyping) {
  ChosenFiles files;
  const std::string folder = testenv::MakeTempDir("widget-other");
  CDataChunk image;
  image.SetName("IMAGE");
  // Stored under the widget's own body id, so that this text would show up if the chunk were taken
  // despite its name.
  image.SetString(DC_WIDGET_BODY, "not a widget");
  files.open = folder + "/image.wid";
  ASSERT_TRUE(WriteWidgetFile(files.open, image));
  EditorOnScreen editor(WidgetChunkOf(kClock));
  editor.Type(res::IDC_WIDGET_BODY, "typed");
  editor.Click(res::IDC_WIDGET_LOAD);
  EXPECT_EQ(editor.Shown(), kClock) << "the typing gave way to the chunk's values";

  files.open = folder + "/text.wid";
  { std::ofstream(files.open) << "plain text"; }
  editor.Type(res::IDC_WIDGET_BODY, "typed");
  editor.Click(res::IDC_WIDGET_LOAD);
  EXPECT_EQ(editor.Text(res::IDC_WIDGET_BODY), "typed");
  // An empty path stands for a dialog closed without a choice; "typed" is still there from the
  // step before.
  files.open.clear();
  editor.Click(res::IDC_WIDGET_LOAD);
  EXPECT_EQ(editor.Text(res::IDC_WIDGET_BODY), "typed");
}

// Takes each way out of the dialog in turn. Delete also ends with the OK result and stores the
// controls, so a caller can tell it from OK only by m_nDelete.
TEST(WebWidgetEditor, OkStoresCancelDoesNotAndDeleteEndsWithOk) {
  {
    EditorOnScreen editor(WidgetChunkOf(kClock));
    editor.Type(res::IDC_WIDGET_TOP, "new top");
    editor.Click(platform::kIdCancel);
    EXPECT_EQ(editor.dlg.result(), platform::kIdCancel);
    EXPECT_EQ(editor.dlg.m_chunk.GetString(DC_WIDGET_TOP), "<!-- top -->");
  }
  {
    EditorOnScreen editor(WidgetChunkOf(kClock));
    editor.Type(res::IDC_WIDGET_TOP, "new top");
    editor.Click(res::IDC_WIDGET_DELETE);
    EXPECT_EQ(editor.dlg.result(), platform::kIdOk);
    EXPECT_EQ(editor.dlg.m_nDelete, 1);
    EXPECT_EQ(editor.dlg.m_chunk.GetString(DC_WIDGET_TOP), "new top");
  }
  CDataChunk fresh;
  fresh.SetName(kWebWidgetChunkName);
  EditorOnScreen editor(fresh);
  // Nothing was typed, yet OK writes all seven values. The vectors are compared in order, so
  // 207007 has to come first.
  editor.Click(platform::kIdOk);
  EXPECT_EQ(editor.dlg.m_chunk.GetVariableIds(),
            (std::vector<uint32_t>{207007, 207001, 207002, 207003, 207004, 207005, 207006}));
}

// Five pages share one chunk, each showing and storing only its own part of it.
TEST(WebWidgetPages, EachPageMovesOnlyItsOwnValues) {
  CDataChunk chunk = WidgetChunkOf(kClock);
  QWidget sheet;
  CPageWebWidgetSettings settings;
  CPageWebWidgetTop top;
  CPageWebWidgetHead head;
  CPageWebWidgetLoad load;
  CPageWebWidgetBody body;
  CWebWidgetPage* pages[] = {&settings, &top, &head, &load, &body};
  for (CWebWidgetPage* page : pages) {
    // Needed before Create, since the controls are expected to hold the chunk's values as soon as
    // it returns.
    page->m_pChunk = &chunk;
    ASSERT_TRUE(page->Create(&sheet));
  }
  EXPECT_EQ(settings.GetCaption(), "Settings");
  EXPECT_EQ(body.GetCaption(), "Body");
  EXPECT_EQ(settings.GetDlgItemText(res::IDC_WIDGET_NAME), "clock");
  EXPECT_EQ(top.GetDlgItemText(res::IDC_WIDGET_TOP), "<!-- top -->");
  EXPECT_EQ(head.GetDlgItemText(res::IDC_WIDGET_HEAD), kClock.head);
  EXPECT_EQ(load.GetDlgItemText(res::IDC_WIDGET_ONUNLOAD), "stopClock()");
  EXPECT_EQ(body.GetDlgItemText(res::IDC_WIDGET_BODY), kClock.body);

  body.SetDlgItemText(res::IDC_WIDGET_BODY, "new body");
  // Typed but never confirmed: the OnOK of the body page must not carry over what another page's
  // controls hold.
  head.SetDlgItemText(res::IDC_WIDGET_HEAD, "not stored");
  body.OnOK();
  EXPECT_EQ(chunk.GetString(DC_WIDGET_BODY), "new body");
  EXPECT_EQ(chunk.GetString(DC_WIDGET_HEAD), kClock.head) << "the head page was not confirmed";

  CDataChunk bare;
  bare.SetName(kWebWidgetChunkName);
  // The page was created on the other chunk; OnOK writes to whichever chunk m_pChunk names at that
  // moment, and adds just this page's two ids.
  load.m_pChunk = &bare;
  load.OnOK();
  EXPECT_EQ(bare.GetVariableIds(), (std::vector<uint32_t>{207004, 207005}));

  settings.OnDeleteWidget();
  EXPECT_EQ(settings.m_nDelete, 1);
}

}  // namespace
}  // namespace publishing
