/*
 * Reads a metafile or plot file whole into memory and passes the bytes to the parser for its
 * format. Both loaders clear the caller's picture first, so a failed read leaves it empty, and
 * both get their bytes from ReadVectorFile. A picture that stopped early is traced and still
 * counts as loaded if it holds anything.
 */
#include "images/VectorFile.h"

#include <algorithm>
#include <string_view>

#include "foundation/FilePaths.h"
#include "foundation/TraceChannel.h"
#include "images/HpglPlot.h"
#include "images/Metafile.h"
#include "platform/Ascii.h"
#include "storage/AppFile.h"

namespace corvane {

namespace {
constexpr unsigned kShareDenyWrite = 0x20;
}

bool ReadVectorFile(CPmtFile* course, const std::string& name, std::vector<uint8_t>& bytes) {
  bytes.clear();
  CAppFile file;
  file.SetMode(CAppFile::kSubfileOrDisk);
  if (!file.OpenInCourse(course, name, CFile::modeRead | kShareDenyWrite)) return false;
  uint64_t length = file.GetLength();
  // Tested before the resize, so an oversized file causes no allocation.
  if (length > kMaxVectorFileBytes) return false;
  bytes.resize(static_cast<size_t>(length));
  // An empty file skips the read and still succeeds, with no bytes.
  size_t got = length ? file.Read(bytes.data(), bytes.size()) : 0;
  file.Close();
  if (got != bytes.size()) {
    bytes.clear();
    return false;
  }
  return true;
}

int LoadMetafilePicture(CPmtFile* course, const std::string& name, VectorPicture& picture) {
  picture = {};
  // Upper-cased so that .wmf and .WMF are treated alike.
  const std::string ext = ascii::Upper(GetPathExtension(name));
  if (ext != ".WMF" && ext != ".EMF") return 0;
  std::vector<uint8_t> bytes;
  if (!ReadVectorFile(course, name, bytes)) return 0;
  picture = ext == ".WMF" ? ReadWmf(bytes) : ReadEmf(bytes);
  // A damaged picture shows what came before the damage; the trace says where it starts.
  if (!picture.stoppedAt.empty()) Trace("LoadMetafilePicture: %s: %s", name.c_str(), picture.stoppedAt.c_str());
  return picture.empty() ? 0 : 1;
}

int LoadPlotPicture(CPmtFile* course, const std::string& name, VectorPicture& picture) {
  picture = {};
  std::vector<uint8_t> bytes;
  if (!ReadVectorFile(course, name, bytes)) return 0;
  picture = ReadHpgl(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!picture.stoppedAt.empty()) Trace("LoadPlotPicture: %s: %s", name.c_str(), picture.stoppedAt.c_str());
  return picture.empty() ? 0 : 1;
}

}  // namespace corvane
