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
#include "storage/ActionTarget.h"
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

// The player's side: a page on a window with the web objects' windows and the engine, of the
// course at coursePath ("" for none).
class EngineView : public CPageOnWindowTestView {
 public:
  EngineView()
      : CPageOnWindowTestView([](CQtPageWindowFactory& windows) {
          InstallWebObjectWindows(windows);
          InstallBrowserEngine();
        }) {
    Widget().show();
  }
  std::string GetCoursePath() const override { return coursePath; }

  std::string coursePath;
};

// What Python's own URL functions make of each case, one line a case: "url HEX" an address
// with a scheme, given as Windows-1252 bytes; "path HEX" a file's full path on disk, given as
// its bytes.
std::vector<std::string> PythonUrls(const std::vector<std::pair<std::string, std::string>>& cases) {
  static const char* const kScript = R"(
import os, pathlib, sys, urllib.parse as up
for line in sys.stdin:
    kind, hx = line.split()
    b = bytes.fromhex(hx)
    if kind == 'path':
        print(pathlib.PurePosixPath(os.fsdecode(b)).as_uri())
        continue
    p = up.urlsplit(b.decode('cp1252'))
    host = p.hostname.encode('idna').decode('ascii') if p.hostname else ''
    out = p.scheme.lower() + '://' + host + (':%d' % p.port if p.port else '')
    out += up.quote(p.path or '/', safe='/%')
    if p.query: out += '?' + up.quote(p.query, safe='=&%')
    if p.fragment: out += '#' + up.quote(p.fragment, safe='%')
    print(out)
)";
  QProcess python;
  python.start(QStringLiteral(CORVANE_PYTHON), {"-c", kScript});
  if (!python.waitForStarted(30000)) return {};
  for (const auto& [kind, bytes] : cases)
    python.write(QByteArray::fromStdString(kind + " " + QByteArray::fromStdString(bytes).toHex().toStdString() + "\n"));
  python.closeWriteChannel();
  if (!python.waitForFinished(60000) || python.exitCode() != 0) return {};
  std::vector<std::string> urls;
  for (const QByteArray& line : python.readAllStandardOutput().split('\n'))
    if (!line.isEmpty()) urls.push_back(line.toStdString());
  return urls;
}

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

// Pages on the disk in folders with accents, a '#' and the marks a path keeps in an address
// ("(", ",", "&", ...): an address with file://, the plain path and an address beside the course
// each load the page itself, and with links off the page's link to itself proceeds while its link
// elsewhere is cancelled.
TEST_F(WebEngineTest, AccentedAndRelativeFileAddressesLoadAndKeepTheLearnerThere) {
  const std::string d = testenv::MakeTempDir("webfiles");
  const auto utf8 = [](const std::string& cp1252) { return testenv::IconvCp1252ToUtf8(cp1252); };
  const std::string accented = utf8(d + "/\xDC" "bung");
  const std::string besideCourse = d + "/Kurs #1";
  const std::string marks = d + "/Teil (1)";
  for (const std::string& folder : {accented, besideCourse, marks}) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/seite.html")
        << "<html><head><title>Start</title></head><body style=\"background:#0000ff\">"
           "<a id=same href=\"seite.html\">same</a> <a id=away href=\"anders.html\">away</a></body></html>";
    std::ofstream(folder + "/anders.html") << "<html><head><title>Anders</title></head><body>anders</body></html>";
  }
  // A page whose name the link to itself spells with its marks as they stand, as authors write it.
  const std::string marked = "seite (2), A&B; x=y+z!'$@.html";
  std::ofstream(marks + "/" + marked)
      << "<html><head><title>Start</title></head><body style=\"background:#0000ff\">"
         "<a id=same href=\"" << marked << "\">same</a> <a id=away href=\"anders.html\">away</a></body></html>";
  struct Case {
    std::string address;
    std::string page;
  };
  const Case cases[] = {
      {"file://" + d + "/\xDC" "bung/seite.html", accented + "/seite.html"},
      {d + "/\xDC" "bung/seite.html", accented + "/seite.html"},
      {"seite.html", besideCourse + "/seite.html"},
      {marks + "/seite.html", marks + "/seite.html"},
      {marks + "/" + marked, marks + "/" + marked},
  };
  m_view.coursePath = besideCourse + "/kurs.vcc";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "address " << utf8(c.address));
    m_beeps = 0;
    QWebEngineView* view = LoadBrowser(0, c.address);
    ASSERT_NE(view, nullptr) << "the page did not load";
    EXPECT_EQ(view->url().toLocalFile().toStdString(), c.page);
    int loads = 0;
    const QMetaObject::Connection counting =
        QObject::connect(view->page(), &QWebEnginePage::loadFinished, [&loads](bool ok) { loads += ok; });
    Run(view, "document.getElementById('same').click()");
    ASSERT_TRUE(WaitFor([&] { return loads > 0; })) << "the link to the page itself did not load it";
    EXPECT_EQ(m_beeps, 0);
    Run(view, "document.getElementById('away').click()");
    // The beep comes as the navigation is refused.
    ASSERT_TRUE(WaitFor([&] { return m_beeps > 0; }));
    EXPECT_EQ(view->title(), "Start");
    EXPECT_EQ(view->url().toLocalFile().toStdString(), c.page);
    EXPECT_EQ(m_beeps, 1);
    QObject::disconnect(counting);
  }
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

// The address each web browser object loads, as the engine takes it, against Python's own URL
// functions: an address with a scheme keeps its escapes and delimiters and gets its other
// characters escaped in UTF-8; a path, written whole or beside the course, is a file name to its
// last character. The jump rule (links off) lets the object stay on the address it loaded.
TEST(WebAddress, EachAddressLoadsAsPythonsUrlFunctionsWriteIt) {
  const std::string d = testenv::MakeTempDir("webaddress");
  const auto utf8 = [](const std::string& cp1252) { return testenv::IconvCp1252ToUtf8(cp1252); };
  const std::string course = d + "/Kurs #1/kurs.vcc";
  for (const std::string& folder : {utf8(d + "/\xDC" "bung"), d + "/Mein Ordner/C#/50%", d + "/raw\xDC" "bung",
                                    d + "/Kurs #1", utf8(d + "/Kurs #1/\xDC" "bung")})
    std::filesystem::create_directories(folder);
  const std::string files[] = {utf8(d + "/\xDC" "bung/seite.html"), d + "/Mein Ordner/C#/50%/a?b.html",
                               d + "/raw\xDC" "bung/seite.html", d + "/Kurs #1/seite.html",
                               utf8(d + "/Kurs #1/\xDC" "bung/seite.html")};
  for (const std::string& file : files) ASSERT_TRUE(testenv::WriteFileBytes(file, "<html></html>"));
  struct Case {
    std::string address;  // as the course stores it, in Windows-1252
    std::string kind;     // what Python is given: the address, or the path of the file it names
    std::string given;
  };
  const Case cases[] = {
      {"file://" + d + "/\xDC" "bung/seite.html", "url", "file://" + d + "/\xDC" "bung/seite.html"},
      {"file://" + d + "/Mein Ordner/C%23/50%25/a%3Fb.html", "url",
       "file://" + d + "/Mein Ordner/C%23/50%25/a%3Fb.html"},
      {"FILE://" + d + "/\xDC" "bung/seite.html?teil=\xE4#Ende", "url",
       "file://" + d + "/\xDC" "bung/seite.html?teil=\xE4#Ende"},
      {"http://127.0.0.1:8000/\xDC" "bung/a b.html?q=\xE4&r=50%25#f", "url",
       "http://127.0.0.1:8000/\xDC" "bung/a b.html?q=\xE4&r=50%25#f"},
      {"https://b\xFC" "cher.example", "url", "https://b\xFC" "cher.example"},
      {"www.example.org/\xDC" "bung", "url", "http://www.example.org/\xDC" "bung"},
      // Paths: the desktop's UTF-8 name, and a folder copied with the course's own bytes.
      {d + "/\xDC" "bung/seite.html", "path", files[0]},
      {d + "/Mein Ordner/C#/50%/a?b.html", "path", files[1]},
      {d + "/raw\xDC" "bung/seite.html", "path", files[2]},
      // Beside the course, whose folder holds a '#'; a backslash separates folders.
      {"seite.html", "path", files[3]},
      {"\xDC" "bung\\seite.html", "path", files[4]},
      {"./\xDC" "bung/seite.html", "path", files[4]},
      // Found nowhere: where the address means, for the engine to say it is missing.
      {"fehlt #3.html", "path", d + "/Kurs #1/fehlt #3.html"},
      {d + "/nirgends/\xDC" "bung.html", "path", utf8(d + "/nirgends/\xDC" "bung.html")},
  };
  std::vector<std::pair<std::string, std::string>> given;
  for (const Case& c : cases) given.emplace_back(c.kind, c.given);
  const std::vector<std::string> expected = PythonUrls(given);
  ASSERT_EQ(expected.size(), std::size(cases)) << "python3 did not answer";

  // The object as a page makes it, with a control that records what it is asked to load in place
  // of the engine's (the view installs the engine).
  EngineView view;
  view.coursePath = course;
  auto& makers = GetWebObjectMakers();
  const auto engineMaker = makers.browser;
  std::vector<std::string> navigated;
  struct Recorder : CBrowserControl {
    explicit Recorder(std::vector<std::string>& to) : log(to) {}
    void Navigate(const std::string& address) override { log.push_back(address); }
    void Refresh() override {}
    void Move(const CRect&) override {}
    void Show(bool) override {}
    std::vector<std::string>& log;
  };
  makers.browser = [&navigated](CQuestionBase&, CWebBrowserWnd&, const PageWindowParams&) {
    return std::make_unique<Recorder>(navigated);
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(testing::Message() << "address " << utf8(c.address));
    coursebuilder::BrowserDef def;
    def.jumps = 0;
    def.address = c.address;
    CQuestionBase* host = view.page->InsertQuestionObject(kQuestionWebBrowser, 0);
    ASSERT_NE(host, nullptr);
    host->SetDataChunk(coursebuilder::MakeBrowserChunk(def));
    navigated.clear();
    host->UpdateDataChunk(0);
    ASSERT_EQ(navigated.size(), 1u);
    EXPECT_EQ(NormalisedAddress(navigated[0]), expected[i]);
    // A link to the address loaded, as the engine carries it, keeps the learner where the
    // object is: allowed.
    auto* browser = dynamic_cast<CWebBrowserWnd*>(host->GetChild());
    ASSERT_NE(browser, nullptr);
    EXPECT_FALSE(browser->OnBeforeNavigate(expected[i], NavigationKind::kLink));
    EXPECT_TRUE(browser->OnBeforeNavigate(expected[i] + "x", NavigationKind::kLink));
    // A button's action 21 reads the same text as the same address: the opener gets the
    // address as written, in UTF-8, or the file the object shows.
    const ActionTargetFound opened = FindActionTarget(course, c.address, ActionTargetUse::kDocument);
    if (!std::filesystem::exists(c.given) && c.kind == "path")
      EXPECT_EQ(opened.kind, ActionTargetFound::kMissing);
    else if (c.kind == "url")
      EXPECT_EQ(NormalisedAddress(opened.path), NormalisedAddress(navigated[0]));
    else
      EXPECT_EQ(std::filesystem::absolute(opened.path).lexically_normal().string(), c.given);
  }
  makers.browser = engineMaker;
}

// The player itself on a course with both web objects, drawn headless at the usual moment (the
// picture waits for the page to load): the page's heading shows inside the browser object and
// the streaming media object shows its label.
// Plays a course in folder whose browser object shows address (the page "page.html" in folder),
// and checks the player's picture; the picture is kept as demoPicture in $CORVANE_DEMO_DIR.
void PlayWebDemo(const std::string& folder, const std::string& address, const char* demoPicture = nullptr) {
  std::ofstream(folder + "/page.html")
      << "<html><body style=\"background:#ffffff;margin:10px\">"
         "<h1 style=\"color:#c00000;font-size:40px\">Corvane heading</h1></body></html>";
  coursebuilder::BrowserDef browser;
  browser.x = 20, browser.y = 20, browser.width = 400, browser.height = 200;
  browser.jumps = 0;
  browser.address = address;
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
  if (const char* demo = std::getenv("CORVANE_DEMO_DIR"); demo && demoPicture)
    QFile::copy(picture, QString::fromUtf8(demo) + "/" + demoPicture);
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

TEST(WebDemo, ThePlayersScreenshotShowsThePageAndTheLabel) {
  const std::string folder = testenv::MakeTempDir("webdemo");
  PlayWebDemo(folder, "file://" + folder + "/page.html", "web-demo.png");
}

// The player's own course: an address without a folder is the page beside the course, whose
// folder has an accent and a '#'.
TEST(WebDemo, AnAddressBesideTheCourseShowsItsPage) {
  const std::string folder = testenv::IconvCp1252ToUtf8(testenv::MakeTempDir("webdemo") + "/\xDC" "bung #2");
  std::filesystem::create_directories(folder);
  PlayWebDemo(folder, "page.html");
}

}  // namespace
}  // namespace media
