/*
 * Exercises the window, list, colour and message helpers on live Qt widgets, so a QApplication
 * must exist before the tests run. Most cases build a small widget tree, call one helper and read
 * the outcome back through Qt's own getters. Local fixtures supply the trees: a panel of buttons,
 * a table with chosen column widths, and child windows that record what they are sent. The colour
 * dialog is modal, so its answer is queued before the call that opens it. Expected positions are
 * computed from the primary screen's geometry, which keeps them valid when the screen does not
 * start at (0, 0).
 */
#include "foundation/qt/WindowUtil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QTimer>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTreeWidget>
#include <cstdlib>
#include <memory>

#include "foundation/testing/ScopedAnswers.h"
#include "platform/qt/Convert.h"
#include "platform/qt/WindowBase.h"
#include "platform/qt/WindowLifetime.h"

namespace {

// The parent widget owns every button and the dialog, so the raw pointers stay valid as long as
// the panel does. At least one control is needed, because the grandchild is placed inside the
// first.
struct Panel {
  QWidget parent;
  std::vector<QPushButton*> controls;
  QPushButton* grandchild;
  QDialog* owned;  // a top-level window the panel owns is no child window
  explicit Panel(int n) {
    for (int i = 0; i < n; ++i) controls.push_back(new QPushButton(&parent));
    grandchild = new QPushButton(controls[0]);
    owned = new QDialog(&parent);
  }
  std::vector<bool> Enabled() const {
    std::vector<bool> v;
    for (auto* c : controls) v.push_back(c->isEnabled());
    return v;
  }
  // Reads the hidden flag instead of isVisible(), which would be false for every control because
  // the parent itself is never put on screen.
  std::vector<bool> Shown() const {
    std::vector<bool> v;
    for (auto* c : controls) v.push_back(!c->isHidden());
    return v;
  }
};

TEST(WindowUtil, EnableAndShowEveryChild) {
  Panel p(3);
  EnableChildren(&p.parent, 0);
  EXPECT_EQ(p.Enabled(), (std::vector<bool>{false, false, false}));
  // WA_ForceDisabled marks a widget that was disabled explicitly. isEnabled() would not do for the
  // grandchild, since it is also false when only the parent is disabled.
  EXPECT_FALSE(p.owned->testAttribute(Qt::WA_ForceDisabled));
  EXPECT_FALSE(p.grandchild->testAttribute(Qt::WA_ForceDisabled));  // only its parent's own flag changed
  EnableChildren(&p.parent, 1);
  EXPECT_EQ(p.Enabled(), (std::vector<bool>{true, true, true}));

  ShowChildren(&p.parent, 0);
  EXPECT_EQ(p.Shown(), (std::vector<bool>{false, false, false}));
  ShowChildren(&p.parent, 1);
  EXPECT_EQ(p.Shown(), (std::vector<bool>{true, true, true}));
  EnableChildren(nullptr, 0);
  ShowChildren(nullptr, 0);
}

// Each row lists the state of all five controls after the group call starts at `from`. Starting at
// 1 changes 1 and 2 and stops at the mark on 3. Starting at 3 shows that the first control's own
// mark does not end the run, and starting at 4 runs to the last control.
TEST(WindowUtil, GroupsEndBeforeTheNextGroupStart) {
  Panel p(5);
  SetGroupStart(p.controls[0]);
  SetGroupStart(p.controls[3]);
  struct Case {
    int from;
    std::vector<bool> after;
  } cases[] = {
      {0, {false, false, false, true, true}},
      {1, {true, false, false, true, true}},
      {3, {true, true, true, false, false}},
      {4, {true, true, true, true, false}},
  };
  for (const Case& c : cases) {
    // Everything is switched back on first, so that one case's result does not leak into the next.
    EnableChildren(&p.parent, 1);
    EnableGroup(p.controls[static_cast<size_t>(c.from)], 0);
    EXPECT_EQ(p.Enabled(), c.after) << c.from;
    ShowChildren(&p.parent, 1);
    ShowGroup(p.controls[static_cast<size_t>(c.from)], 0);
    EXPECT_EQ(p.Shown(), c.after) << c.from;
  }
  ShowChildren(&p.parent, 0);
  ShowGroup(p.controls[1], 5);  // any non-zero show command shows
  EXPECT_EQ(p.Shown(), (std::vector<bool>{false, true, true, false, false}));
  // A widget without a parent has no siblings to walk, yet it must still be changed itself.
  QWidget lone;
  EnableGroup(&lone, 0);
  EXPECT_FALSE(lone.isEnabled());
}

TEST(WindowUtil, CentringAndTheScreenEdges) {
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect s = screen->geometry();
  int32_t w = 0, h = 0;
  EXPECT_EQ(GetScreenSize(w, h), 1);
  EXPECT_EQ(QSize(w, h), s.size());

  EXPECT_EQ(CenteredRect(nullptr, 50, 20), CRect(0, 0, 50, 20));
  QWidget frame;
  frame.setGeometry(s.left() + 100, s.top() + 50, 200, 100);
  // Left is 100 + (200 - 50) / 2 = 175 and top is 50 + (100 - 20) / 2 = 90, both from the screen's
  // corner. The last two values are the size, not the far edges.
  EXPECT_EQ(CenteredRect(&frame, 50, 20), CRect(s.left() + 175, s.top() + 90, 50, 20));

  QWidget window;
  window.resize(100, 80);
  CenterWindowOnScreen(&window);
  EXPECT_EQ(window.pos(), QPoint(s.left() + (s.width() - 100) / 2, s.top() + (s.height() - 80) / 2));

  // The first case is plain centring: 200 + (300 - 100) / 2 = 300 and 200 + (200 - 80) / 2 = 260,
  // which needs a screen of at least 400 x 340 to stay unclamped. In the second, (20 - 100) / 2 =
  // -40 would put the window left of the screen, so it is held at the corner.
  struct Case {
    QRect other;
    QPoint expected;
  } cases[] = {
      {QRect(s.left() + 200, s.top() + 200, 300, 200), QPoint(s.left() + 300, s.top() + 260)},
      {QRect(s.left(), s.top(), 20, 20), QPoint(s.left(), s.top())},  // never left of or above the screen
      {QRect(s.right() - 10, s.bottom() - 10, 20, 20),
       QPoint(s.left() + s.width() - 100, s.top() + s.height() - 80)},  // nor past its far edges
  };
  for (const Case& c : cases) {
    QWidget other;
    other.setGeometry(c.other);
    CenterWindowOver(&window, &other);
    EXPECT_EQ(window.pos(), c.expected);
  }
}

TEST(WindowUtil, ColourLevelsTellFifteenFromSixteenBits) {
  // A channel of n bits shows 2^n levels: 5 bits give 32, 6 give 64, 4 give 16 and 8 give 256.
  struct Case {
    QImage::Format format;
    int r, g, b;
  } cases[] = {
      {QImage::Format_RGB555, 32, 32, 32},
      {QImage::Format_RGB16, 32, 64, 32},
      {QImage::Format_RGB444, 16, 16, 16},
      {QImage::Format_RGB32, 256, 256, 256},
  };
  for (const Case& c : cases) {
    int r = 0, g = 0, b = 0;
    CountColorLevels(c.format, r, g, b);
    EXPECT_EQ(r, c.r);
    EXPECT_EQ(g, c.g);
    EXPECT_EQ(b, c.b);
  }
  EXPECT_EQ(ColorDepthFor(16, QImage::Format_RGB555), 15);
  EXPECT_EQ(ColorDepthFor(16, QImage::Format_RGB16), 16);
  // The 32-level rule applies to 16-bit displays alone, so a depth of 24 is reported unchanged
  // even with a five-bit format.
  EXPECT_EQ(ColorDepthFor(24, QImage::Format_RGB555), 24);
  // A 16-bit display is driven five-six-five, so the display's own depth comes back.
  EXPECT_EQ(GetColorDepth(), QGuiApplication::primaryScreen()->depth());
}

// Column 0 is widest in its header and column 1 in its content. Column 2 has neither text nor
// items, which leaves the minimum width to decide, and column 3 serves as the one beyond the sized
// range. The table takes ownership of the items.
std::unique_ptr<QTableWidget> Table(int rows) {
  auto t = std::make_unique<QTableWidget>(rows, 4);
  t->setHorizontalHeaderLabels({"A much longer header than its content", "B", "", "D"});
  for (int r = 0; r < rows; ++r) {
    t->setItem(r, 0, new QTableWidgetItem("a"));
    t->setItem(r, 1, new QTableWidgetItem("content far wider than the header above it"));
  }
  return t;
}

TEST(WindowUtil, SelectedRowsIteration) {
  auto t = Table(6);
  EXPECT_EQ(GetSelectedCount(t.get()), 0);
  EXPECT_EQ(GetSelectedCount(nullptr), 0);
  t->setSelectionMode(QAbstractItemView::MultiSelection);
  // MultiSelection lets each call add a row to the selection. The rows are picked out of order to
  // show that the iteration goes by row index, not by order of selection.
  for (int r : {4, 1, 3}) t->selectRow(r);
  // The position runs 2, 4, 5, 0 while the rows returned are 1, 3, 4. Since 0 means the end, row 0
  // can still be told apart as position 1.
  int pos = GetSelectedCount(t.get());
  EXPECT_EQ(pos, 2);
  std::vector<int> seen;
  while (pos != 0) seen.push_back(GetNextSelected(t.get(), pos));
  EXPECT_EQ(seen, (std::vector<int>{1, 3, 4}));

  QTreeWidget tree;
  tree.setSelectionMode(QAbstractItemView::MultiSelection);
  for (int i = 0; i < 3; ++i) tree.addTopLevelItem(new QTreeWidgetItem(QStringList{QString::number(i)}));
  tree.topLevelItem(2)->setSelected(true);
  pos = GetSelectedCount(&tree);
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(GetNextSelected(&tree, pos), 2);
  EXPECT_EQ(pos, 0);
}

TEST(WindowUtil, ExtendedListStyles) {
  auto t = Table(1);
  EXPECT_EQ(SetListExtendedStyle(t.get(), kListFullRowSelect), 0u);
  EXPECT_EQ(t->selectionBehavior(), QAbstractItemView::SelectRows);
  // A new table draws its grid, so this shows that a style without the grid bit turns the lines
  // off. Each call replaces the whole set of styles, as the next one does when it drops row
  // selection.
  EXPECT_FALSE(t->showGrid());
  EXPECT_EQ(SetListExtendedStyle(t.get(), kListGridLines), kListFullRowSelect);
  EXPECT_EQ(t->selectionBehavior(), QAbstractItemView::SelectItems);
  EXPECT_TRUE(t->showGrid());
  EXPECT_EQ(SetListExtendedStyle(nullptr, kListGridLines), 0u);
}

TEST(WindowUtil, ColumnsTakeContentOrHeaderWidth) {
  auto t = Table(3);
  // sizeHintForColumn is public in QAbstractItemView but protected in QTableView, so the test has
  // to call it through the base pointer.
  QAbstractItemView* view = t.get();
  QHeaderView* header = t->horizontalHeader();
  // An unusual width makes it visible if column 3 is resized although the last column asked for is
  // 2.
  header->resizeSection(3, 77);
  AutoSizeListColumns(view, 2);
  EXPECT_EQ(header->sectionSize(0), header->sectionSizeHint(0));     // the header is wider
  EXPECT_GT(header->sectionSize(0), view->sizeHintForColumn(0));
  EXPECT_EQ(header->sectionSize(1), view->sizeHintForColumn(1));     // the content is wider
  EXPECT_GT(header->sectionSize(1), header->sectionSizeHint(1));
  EXPECT_GE(header->sectionSize(2), 25);
  EXPECT_EQ(header->sectionSize(3), 77);                              // past the last column
  AutoSizeListColumns(nullptr, 2);
}

// A child window that notes every record it is handed.
class Listener : public platform::WindowBase<QWidget> {
 public:
  using WindowBase::WindowBase;
  struct Heard {
    QWidget* sender;
    uint32_t kind;
    uint64_t wparam;
    int64_t lparam;
  };
  std::vector<Heard> heard;

 protected:
  bool OnWindowData(QWidget* sender, uint32_t kind, const QByteArray& data) override {
    Heard h{sender, kind, 0, 0};
    // A record that cannot be decoded fails the test here, before its zeroed parameters are
    // compared.
    EXPECT_TRUE(WindowMessageParams(data, h.wparam, h.lparam));
    heard.push_back(h);
    return true;
  }
};

TEST(WindowUtil, SendToChildrenReachesEachChildOnceWithItsParameters) {
  QWidget view;
  auto* a = new Listener(&view);
  auto* b = new Listener(&view);
  auto* gone = new Listener(&view);
  auto* grandchild = new Listener(a);
  // The disposed child must get no message. Its record list is still read further down, so the
  // object has to outlive this call.
  platform::DisposeWindow(gone);
  constexpr uint32_t kPaletteChanged = 0x0311;
  // The wparam uses its upper 32 bits and the lparam is negative, so cutting either to 32 bits or
  // losing the sign would change the value received.
  SendToChildren(&view, kPaletteChanged, 0xFFFFFFFF12345678ull, -2);
  for (Listener* l : {a, b}) {
    ASSERT_EQ(l->heard.size(), 1u);
    EXPECT_EQ(l->heard[0].sender, &view);
    EXPECT_EQ(l->heard[0].kind, kPaletteChanged);
    EXPECT_EQ(l->heard[0].wparam, 0xFFFFFFFF12345678ull);
    EXPECT_EQ(l->heard[0].lparam, -2);
  }
  EXPECT_TRUE(gone->heard.empty());
  EXPECT_TRUE(grandchild->heard.empty());

  uint64_t w = 0;
  int64_t l = 0;
  // Two 64-bit parameters take 16 bytes; data of 5 bytes and of 17 bytes must both be refused.
  EXPECT_FALSE(WindowMessageParams(QByteArray("short"), w, l));
  EXPECT_FALSE(WindowMessageParams(QByteArray(17, 'x'), w, l));
}

// Runs the colour dialogs of one scope as a person would: the dialog is shown, then handled.
class ShownDialogs {
 public:
  ShownDialogs() {
    if (const char* old = std::getenv("CORVANE_AUTO_ANSWER")) old_ = old;
    ::unsetenv("CORVANE_AUTO_ANSWER");
    platform::autoanswer::Reset();
  }
  ~ShownDialogs() {
    ::setenv("CORVANE_AUTO_ANSWER", old_.c_str(), 1);
    platform::autoanswer::Reset();
  }
  // Once the dialog is up: notes its preset colour, picks `pick` and presses OK or Cancel.
  void Answer(QColor pick, bool ok) {
    // Call this before PickColor, which blocks until the dialog closes. The zero timer then fires
    // inside the dialog's own event loop, and this object must still be alive at that point.
    QTimer::singleShot(0, [this, pick, ok] {
      auto* d = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      // Has to be read before setCurrentColor below overwrites the preset.
      preset = d->currentColor();
      definingShown = false;
      // Qt does not expose the spectrum widget's class publicly, so it is found by the end of its
      // class name. Visibility is asked relative to the dialog.
      for (QWidget* w : d->findChildren<QWidget*>())
        if (QLatin1StringView(w->metaObject()->className()).endsWith(QLatin1StringView("QColorPicker")))
          definingShown = w->isVisibleTo(d);
      d->setCurrentColor(pick);
      if (ok)
        d->accept();
      else
        d->reject();
    });
  }
  QColor preset;
  bool definingShown = false;  // the spectrum where a person defines a colour

 private:
  std::string old_ = "default";
};

TEST(WindowUtil, PickColorPresetsAndReturnsTheChoice) {
  const platform::ColorRef given = platform::MakeColorRef(0x12, 0x34, 0x56);
  {
    ShownDialogs dialogs;
    dialogs.Answer(QColor(200, 100, 50), true);
    EXPECT_EQ(PickColor(given, 0), platform::MakeColorRef(200, 100, 50));
    EXPECT_EQ(dialogs.preset, platform::ToQColor(given));
    EXPECT_FALSE(dialogs.definingShown);  // full 0: no part for defining colours
    // The picked colour differs from the given one, so returning it despite Cancel would be
    // noticed.
    dialogs.Answer(QColor(1, 2, 3), false);
    EXPECT_EQ(PickColor(given, 1), given);  // cancelled: the given colour
    EXPECT_TRUE(dialogs.definingShown);
  }
  {
    // Runs in a block of its own because both helpers change the same environment variable, and
    // the first must have restored it before this one saves it.
    testing_support::ScopedAnswers answers("cancel");
    EXPECT_EQ(PickColor(given, 1), given);
  }
}

}  // namespace
