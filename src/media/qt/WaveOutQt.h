#pragma once
// The wave output of the window layer. Each open device has its own thread, so the buffers
// queued on it play on while the interface thread is busy, and each buffer is reported there as
// soon as the sink has taken it, for its owner to refill: either a pull-mode QAudioSink on the
// first audio output of Qt Multimedia, or the null output (CORVANE_AUDIO_OUTPUT=null) that takes
// the samples at their real rate and plays them nowhere, so that sounds end as they would
// without a sound card.
#include <cstdint>
#include <memory>

#include "media/WaveOut.h"

namespace media {

class CQtWaveOut : public CWaveOut {
 public:
  // null: the in-process output of one device that plays everything.
  explicit CQtWaveOut(bool null);
  int DeviceCount() override;
  std::string DeviceName(int device) override;
  uint32_t FormatBits(int device) override;
  int Open(const PcmFormat& format, BufferDone done, std::unique_ptr<CWaveOutDevice>& device) override;
  // The sink pulls the source's samples on the device's thread as it needs them.
  int OpenSource(const PcmFormat& format, SampleSource source, SourceEnded ended,
                 std::unique_ptr<CWaveOutDevice>& device) override;

  // Whether CORVANE_AUDIO_OUTPUT asks for the null output.
  static bool NullRequested();

  // The times a device of this process ran dry in the middle of a sound (the sink asked for more
  // than was queued, then sound came again) and the silence it was given then, in bytes of its
  // format; a sound's own end is no such run. What a learner hears as a drop-out on a busy machine.
  struct DryRuns {
    uint64_t runs = 0;
    uint64_t bytes = 0;
  };
  static DryRuns DryRunsSoFar();

 private:
  bool m_null;
};


}  // namespace media
