#include "media/qt/StreamGate.h"

#include <glib-object.h>

namespace media {

void StreamReportGate::Close() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_depth++ == 0) m_closer = std::this_thread::get_id();
}

void StreamReportGate::Open() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_depth == 0 || --m_depth > 0) return;
    m_closer = std::thread::id();
  }
  m_opened.notify_all();
}

bool StreamReportGate::Pass(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (m_depth == 0 || m_closer == std::this_thread::get_id()) return true;
  return m_opened.wait_for(lock, limit, [this] { return m_depth == 0; });
}

namespace {

// Setting a file takes milliseconds; a report held this long goes on all the same.
constexpr std::chrono::milliseconds kLongestHold{2000};

gboolean OnStreamReport(GSignalInvocationHint*, guint, const GValue*, gpointer) {
  MediaStreamReportGate().Pass(kLongestHold);
  return TRUE;  // stays installed
}

}  // namespace

StreamReportGate& MediaStreamReportGate() {
  static StreamReportGate gate;
  return gate;
}

bool InstallMediaStreamReportGate() {
  static const bool installed = [] {
    // The library's element type is registered when the library starts; its "pad-added" signal is
    // the report of a new stream, of every element in every pipeline.
    const GType element = g_type_from_name("GstElement");
    const guint signal = element ? g_signal_lookup("pad-added", element) : 0;
    if (!signal) return false;
    g_signal_add_emission_hook(signal, 0, OnStreamReport, nullptr, nullptr);
    return true;
  }();
  return installed;
}

}  // namespace media
