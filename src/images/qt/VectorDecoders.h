#pragma once
// Puts the metafile and plot players behind the image object's vector decoder makers.
namespace images {
void InstallVectorDecoders();
}  // namespace images
