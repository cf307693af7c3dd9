#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QOpenGLContext>
#include <QPointer>
#include <QQuickWidget>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <set>
#include <utility>

#include "foundation/qt/WindowUtil.h"
#include "media/WebObjects.h"
#include "media/qt/WebWindows.h"
#include "media/qt/web/WebEngine.h"
#include "platform/qt/Convert.h"
#include "platform/qt/Screenshot.h"

namespace media {

namespace {

// The object's loaded address (CWebBrowserWnd::LoadedAddress) is UTF-8 with its scheme; the
// engine gets its characters %-escaped, its escapes as they stand.
QUrl UrlOf(const std::string& address) { return QUrl(QString::fromUtf8(address), QUrl::TolerantMode); }

class CWebEngineControl;

// The web browser objects alive now; a headless picture waits until each shows its page.
std::set<const CWebEngineControl*>& LiveControls() {
  static std::set<const CWebEngineControl*> controls;
  return controls;
}

// A page that stays one colour this long after loading is taken as drawn (a blank page).
constexpr qint64 kBlankPageMs = 3000;

// The page that applies the object's jump rule to every navigation the engine is about to make.
class CJumpRulePage : public QWebEnginePage {
 public:
  CJumpRulePage(CWebBrowserWnd* browser, QObject* parent) : QWebEnginePage(parent), m_browser(browser) {}
  // The object goes before its view; from then on nothing is judged.
  void Detach() { m_browser = nullptr; }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
    if (!m_browser) return true;
    NavigationKind kind = NavigationKind::kLink;
    if (!isMainFrame)
      kind = NavigationKind::kSubFrame;
    else if (type == NavigationTypeRedirect)
      // Only a navigation that was let through gets redirected (the object's own one, or a link
      // the rule allowed): where the server sends it is part of that navigation.
      kind = NavigationKind::kRedirect;
    else if (type == NavigationTypeReload)
      kind = NavigationKind::kReload;
    else if (type == NavigationTypeTyped)
      // The view has no address bar: a typed navigation is always the host's own.
      kind = NavigationKind::kHost;
    const std::string target = url.toString(QUrl::FullyEncoded).toStdString();
    if (!m_browser->OnBeforeNavigate(target, kind)) return true;
    Beep(0);
    return false;
  }

 private:
  CWebBrowserWnd* m_browser;
};

// Calls its callback once, just after the watched widget has first been painted.
class CFirstPaint : public QObject {
 public:
  CFirstPaint(QWidget* widget, std::function<void()> then) : QObject(widget), m_then(std::move(then)) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && m_then) {
      watched->removeEventFilter(this);
      // After the painting has reached the screen.
      QTimer::singleShot(0, this, std::exchange(m_then, nullptr));
    }
    return false;
  }

 private:
  std::function<void()> m_then;
};

// The engine starts with the object's first page and holds the program for a second or more:
// it starts once the object's area has been painted, so the page and its other objects show
// first. The page is then loaded before any view shows it; until it has loaded the object's area
// shows its plain host. (The first view in a window that was not prepared for one makes the
// whole window start again on another drawing surface, black until it draws: the later that
// comes, the shorter.)
class CWebEngineControl : public CBrowserControl {
 public:
  CWebEngineControl(QWidget* parent, CWebBrowserWnd& browser, int32_t id)
      : m_host(parent), m_browser(&browser), m_id(id) {
    m_firstPaint = new CFirstPaint(parent, [this] { Start(); });
    LiveControls().insert(this);
  }
  ~CWebEngineControl() override {
    LiveControls().erase(this);
    // The view and page go later; what they report from now on is nobody's.
    QObject::disconnect(m_started);
    QObject::disconnect(m_finished);
    if (m_page) m_page->Detach();
    if (QWebEngineView* view = m_view.data()) {
      view->hide();
      view->deleteLater();
    }
    if (m_page) m_page->deleteLater();
    delete m_firstPaint.data();
  }
  void Navigate(const std::string& address) override {
    // Loading from now on, though the engine tells so only later.
    m_loading = true;
    if (m_page)
      m_page->load(UrlOf(address));
    else
      m_address = address;
  }
  void Refresh() override {
    if (m_page) m_page->triggerAction(QWebEnginePage::Reload);
  }
  void Move(const CRect& rect) override {
    m_rect = rect;
    if (m_view) m_view->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
  }
  void Show(bool show) override {
    m_shown = show;
    if (m_view) m_view->setVisible(show);
  }
  // Whether the loaded page's picture has arrived in the view (it comes some time after the
  // load has finished): the view no longer shows one colour only.
  bool IsDrawn() const {
    if (!m_shown) return true;
    if (m_loading) return false;
    if (!m_view) return true;
    if (!m_sinceLoaded.isValid()) return true;
    if (m_sinceLoaded.elapsed() > kBlankPageMs) return true;
    const QImage picture = m_view->grab().toImage();
    if (picture.isNull()) return true;
    const QRgb first = picture.pixel(0, 0);
    for (int y = 0; y < picture.height(); y += 4)
      for (int x = 0; x < picture.width(); x += 4)
        if (picture.pixel(x, y) != first) return true;
    return false;
  }

 private:
  void Start() {
    if (m_page || !m_host) return;
    m_page = new CJumpRulePage(m_browser, m_host);
    m_started = QObject::connect(m_page.data(), &QWebEnginePage::loadStarted, [this] { m_loading = true; });
    m_finished = QObject::connect(m_page.data(), &QWebEnginePage::loadFinished, [this] {
      m_loading = false;
      m_sinceLoaded.start();
      MakeView();
    });
    if (m_loading) m_page->load(UrlOf(std::exchange(m_address, std::string())));
  }
  void MakeView() {
    if (m_view || !m_host || !m_page) return;
    m_view = new QWebEngineView(m_host);
    m_view->setPage(m_page);
    m_view->setObjectName(QStringLiteral("VC-Browser"));
    m_view->setProperty("corvaneId", m_id);
    // The host's right click opens the object's properties, not the engine's own menu.
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    QWidget* host = m_host;
    QObject::connect(m_view.data(), &QWidget::customContextMenuRequested, host, [host] {
      if (auto* web = dynamic_cast<CWebHostWindow*>(host)) web->PostRightClick();
    });
    m_view->setGeometry(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height());
    m_view->setVisible(m_shown);
  }

  QPointer<QWidget> m_host;
  CWebBrowserWnd* m_browser;
  int32_t m_id;
  QPointer<CFirstPaint> m_firstPaint;
  std::string m_address;
  CRect m_rect;
  bool m_shown = false;
  QPointer<QWebEngineView> m_view;
  bool m_loading = false;
  QElapsedTimer m_sinceLoaded;
  QMetaObject::Connection m_started;
  QMetaObject::Connection m_finished;
  QPointer<CJumpRulePage> m_page;
};

}  // namespace

bool HasBrowserEngine() { return true; }

void PrepareWindowForBrowsers(QWidget* window) {
  // Without OpenGL (no shared context was made) the engine draws without one and the window
  // keeps its own surface.
  if (!window || !QOpenGLContext::globalShareContext()) return;
  // A view's drawing comes through a texture: one such child, never shown, puts the window on
  // that surface from the start.
  auto* texture = new QQuickWidget(window);
  texture->setObjectName(QStringLiteral("VC-BrowserSurface"));
  texture->setAttribute(Qt::WA_TransparentForMouseEvents);
  texture->hide();
}

bool InstallBrowserEngine() {
  static const bool waiting = [] {
    platform::AddScreenshotWaiter([] {
      for (const CWebEngineControl* control : LiveControls())
        if (!control->IsDrawn()) return false;
      return true;
    });
    return true;
  }();
  (void)waiting;
  GetWebObjectMakers().normaliseAddress = NormalisedAddress;
  GetWebObjectMakers().browser = [](CQuestionBase& host, CWebBrowserWnd& browser,
                                    const PageWindowParams& params) -> std::unique_ptr<CBrowserControl> {
    QWidget* parent = HostWidget(host);
    if (!parent) return nullptr;
    auto control = std::make_unique<CWebEngineControl>(parent, browser, params.id);
    control->Move(params.rect);
    return control;
  };
  return true;
}

std::string NormalisedAddress(const std::string& address) {
  QUrl url = UrlOf(address);
  if (!url.isValid()) return address;
  if (url.path().isEmpty() && !url.host().isEmpty()) url.setPath(QStringLiteral("/"));
  return url.toString(QUrl::FullyEncoded).toStdString();
}

}  // namespace media
