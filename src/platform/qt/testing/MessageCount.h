#pragma once
// For the tests of the window layer: counts the Qt messages (warnings of Qt's own libraries
// included) that hold a text, while the counter lives; each still goes on to the handler before it.
#include <QString>
#include <QtGlobal>

namespace testing_support {

class MessageCount {
 public:
  explicit MessageCount(const char* text) {
    s_text = text;
    s_count = 0;
    m_previous = qInstallMessageHandler(&MessageCount::Handle);
    s_previous = m_previous;
  }
  ~MessageCount() { qInstallMessageHandler(m_previous); }
  MessageCount(const MessageCount&) = delete;
  MessageCount& operator=(const MessageCount&) = delete;
  int Count() const { return s_count; }

 private:
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains(QLatin1String(s_text))) ++s_count;
    if (s_previous) s_previous(type, context, text);
  }
  QtMessageHandler m_previous = nullptr;
  static inline QtMessageHandler s_previous = nullptr;
  static inline const char* s_text = "";
  static inline int s_count = 0;
};

}  // namespace testing_support
