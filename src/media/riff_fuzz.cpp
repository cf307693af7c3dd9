// Reads arbitrary bytes as a RIFF WAVE file, through the file stream the player reads with.
#include "media/RiffWave.h"
#include "storage/AppFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ResourceId kType = ResourceId::Name("WAVE");
  static const ResourceId kName = ResourceId::Name("FUZZ");
  CResourceLoader::Register(kType, kName, data, size);
  CAppFile file;
  if (file.OpenResource(kName, kType, CFile::modeRead)) {
    media::WaveFileInfo info;
    if (media::ReadWaveFile(file, info).result == 0) {
      // The reported data must lie inside the input.
      if (uint64_t{info.dataOffset} + info.dataSize > size) __builtin_trap();
      if (info.format.record.size() < media::kBasicFormatSize || info.format.blockAlign == 0) __builtin_trap();
    }
  }
  file.Close();
  CResourceLoader::Unregister(kType, kName);
  return 0;
}
