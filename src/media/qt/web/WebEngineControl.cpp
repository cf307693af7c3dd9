#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <set>

#include "foundation/qt/WindowUtil.h"
#include "media/WebObjects.h"
#include "media/qt/WebWindows.h"
#include "media/qt/web/WebEngine.h"
#include "platform/qt/Convert.h"
#include "platform/qt/Screenshot.h"

namespace media {

namespace {

QUrl UrlOf(const std::string& address) { return QUrl::fromUserInput(QString::fromUtf8(address)); }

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

class CWebEngineControl : public CBrowserControl {
 public:
  CWebEngineControl(QWidget* parent, CWebBrowserWnd& browser, int32_t id) : m_view(new QWebEngineView(parent)) {
    m_page = new CJumpRulePage(&browser, m_view.data());
    m_view->setPage(m_page);
    m_view->setObjectName(QStringLiteral("VC-Browser"));
    m_view->setProperty("corvaneId", id);
    // The host's right click opens the object's properties, not the engine's own menu.
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(m_view.data(), &QWidget::customContextMenuRequested, parent, [parent] {
      if (auto* host = dynamic_cast<CWebHostWindow*>(parent)) host->PostRightClick();
    });
    m_started = QObject::connect(m_view.data(), &QWebEngineView::loadStarted, [this] { m_loading = true; });
    m_finished = QObject::connect(m_view.data(), &QWebEngineView::loadFinished, [this] {
      m_loading = false;
      m_sinceLoaded.start();
    });
    LiveControls().insert(this);
  }
  ~CWebEngineControl() override {
    LiveControls().erase(this);
    // The view goes later; what it reports from now on is nobody's.
    QObject::disconnect(m_started);
    QObject::disconnect(m_finished);
    if (m_page) m_page->Detach();
    if (QWebEngineView* view = m_view.data()) {
      view->hide();
      view->deleteLater();
    }
  }
  void Navigate(const std::string& address) override {
    if (!m_view) return;
    // Loading from now on, though the engine tells so only later.
    m_loading = true;
    m_view->load(UrlOf(address));
  }
  void Refresh() override {
    if (m_view) m_view->reload();
  }
  void Move(const CRect& rect) override {
    if (m_view) m_view->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
  }
  void Show(bool show) override {
    if (m_view) m_view->setVisible(show);
  }
  // Whether the loaded page's picture has arrived in the view (it comes some time after the
  // load has finished): the view no longer shows one colour only.
  bool IsDrawn() const {
    if (!m_view || !m_view->isVisible()) return true;
    if (m_loading) return false;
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
  QPointer<QWebEngineView> m_view;
  bool m_loading = false;
  QElapsedTimer m_sinceLoaded;
  QMetaObject::Connection m_started;
  QMetaObject::Connection m_finished;
  QPointer<CJumpRulePage> m_page;
};

}  // namespace

bool HasBrowserEngine() { return true; }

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
