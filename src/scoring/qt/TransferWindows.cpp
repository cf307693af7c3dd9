/*
 * Keeps the mark as a dynamic property on the widget itself, so an unmarked window reads false.
 */
#include "scoring/qt/TransferWindows.h"

#include <QVariant>
#include <QWidget>

namespace {

constexpr const char* kTransferWindow = "corvaneTransferWindow";

}  // namespace

void MarkTransferWindow(QWidget& window) { window.setProperty(kTransferWindow, true); }

bool IsTransferWindow(const QWidget& window) { return window.property(kTransferWindow).toBool(); }
