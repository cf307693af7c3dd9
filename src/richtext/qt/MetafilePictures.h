#pragma once
// Metafile pictures inside rich text (Windows metafiles of kinds 1 and 3, enhanced metafiles of
// kind 9) drawn by the image subsystem's vector player.
namespace richtext {
void InstallMetafilePictures();
}  // namespace richtext
