/*
 * Checks the two property dialogs and the host window without anyone at the screen. ScopedAnswers
 * holds the scripted answers for dialogs and message boxes, and the log captured from stderr shows
 * which of them appeared. WebPageView puts a real page on a widget and records the commands and
 * file copies asked of it, so a test can send a right click, let posted work run with Settle, and
 * then look at the page. The web object makers are shared by the whole program, so a test that
 * replaces the browser maker saves the set first and puts it back at the end.
 */
#include "media/qt/WebWindows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <fstream>
#include <iterator>

#include "coursebuilder/CourseBuilder.h"
#include "coursebuilder/WebBlocks.h"
#include "foundation/testing/ScopedAnswers.h"
#include "resources/Resource.h"
#include "storage/CorvaneDoc.h"
#include "storage/ModelView.h"
#include "storage/Page.h"
#include "testsupport/TestEnv.h"

namespace media {
namespace {

// The boxes and dialogs answered, as logged: lines that start with prefix.
std::vector<std::string> AnsweredLines(const std::string& err, const std::string& prefix) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < err.size()) {
    size_t end = err.find('\n', at);
    // A last line without a line break ends with the text. For "a\nb" the second round gets end 3
    // and at becomes 4, which stops the loop.
    if (end == std::string::npos) end = err.size();
    std::string line = err.substr(at, end - at);
    // Searching backwards from position 0 can match only at the very start of the line.
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

// A page on a window: the view deletes the selected object when its delete command comes, after
// the handler that posted it, as the player's view does.
class WebPageView : public CModelView {
 public:
  WebPageView() : m_windows(&m_widget) {
    m_widget.resize(640, 480);
    // The makers go in before the page is created, so they are in place for the first object put
    // on it.
    InstallWebObjectWindows(m_windows);
    page = std::make_unique<CPage>(this, nullptr, CGuid(), "PAGE.PG", nullptr, 7);
  }
  bool HasWindow() const override { return true; }
  CPageWindowFactory* GetWindowFactory() override { return &m_windows; }
  CCorvaneDoc* GetDocument() override { return document; }
  void PostViewCommand(int32_t id) override {
    posted.push_back(id);
    // The widget is the timer's context, so a command still pending when the view goes is dropped
    // instead of running on a destroyed view.
    QTimer::singleShot(0, &m_widget, [this, id] {
      if (id == CQuestionBase::kDeleteObjectCommand && page) page->DeleteSelectedObject();
    });
  }
  // Copies nothing and reports 1; the recorded pair lets a test prove that no copy was asked for.
  int CopyIntoCourse(const std::string& source, const std::string& destination) override {
    copies.push_back(source + " -> " + destination);
    return 1;
  }
  QWidget& Widget() { return m_widget; }

  std::unique_ptr<CPage> page;
  std::vector<int32_t> posted;
  std::vector<std::string> copies;
  // Not owned. It stays null unless a test sets it, and the test's document has to stay alive
  // while the page uses it.
  CCorvaneDoc* document = nullptr;

 private:
  QWidget m_widget;
  CQtPageWindowFactory m_windows;
};

// sendEvent calls the handler directly, so whatever the press runs at once, a dialog included, is
// over when this returns. Work that was only posted still needs Settle.
void RightClick(QWidget* widget) {
  const QPointF at(5, 5);
  QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
}

// Runs what was posted.
void Settle() {
  // Several rounds, because an event handled in one round may post another, as a delete command
  // does with its timer.
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// 90000 is above the maximum of 86400, so the first OK is refused with a message and the third
// answer has to close a dialog that is still open.
TEST(WebBrowserDialog, AReloadOutOfRangeShowsOneMessageAndTheDialogStays) {
  // OK, the range message's OK, then Cancel.
  testing_support::ScopedAnswers answers("ok,ok,cancel");
  CWebBrowserDlg dlg(nullptr);
  dlg.m_nReloadSeconds = 30;
  dlg.m_strAddress = "http://127.0.0.1/a.html";
  // Creates the controls ahead of DoModal, so that the test can read them and type into them.
  dlg.EnsureInitialized();
  EXPECT_EQ(dlg.windowTitle(), "Configure Web Browser Window");
  EXPECT_EQ(dlg.GetDlgItemText(res::IDC_WEB_RELOAD), "30");
  dlg.SetDlgItemText(res::IDC_WEB_RELOAD, "90000");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(dlg.DoModal(), platform::kIdCancel);
  const std::string err = ::testing::internal::GetCapturedStderr();
  const std::vector<std::string> messages = AnsweredLines(err, "message: ");
  ASSERT_EQ(messages.size(), 1u) << err;
  EXPECT_NE(messages[0].find("Please enter an integer between -1 and 86400."), std::string::npos);
  // Two answers: the refused OK left the dialog open for the Cancel.
  EXPECT_EQ(AnsweredLines(err, "dialog: ").size(), 2u) << err;
  // The refused number never reached the member, which keeps the 30 it started with.
  EXPECT_EQ(dlg.m_nReloadSeconds, 30);
}

// Delete closes through OnOK, so the result is kIdOk and the typed values arrive together with the
// flag. The reload of -1 is the lowest value the range allows.
TEST(WebBrowserDialog, DeleteTakesTheDataAsOKDoes) {
  testing_support::ScopedAnswers answers("press=Delete");
  CWebBrowserDlg dlg(nullptr);
  dlg.EnsureInitialized();
  dlg.SetDlgItemText(res::IDC_WEB_ADDRESS, "http://127.0.0.1/typed.html");
  dlg.SetDlgItemText(res::IDC_WEB_RELOAD, "-1");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(dlg.DoModal(), platform::kIdOk);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(dlg.m_bDeleteRequested, 1);
  EXPECT_EQ(dlg.m_strAddress, "http://127.0.0.1/typed.html");
  EXPECT_EQ(dlg.m_nReloadSeconds, -1);
}

// The dialog reads the stored address as the web object and a button's action 21 do: the course's
// Windows-1252 text, shown in its own letters, and given back as the same bytes on OK.
TEST(WebBrowserDialog, AnAccentedAddressShowsInItsLettersAndComesBackAsItWas) {
  testing_support::ScopedAnswers answers("ok");
  // The literal is split because b is a hex digit: written in one piece, the escape would run on
  // into "bung" and no longer mean the single byte DC.
  const std::string stored = "file:///kurs/\xDC" "bung #2/seite.html";
  CWebBrowserDlg dlg(nullptr);
  dlg.m_strAddress = stored;
  dlg.EnsureInitialized();
  auto* box = dlg.Item<QLineEdit>(res::IDC_WEB_ADDRESS);
  ASSERT_NE(box, nullptr);
  // Byte DC in Windows-1252 is the letter U+00DC, so the box has to show that letter and not a
  // broken UTF-8 sequence.
  EXPECT_EQ(box->text(), QStringLiteral("file:///kurs/\u00DCbung #2/seite.html"));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(dlg.DoModal(), platform::kIdOk);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(dlg.m_strAddress, stored);
}

// One run of the test: the kind of object, the answers in the order the dialogs and boxes ask for
// them, and whether the object should be gone afterwards.
struct RightClickCase {
  int32_t kind;
  const char* answers;
  bool removed;
};

// The answers differ by kind. The browser's Delete closes its dialog, and the next answer goes to
// the confirmation that follows. The streaming dialog asks while it is still open, so after a
// cancelled question it needs a third answer to close: "press=Delete,cancel,cancel".
TEST(WebObjectWindows, ARightClickRunsTheEditorAndADeletionLeavesThePage) {
  const RightClickCase cases[] = {
      {kQuestionWebBrowser, "press=Delete,cancel", false},  // "Confirm Deletion from Book" cancelled
      {kQuestionWebBrowser, "press=Delete,ok", true},
      {kQuestionWebBrowser, "cancel", false},
      {kQuestionStreamingMedia, "press=Delete,ok", true},
      {kQuestionStreamingMedia, "press=Delete,cancel,cancel", false},  // the dialog's own question
      {kQuestionStreamingMedia, "cancel", false},
  };
  // This program carries no browser engine: a control that does nothing stands in for it, so
  // that the browser object is made.
  for (const RightClickCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " answers " << c.answers);
    // A new page for each case, so the object is always question 0 and the posted commands start
    // empty.
    WebPageView view;
    WebObjectMakers saved = GetWebObjectMakers();
    if (c.kind == kQuestionWebBrowser) {
      GetWebObjectMakers().browser = [](CQuestionBase&, CWebBrowserWnd&, const PageWindowParams&) {
        struct Idle : CBrowserControl {
          void Navigate(const std::string&) override {}
          void Refresh() override {}
          void Move(const CRect&) override {}
          void Show(bool) override {}
        };
        return std::make_unique<Idle>();
      };
    }
    CQuestionBase* host = view.page->InsertQuestionObject(c.kind, 0);
    ASSERT_NE(host, nullptr);
    // Without a child there would be no web object to edit, and the cases that expect no deletion
    // would prove nothing.
    ASSERT_NE(host->GetChild(), nullptr);
    host->ShowWindow(SW_SHOW);
    QWidget* widget = HostWidget(*host);
    ASSERT_NE(widget, nullptr);
    testing_support::ScopedAnswers answers(c.answers);
    ::testing::internal::CaptureStderr();
    RightClick(widget);
    Settle();
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Looked for in every case, so that a case expecting no deletion cannot pass merely because no
    // dialog opened.
    EXPECT_NE(err.find(c.kind == kQuestionWebBrowser ? "dialog: Configure Web Browser Window"
                                                      : "dialog: Streaming Media Properties"),
              std::string::npos)
        << err;
    EXPECT_EQ(view.page->GetQuestion(0) == nullptr, c.removed);
    // A deletion posts exactly one command to the view; a cancelled one posts none.
    EXPECT_EQ(view.posted.size(), c.removed ? 1u : 0u);
    GetWebObjectMakers() = saved;
  }
}

TEST(WebObjectWindows, StreamingMediaOKWithALocalFileLeavesTheCourseAsItWas) {
  const std::string folder = testenv::MakeTempDir("webmedia");
  const std::string clip = folder + "/clip.asf";
  // The content does not matter, as the clip is only named in the dialog and never played.
  std::ofstream(clip) << "not really a stream";
  coursebuilder::CourseBuilder builder;
  coursebuilder::StreamingMediaDef def;
  coursebuilder::PageDef pageDef;
  pageDef.objects.push_back(coursebuilder::MakeStreamingMediaChunk(def));
  coursebuilder::BookDef book;
  book.pages.push_back(pageDef);
  builder.AddBook(book);
  const std::string course = folder + "/course.vcc";
  std::string why;
  ASSERT_TRUE(builder.Write(course, why)) << why;
  // Reads the whole course file in binary, so the comparison at the end covers each byte, line
  // endings included.
  auto bytes = [&course] {
    std::ifstream in(course, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = bytes();

  WebPageView view;
  CCorvaneDoc document;
  ASSERT_TRUE(document.OnOpenDocument(course));
  view.document = &document;
  CQuestionBase* host = view.page->InsertQuestionObject(kQuestionStreamingMedia, 0);
  ASSERT_NE(host, nullptr);
  auto* media = dynamic_cast<CStreamingMedia*>(host->GetChild());
  ASSERT_NE(media, nullptr);
  // The label the learner sees, over the whole host.
  auto* label = HostWidget(*host)->findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Streaming Media Control");
  EXPECT_EQ(label->size(), HostWidget(*host)->size());

  // The first edit is the file name.
  testing_support::ScopedAnswers answers("text=" + clip);
  ::testing::internal::CaptureStderr();
  RightClick(HostWidget(*host));
  Settle();
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(media->m_strFileName, clip);
  EXPECT_EQ(media->m_nUseServer, 0);
  // Compares addresses: the host must use the course file of this very document, not an equal one.
  EXPECT_EQ(host->GetCourseFile(), &document.GetCourseFile());
  // A local file is kept by its name; the view was not asked to copy it into the course.
  EXPECT_TRUE(view.copies.empty());
  // Closed before the comparison, so that anything written on closing would show up as well.
  document.OnCloseDocument();
  EXPECT_EQ(bytes(), before);
}

// Runs from both starting states. Starting at 0 the file box is open and the server box closed;
// the click makes the member 1 and swaps them, and starting at 1 it goes the other way.
TEST(StreamingMediaDialog, TheServerBoxCountsOnlyWhenTicked) {
  for (int32_t useServer : {0, 1}) {
    SCOPED_TRACE(useServer);
    CStreamingMediaDlg dlg(nullptr);
    dlg.m_nUseServer = useServer;
    // Differs from the default of 1. The click reads all members back from the controls, so the 2
    // survives only if the radio buttons were filled from it first.
    dlg.m_nControls = 2;
    dlg.EnsureInitialized();
    EXPECT_EQ(dlg.GetDlgItem(res::IDC_STREAM_FILE)->isEnabled(), useServer == 0);
    EXPECT_EQ(dlg.GetDlgItem(res::IDC_STREAM_SERVER_FILE)->isEnabled(), useServer == 1);
    // A click on the box applies the rule again.
    static_cast<QAbstractButton*>(dlg.GetDlgItem(res::IDC_STREAM_USE_SERVER))->click();
    EXPECT_EQ(dlg.m_nUseServer, 1 - useServer);
    EXPECT_EQ(dlg.GetDlgItem(res::IDC_STREAM_FILE)->isEnabled(), useServer == 1);
    EXPECT_EQ(dlg.GetDlgItem(res::IDC_STREAM_SERVER_FILE)->isEnabled(), useServer == 0);
    EXPECT_EQ(dlg.m_nControls, 2);
  }
}

TEST(WebObjectWindows, TheHostDrawsItsPlaceholderLinesInWhiteOnGrey) {
  WebPageView view;
  WebObjectMakers saved = GetWebObjectMakers();
  GetWebObjectMakers().browser = nullptr;  // no engine: the browser cannot be made
  CQuestionBase* browserHost = view.page->InsertQuestionObject(kQuestionWebBrowser, 0);
  ASSERT_NE(browserHost, nullptr);
  // With no maker the host exists but has no child, which is the state in which the browser's
  // lines are drawn.
  EXPECT_EQ(browserHost->GetChild(), nullptr);
  auto* window = dynamic_cast<CWebHostWindow*>(HostWidget(*browserHost));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->PlaceholderLines(),
            (std::vector<std::string>{"Web Browser Control", "This computer does not have the Microsoft",
                                      "Web Browser control installed on it."}));
  // Wide and high enough to hold the area counted below, which ends at x 199 and y 89.
  window->resize(220, 140);
  const QImage picture = window->grab().toImage();
  // A corner point away from the text, which starts at x 20 and y 45, so it shows the plain fill.
  EXPECT_EQ(picture.pixelColor(2, 2), QColor(128, 128, 128));
  int white = 0;
  // Covers the three lines, whose upper edges are at 45, 60 and 75 with 15 pixels for each. Only
  // pure white counts, so smoothed letter edges are left out, and the low threshold does not
  // depend on the exact font.
  for (int y = 45; y < 90; ++y)
    for (int x = 20; x < 200; ++x) white += picture.pixelColor(x, y) == QColor(Qt::white);
  EXPECT_GT(white, 50);
  GetWebObjectMakers() = saved;
}

}  // namespace
}  // namespace media
