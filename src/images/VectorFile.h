#pragma once
// Opening vector pictures by name: the course's sub-file first, then the disk file (the course
// stream in mode 3), for metafiles and plots alike, so pictures stored in a course show.
#include <cstdint>
#include <string>
#include <vector>

#include "images/VectorPicture.h"

class CPmtFile;

namespace corvane {

// Files larger than this are not read: no real metafile or plot comes near it.
inline constexpr uint64_t kMaxVectorFileBytes = uint64_t{64} << 20;

// The whole file; false when it cannot be opened, is larger than the limit or reads short.
bool ReadVectorFile(CPmtFile* course, const std::string& name, std::vector<uint8_t>& bytes);

// ".WMF" and ".EMF" (the extension upper-cased, nothing else) read as metafiles; 1 when a
// picture was read, else 0 and an empty picture.
int LoadMetafilePicture(CPmtFile* course, const std::string& name, VectorPicture& picture);
// A plot file of any name; 1 when it was read and holds text, else 0 and an empty picture.
int LoadPlotPicture(CPmtFile* course, const std::string& name, VectorPicture& picture);

}  // namespace corvane
