#pragma once
// The BMP reader: a .BMP file of the course (or a disk file) or one of the program's own
// bitmap resources, kept as the packed bitmap behind the file header.
#include <span>
#include <string>
#include <vector>

#include "foundation/PackedBitmap.h"
#include "images/RasterDecoder.h"

class CPmtFile;

namespace images {

class CDib : public CRasterDecoder {
 public:
  explicit CDib(CPmtFile* course) : m_pCourseFile(course) {}
  ~CDib() override { FreeDib(); }

  // 1 on success; 0 without a message when the file cannot be opened or is shorter than 14
  // bytes; with a message when it is no BMP, has an obsolete header or makes no bitmap.
  int Load(const std::string& path) override;
  // The program's bitmap resource of that name ("BKGTILE", ...).
  int LoadResource(const std::string& name);
  // Loads from a file image in memory; `name` is for the messages.
  int LoadFromImage(std::span<const uint8_t> image, const std::string& name);
  // Takes a copy of another picture's bitmap.
  bool Assign(const corvane::CPackedBitmap& bitmap) {
    FreeDib();
    return m_bitmap.Assign(std::vector<uint8_t>(bitmap.Bytes().begin(), bitmap.Bytes().end()));
  }
  void FreeDib() { m_bitmap.Free(); m_bResource = false; }

  const corvane::CPackedBitmap& GetDib() const override { return m_bitmap; }
  bool FromResource() const { return m_bResource; }

 private:
  CPmtFile* m_pCourseFile;
  corvane::CPackedBitmap m_bitmap;
  bool m_bResource = false;
};

}  // namespace images
