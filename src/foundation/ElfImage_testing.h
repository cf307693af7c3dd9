#pragma once
// Small ELF images for the tests: a header, the sections' bytes, a name table and the section
// header table at the end. Offsets of the fields that tests damage are exposed.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ByteReader.h"

namespace elftest {

struct Section {
  std::string name;
  std::string bytes;
  uint32_t type = 1;  // program data
};

struct Image {
  std::string bytes;
  bool is64 = true;
  uint64_t tableOffset = 0;
  size_t entrySize = 64;
  // Field offsets inside the file header.
  size_t shoffField() const { return is64 ? 0x28 : 0x20; }
  size_t shentsizeField() const { return is64 ? 0x3A : 0x2E; }
  size_t shnumField() const { return is64 ? 0x3C : 0x30; }
  size_t shstrndxField() const { return is64 ? 0x3E : 0x32; }
  // Field offsets inside section header i.
  size_t nameField(size_t i) const { return tableOffset + i * entrySize; }
  size_t offsetField(size_t i) const { return tableOffset + i * entrySize + (is64 ? 24 : 16); }
  size_t sizeField(size_t i) const { return tableOffset + i * entrySize + (is64 ? 32 : 20); }

  void Patch(size_t at, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
};

// Sections are numbered from 1 in the order given; the name table comes last.
inline Image BuildImage(const std::vector<Section>& sections, bool is64 = true) {
  Image img;
  img.is64 = is64;
  img.entrySize = is64 ? 64 : 40;
  const size_t headerSize = is64 ? 64 : 52;
  corvane::ByteWriter w;
  w.zeros(headerSize);

  std::string names(1, '\0');
  std::vector<std::pair<uint64_t, uint32_t>> placed;  // offset, name index
  for (const Section& s : sections) {
    placed.push_back({w.size(), static_cast<uint32_t>(names.size())});
    w.bytes(s.bytes);
    names += s.name;
    names += '\0';
  }
  uint32_t namesName = static_cast<uint32_t>(names.size());
  names += ".shstrtab";
  names += '\0';
  uint64_t namesOffset = w.size();
  w.bytes(names);
  while (w.size() % 8) w.u8(0);
  img.tableOffset = w.size();

  auto header = [&](uint32_t name, uint32_t type, uint64_t offset, uint64_t size) {
    w.u32le(name);
    w.u32le(type);
    if (is64) {
      w.u64le(0);  // flags
      w.u64le(0);  // address
      w.u64le(offset);
      w.u64le(size);
      w.u32le(0);  // link
      w.u32le(0);  // info
      w.u64le(1);  // alignment
      w.u64le(0);  // entry size
    } else {
      w.u32le(0);
      w.u32le(0);
      w.u32le(static_cast<uint32_t>(offset));
      w.u32le(static_cast<uint32_t>(size));
      w.u32le(0);
      w.u32le(0);
      w.u32le(1);
      w.u32le(0);
    }
  };
  header(0, 0, 0, 0);
  for (size_t i = 0; i < sections.size(); ++i)
    header(placed[i].second, sections[i].type, placed[i].first, sections[i].bytes.size());
  header(namesName, 3, namesOffset, names.size());

  img.bytes = w.str();
  img.bytes.replace(0, 7, std::string("\x7f" "ELF", 4) + static_cast<char>(is64 ? 2 : 1) + "\x01\x01");
  img.Patch(img.shoffField(), img.tableOffset, is64 ? 8 : 4);
  img.Patch(img.shentsizeField(), img.entrySize, 2);
  img.Patch(img.shnumField(), sections.size() + 2, 2);
  img.Patch(img.shstrndxField(), sections.size() + 1, 2);
  return img;
}

}  // namespace elftest
