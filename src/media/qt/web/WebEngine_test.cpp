// The web browser object with the real engine, on pages served from 127.0.0.1 by a small HTTP
// server that this program starts and stops. One engine serves every case.
#include "media/qt/web/WebEngine.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <sys/prctl.h>

#include <csignal>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "coursebuilder/CourseBuilder.h"
#include "coursebuilder/WebBlocks.h"
#include "foundation/qt/WindowUtil.h"
#include "media/qt/WebWindows.h"
#include "storage/qt/PageOnWindowTestView.h"
#include "storage/ModelView.h"
#include "storage/Page.h"
#include "testsupport/TestEnv.h"

namespace media {
namespace {

// Lets the event loop run until the condition holds; whether it did before the limit (which only
// stops a broken case from hanging).
bool WaitFor(const std::function<bool()>& done, int limitMs = 30000) {
  QDeadlineTimer deadline(limitMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

// python3 -m http.server on a free port of 127.0.0.1, serving a folder of test pages; what it
// logs tells which pages were asked for.
class PageServer {
 public:
  explicit PageServer(const std::string& folder) {
    m_process.setProgram(QStringLiteral(CORVANE_PYTHON));
    m_process.setArguments({"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory",
                            QString::fromStdString(folder)});
    // The server goes with this program, even when a case crashes it.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process.start();
    const QRegularExpression serving(QStringLiteral("port (\\d+)"));
    WaitFor([&] {
      m_out += m_process.readAllStandardOutput();
      const QRegularExpressionMatch m = serving.match(QString::fromUtf8(m_out));
      if (m.hasMatch()) port = m.captured(1).toInt();
      return port != 0 || m_process.state() == QProcess::NotRunning;
    });
  }
  ~PageServer() {
    m_process.kill();
    m_process.waitForFinished(5000);
  }
  std::string Address(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
  // How many requests for path the server has logged so far.
  int Requests(const std::string& path) {
    m_log += m_process.readAllStandardError();
    const QByteArray needle = QByteArray("\"GET ") + path.c_str() + " ";
    int count = 0;
    for (qsizetype at = m_log.indexOf(needle); at >= 0; at = m_log.indexOf(needle, at + 1)) ++count;
    return count;
  }

  int port = 0;

 private:
  QProcess m_process;
  QByteArray m_out;
  QByteArray m_log;
};

// The player's side: a page on a window with the web objects' windows and the engine.
class EngineView : public CPageOnWindowTestView {
 public:
  EngineView()
      : CPageOnWindowTestView([](CQtPageWindowFactory& windows) {
          InstallWebObjectWindows(windows);
          InstallBrowserEngine();
        }) {
    Widget().show();
  }
};

class WebEngineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_folder = new std::string(testenv::MakeTempDir("webpages"));
    const std::pair<const char*, const char*> pages[] = {
        {"index.html",
         "<html><head><title>Start</title></head><body><h1>Corvane web page</h1>"
         "<a id=away href=\"/other.html\">away</a> <a id=same href=\"/INDEX.HTML\">same</a> "
         "<a id=next href=\"/next.html\">next</a>"
         "<iframe id=frame src=\"/frame.html\"></iframe></body></html>"},
        {"other.html", "<html><head><title>Other</title></head><body>other</body></html>"},
        {"next.html", "<html><head><title>Next</title></head><body>next</body></html>"},
        {"frame.html", "<html><body><a id=inner href=\"/inner.html\">inner</a></body></html>"},
        {"inner.html", "<html><head><title>Inner</title></head><body>inner</body></html>"},
    };
    // A folder asked for without its slash: the server answers 301 with the slash added.
    std::filesystem::create_directories(*s_folder + "/folder");
    for (const auto& [name, text] : pages) std::ofstream(*s_folder + "/" + name) << text;
    std::ofstream(*s_folder + "/folder/index.html") << "<html><head><title>Start</title></head>"
                                                      "<body style=\"background:#00ff00\">folder</body></html>";
    // A page an hour old is one the engine's cache may serve again without asking for some minutes
    // (a tenth of its age): a case that needs the server to be asked asks for an address of its
    // own, whatever the cases before it loaded.
    std::filesystem::last_write_time(*s_folder + "/index.html",
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    s_server = new PageServer(*s_folder);
  }
  static void TearDownTestSuite() {
    delete s_server;
    s_server = nullptr;
    delete s_folder;
    s_folder = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(HasBrowserEngine());
    ASSERT_NE(s_server->port, 0) << "the page server did not start";
    SetBeepHook([this](uint32_t) { ++m_beeps; });
  }
  void TearDown() override { SetBeepHook(nullptr); }

  // A web browser object of the page, loaded from its chunk as a page loads it; its view once
  // the stored page has loaded.
  QWebEngineView* LoadBrowser(int32_t jumps, const std::string& address) {
    coursebuilder::BrowserDef def;
    def.x = 10, def.y = 10, def.width = 400, def.height = 300;
    def.jumps = jumps;
    def.address = address;
    m_host = m_view.page->InsertQuestionObject(kQuestionWebBrowser, 0);
    if (!m_host || !m_host->GetChild()) return nullptr;
    m_host->SetDataChunk(coursebuilder::MakeBrowserChunk(def));
    m_host->UpdateDataChunk(0);
    m_host->ShowWindow(SW_SHOW);
    // The view comes once the page has loaded; the learner sees it, and can click it, once its
    // picture has arrived (no longer one colour).
    QWebEngineView* view = nullptr;
    const bool started = WaitFor([&] {
      view = HostWidget(*m_host)->findChild<QWebEngineView*>();
      if (!view || view->title() != "Start" || !view->focusProxy()) return false;
      const QImage picture = view->grab().toImage();
      for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2)
          if (picture.pixel(x, y) != picture.pixel(0, 0)) return true;
      return false;
    });
    return started ? view : nullptr;
  }

  static void Run(QWebEngineView* view, const char* script) { view->page()->runJavaScript(QString::fromUtf8(script)); }

  static std::string* s_folder;
  static PageServer* s_server;
  EngineView m_view;
  CQuestionBase* m_host = nullptr;
  int m_beeps = 0;
};

std::string* WebEngineTest::s_folder = nullptr;
PageServer* WebEngineTest::s_server = nullptr;

TEST_F(WebEngineTest, AServedPageLoadsInsideTheObject) {
  // An address no case of this process has loaded: the page can only come from the server.
  static int loads = 0;
  const std::string path = "/index.html?load=" + std::to_string(++loads);
  QWebEngineView* view = LoadBrowser(1, s_server->Address(path));
  ASSERT_NE(view, nullptr);
  // The server logs a request as it answers it; its line may reach us a moment after the page.
  EXPECT_TRUE(WaitFor([&] { return s_server->Requests(path) > 0; }));
  EXPECT_EQ(s_server->Requests(path), 1);
  EXPECT_EQ(view->parentWidget(), HostWidget(*m_host));
  EXPECT_EQ(view->geometry(), QRect(0, 0, 400, 300));
  EXPECT_EQ(m_beeps, 0);
}

TEST_F(WebEngineTest, WithJumpsOffALinkElsewhereIsCancelledWithOneBeep) {
  QWebEngineView* view = LoadBrowser(0, s_server->Address("/index.html"));
  ASSERT_NE(view, nullptr);
  const int others = s_server->Requests("/other.html");
  Run(view, "document.getElementById('away').click()");
  ASSERT_TRUE(WaitFor([&] { return m_beeps > 0; }));
  EXPECT_EQ(m_beeps, 1);
  // The same address in other letters proceeds; by the time the server has seen it, the
  // cancelled request would have come before it.
  const int same = s_server->Requests("/INDEX.HTML");
  Run(view, "document.getElementById('same').click()");
  ASSERT_TRUE(WaitFor([&] { return s_server->Requests("/INDEX.HTML") > same; }));
  EXPECT_EQ(s_server->Requests("/other.html"), others);
  EXPECT_EQ(m_beeps, 1);
}

TEST_F(WebEngineTest, WithJumpsOffTheServersRedirectOfTheStoredAddressIsFollowed) {
  // The object's own navigation is redirected by the server; that is not the learner leaving.
  const int redirected = s_server->Requests("/folder");
  QWebEngineView* view = LoadBrowser(0, s_server->Address("/folder"));
  ASSERT_NE(view, nullptr) << "the redirected page did not load";
  EXPECT_GT(s_server->Requests("/folder"), redirected);
  EXPECT_EQ(view->url().path(), "/folder/");
  EXPECT_EQ(m_beeps, 0);
  // And it shows: the page's green, not a white object.
  ASSERT_TRUE(WaitFor([&] { return view->grab().toImage().pixel(200, 150) == qRgb(0, 255, 0); }, 10000));
}

TEST_F(WebEngineTest, WithJumpsOnALinkElsewhereProceeds) {
  QWebEngineView* view = LoadBrowser(1, s_server->Address("/index.html"));
  ASSERT_NE(view, nullptr);
  Run(view, "document.getElementById('next').click()");
  ASSERT_TRUE(WaitFor([&] { return view->title() == "Next"; }));
  EXPECT_EQ(m_beeps, 0);
}

TEST_F(WebEngineTest, ALinkInsideAFrameProceedsWithJumpsOff) {
  QWebEngineView* view = LoadBrowser(0, s_server->Address("/index.html"));
  ASSERT_NE(view, nullptr);
  const int inner = s_server->Requests("/inner.html");
  ASSERT_TRUE(WaitFor([&] { return s_server->Requests("/frame.html") > 0; }));
  Run(view,
      "(function c(){var d=document.getElementById('frame').contentDocument;"
      "var a=d&&d.getElementById('inner'); if(a) a.click(); else setTimeout(c,20);})()");
  ASSERT_TRUE(WaitFor([&] { return s_server->Requests("/inner.html") > inner; }));
  EXPECT_EQ(m_beeps, 0);
  EXPECT_EQ(view->title(), "Start");
}

TEST_F(WebEngineTest, TheReloadFetchesThePageAgainWithJumpsOff) {
  QWebEngineView* view = LoadBrowser(0, s_server->Address("/index.html"));
  ASSERT_NE(view, nullptr);
  auto* browser = dynamic_cast<CWebBrowserWnd*>(m_host->GetChild());
  ASSERT_NE(browser, nullptr);
  browser->m_nReloadSeconds = 20;
  const int before = s_server->Requests("/index.html");
  for (int i = 0; i < 2 * 19; ++i) m_host->OnTimer(CQuestionBase::kTimerId);
  EXPECT_EQ(s_server->Requests("/index.html"), before);
  for (int i = 0; i < 2; ++i) m_host->OnTimer(CQuestionBase::kTimerId);
  ASSERT_TRUE(WaitFor([&] { return s_server->Requests("/index.html") > before; }));
  EXPECT_EQ(m_beeps, 0);
}

TEST_F(WebEngineTest, TheHostsNavigationToAnAddressWithoutPathPassesWithJumpsOff) {
  QWebEngineView* view = nullptr;
  const int before = s_server->Requests("/");
  coursebuilder::BrowserDef def;
  def.jumps = 0;
  def.address = "HTTP://127.0.0.1:" + std::to_string(s_server->port);
  m_host = m_view.page->InsertQuestionObject(kQuestionWebBrowser, 0);
  ASSERT_NE(m_host, nullptr);
  m_host->SetDataChunk(coursebuilder::MakeBrowserChunk(def));
  m_host->UpdateDataChunk(0);
  m_host->ShowWindow(SW_SHOW);
  ASSERT_TRUE(WaitFor([&] { return s_server->Requests("/") > before; }));
  ASSERT_TRUE(WaitFor([&] { return (view = HostWidget(*m_host)->findChild<QWebEngineView*>()) != nullptr; }));
  EXPECT_EQ(m_beeps, 0);
  EXPECT_EQ(NormalisedAddress(def.address), "http://127.0.0.1:" + std::to_string(s_server->port) + "/");
}

// The engine's start holds the program: it comes only after the object's area has been drawn
// (plain), and the page's view only once the page has loaded.
TEST_F(WebEngineTest, TheEngineStartsAfterTheObjectsAreaHasBeenDrawn) {
  coursebuilder::BrowserDef def;
  def.x = 10, def.y = 10, def.width = 400, def.height = 300;
  def.jumps = 1;
  def.address = s_server->Address("/index.html");
  m_host = m_view.page->InsertQuestionObject(kQuestionWebBrowser, 0);
  ASSERT_NE(m_host, nullptr);
  QWidget* host = HostWidget(*m_host);
  ASSERT_NE(host, nullptr);
  struct FirstPaint : QObject {
    bool painted = false;
    bool pageThen = true;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Paint && !painted) {
        painted = true;
        pageThen = watched->findChild<QWebEnginePage*>() != nullptr;
      }
      return false;
    }
  } watch;
  host->installEventFilter(&watch);
  m_host->SetDataChunk(coursebuilder::MakeBrowserChunk(def));
  m_host->UpdateDataChunk(0);
  EXPECT_EQ(host->findChild<QWebEnginePage*>(), nullptr);
  m_host->ShowWindow(SW_SHOW);
  ASSERT_TRUE(WaitFor([&] { return watch.painted; }));
  EXPECT_FALSE(watch.pageThen) << "the engine started before the object's area was drawn";
  QWebEngineView* view = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (view = host->findChild<QWebEngineView*>()) != nullptr; }));
  EXPECT_EQ(view->title(), "Start") << "the view came before its page had loaded";
  host->removeEventFilter(&watch);
}

TEST_F(WebEngineTest, ARightClickOnThePageOpensTheObjectsProperties) {
  QWebEngineView* view = LoadBrowser(1, s_server->Address("/index.html"));
  ASSERT_NE(view, nullptr);
  int dialogs = 0;
  GetWebObjectMakers().browserDialog = [&dialogs](WebBrowserDialogData&) {
    ++dialogs;
    return IDCANCEL;
  };
  QWidget* input = view->focusProxy() ? view->focusProxy() : view;
  const QPointF at(200, 200);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, at, input->mapToGlobal(at), Qt::RightButton,
                      type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(input, &event);
  }
  EXPECT_TRUE(WaitFor([&] { return dialogs == 1; }));
  EXPECT_EQ(m_beeps, 0);
}

// The player itself on a course with both web objects, drawn headless at the usual moment (the
// picture waits for the page to load): the page's heading shows inside the browser object and
// the streaming media object shows its label.
TEST(WebDemo, ThePlayersScreenshotShowsThePageAndTheLabel) {
  const std::string folder = testenv::MakeTempDir("webdemo");
  std::ofstream(folder + "/page.html")
      << "<html><body style=\"background:#ffffff;margin:10px\">"
         "<h1 style=\"color:#c00000;font-size:40px\">Corvane heading</h1></body></html>";
  coursebuilder::BrowserDef browser;
  browser.x = 20, browser.y = 20, browser.width = 400, browser.height = 200;
  browser.jumps = 0;
  browser.address = "file://" + folder + "/page.html";
  coursebuilder::StreamingMediaDef media;
  media.x = 20, media.y = 300, media.width = 300, media.height = 100;
  coursebuilder::PageDef page;
  page.title = "Web";
  page.objects = {coursebuilder::MakeBrowserChunk(browser), coursebuilder::MakeStreamingMediaChunk(media)};
  coursebuilder::BookDef book;
  book.pages.push_back(page);
  coursebuilder::CourseBuilder builder;
  builder.AddBook(book);
  const std::string course = folder + "/web.vcc";
  std::string why;
  ASSERT_TRUE(builder.Write(course, why)) << why;

  const QString picture = QString::fromStdString(folder + "/web-demo.png");
  QProcess player;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("CORVANE_SCREENSHOT", picture);
  env.insert("CORVANE_AUTO_ANSWER", "default");
  env.insert("CORVANE_PROFILE", QString::fromStdString(folder + "/web.conf"));
  player.setProcessEnvironment(env);
  player.start(QStringLiteral(CORVANE_PLAYER), {QString::fromStdString(course)});
  ASSERT_TRUE(player.waitForFinished(60000));
  EXPECT_EQ(player.exitCode(), 0) << player.readAllStandardError().toStdString();
  if (const char* demo = std::getenv("CORVANE_DEMO_DIR"))
    QFile::copy(picture, QString::fromUtf8(demo) + "/web-demo.png");
  const QImage shot(picture);
  ASSERT_FALSE(shot.isNull());
  // Where the view lies in the main window: the page's top left is the first pixel of the page's
  // own colour; the objects are placed from there.
  int heading = 0, outside = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (c.red() > 150 && c.green() < 60 && c.blue() < 60) ++(x < 460 && y < 280 ? heading : outside);
    }
  EXPECT_GT(heading, 200);
  EXPECT_EQ(outside, 0);
  // The label's text: dark pixels inside the streaming media object.
  int text = 0;
  for (int y = 300; y < 440 && y < shot.height(); ++y)
    for (int x = 20; x < 340 && x < shot.width(); ++x) text += shot.pixelColor(x, y).lightness() < 80;
  EXPECT_GT(text, 40);
}

}  // namespace
}  // namespace media
