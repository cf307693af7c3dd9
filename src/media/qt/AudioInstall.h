#pragma once
// The start-up step of sound: the wave output (Qt Multimedia, or the null output with
// CORVANE_AUDIO_OUTPUT=null), the queued road of device reports to the interface thread, the
// device check and the BEEP and CLICK sounds of foundation/Sounds.h, the MIDI sequencer, the
// media I/O procedures, and the action performer's wave, MIDI and Audio Playback makers.
// Installing a second time changes nothing.
namespace media {

void InstallAudio();

}  // namespace media
