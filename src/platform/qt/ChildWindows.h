#pragma once
// Child windows as the rest of the system addresses them: by a number within their parent, and
// by their place in the stacking order among their siblings.
//
// Showing, hiding, moving and enabling are QWidget's own (setVisible, setGeometry, setEnabled).
// One difference matters when porting: Qt reports a window under a disabled parent as disabled,
// where the system asks about the window's own flag; IsWindowEnabled answers that question.
// Qt puts a new child on top of its siblings; place it explicitly where the order matters.
#include <vector>

class QWidget;

namespace platform {

void SetWindowId(QWidget* window, int id);
// 0 for a window that was given no id.
int WindowId(const QWidget* window);
// The direct child with the id, the topmost when several share it; null when none. Windows
// being disposed (WindowLifetime.h) are not found.
QWidget* FindChildWindow(const QWidget* parent, int id);

// The window's own enabled flag, whatever its parents say.
bool IsWindowEnabled(const QWidget* window);

// Where a window goes among its siblings. Top-most and not-top-most mean nothing of their own
// among child windows; both put the window on top, which is the order the system ends up with.
enum class StackPlace { Top, Bottom, TopMost, NotTopMost };
void Restack(QWidget* window, StackPlace place);
// Directly beneath a sibling: the window comes "after" it, counting from the top.
void RestackBeneath(QWidget* window, QWidget* sibling);

// The child windows of parent, topmost first; top-level windows that have parent as owner and
// windows being disposed are left out.
std::vector<QWidget*> ChildWindows(const QWidget* parent);
// Every descendant window of root, each before its own children, siblings topmost first.
std::vector<QWidget*> DescendantWindows(const QWidget* root);

// Lets the code without windows ask whether a top-level window of a given title exists
// (TopLevelWindows.h): the application's top-level windows, shown or not, being disposed or not.
void InstallTopLevelTitleFinder();

}  // namespace platform
