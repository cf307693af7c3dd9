#pragma once
// The wave player and the MIDI window as the action performer drives them. Installing them fills
// the performer's wave and MIDI makers; the Audio Playback dialog is the window layer's to add.
namespace media {

void InstallAudioActionPlayers();

}  // namespace media
