// The comment and frame tools: they follow the marker syntax of a JPEG file without decoding it.
#include <cctype>
#include <cstdio>
#include <vector>

#include "foundation/AppMessageBox.h"
#include "foundation/ByteReader.h"
#include "images/Jpeg.h"
#include "images/RasterSupport.h"
#include "storage/File.h"

namespace corvane {

namespace {
// The tools add 1 to 4 to this base: 1 when a file will not open, 2 for a scan stopped by an
// error, 3 for a missing SOI, 4 for the stray-bytes warning.
constexpr uint32_t kMsgJpegTools = 5112100;
constexpr uint32_t kErrorBox = platform::kMbOk | platform::kMbIconStop;

// C4, C8 and CC lie inside the range but start no frame (C4 holds Huffman tables, CC arithmetic
// conditioning), so their bodies must not be read as a frame header.
bool IsFrameMarker(uint8_t code) { return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC; }

const char* ProcessName(uint8_t code) {
  switch (code) {
    case 0xC0: return "Baseline";
    case 0xC1: return "Extended sequential";
    case 0xC2: return "Progressive";
    case 0xC3: return "Lossless";
    case 0xC5: return "Differential sequential";
    case 0xC6: return "Differential progressive";
    case 0xC7: return "Differential lossless";
    case 0xC9: return "Extended sequential, arithmetic coding";
    case 0xCA: return "Progressive, arithmetic coding";
    case 0xCB: return "Lossless, arithmetic coding";
    case 0xCD: return "Differential sequential, arithmetic coding";
    case 0xCE: return "Differential progressive, arithmetic coding";
    case 0xCF: return "Differential lossless, arithmetic coding";
    default: return "Unknown";
  }
}

uint16_t U16be(ByteReader& r) {
  // The high byte is read in a statement of its own because C++ does not fix which operand of | is
  // evaluated first; with both reads in one expression the bytes could swap.
  const uint16_t hi = r.u8();
  return static_cast<uint16_t>(hi << 8 | r.u8());
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
  CFile file;
  if (!file.Open(path, CFile::modeRead)) return false;
  const bool read = ReadWholeStream(file, bytes);
  file.Close();
  return read;
}

// Comment bytes as text: line ends of any kind become new lines, a backslash is doubled and
// bytes that do not print are written as octal escapes.
void AppendCommentText(std::string_view data, std::string& out) {
  // Lets "\r\n" count as one line end: the return has already written the new line, so the "\n"
  // right behind it adds nothing.
  bool afterReturn = false;
  for (const char ch : data) {
    // isprint needs the value of an unsigned char; a plain char of 0x80 or more may be negative,
    // which is undefined behaviour there.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\r') {
      out += '\n';
    } else if (c == '\n') {
      if (!afterReturn) out += '\n';
    } else if (c == '\\') {
      out += "\\\\";
    } else if (std::isprint(c)) {
      out += static_cast<char>(c);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      out += escape;
    }
    afterReturn = c == '\r';
  }
  out += '\n';
}

struct ScanResult {
  std::string comment;
  std::string info;
};

// Reads markers up to the start of scan or the end of the image; any error shows its message and
// leaves both texts empty.
ScanResult Scan(const std::string& path) {
  ScanResult result;
  std::vector<uint8_t> bytes;
  if (!ReadFile(path, bytes)) {
    AppMessageBoxF(kMsgJpegTools + 1, kErrorBox, "JPGReadComment: can't open %s\n", path.c_str());
    return result;
  }
  ByteReader r(bytes.data(), bytes.size());
  // Returns a fresh, empty result, so a frame or comment gathered before the error is dropped.
  const auto fail = [&](const char* text) {
    AppMessageBox(kMsgJpegTools + 2, text, kErrorBox);
    return ScanResult{};
  };
  if (r.u8() != 0xFF || r.u8() != 0xD8 || !r) {
    AppMessageBox(kMsgJpegTools + 3, "Not a JPEG file", kErrorBox);
    return fail("Expected SOI marker first");
  }
  for (;;) {
    // For the bytes 00 00 FF FF FE, discarded becomes 2, the run of FF is passed over as legal
    // fill and code is FE.
    size_t discarded = 0;
    while (r.has(1) && *r.current() != 0xFF) {
      r.u8();
      ++discarded;
    }
    while (r.has(1) && *r.current() == 0xFF) r.u8();
    if (!r.has(1)) return fail("Premature EOF in JPEG file");
    const uint8_t code = r.u8();
    if (discarded)
      AppMessageBox(kMsgJpegTools + 4, "Warning: garbage data found in JPEG file\n",
                    platform::kMbOk | platform::kMbIconExclamation);
    if (code == 0xDA || code == 0xD9) return result;
    const uint16_t length = U16be(r);
    if (!r) return fail("Premature EOF in JPEG file");
    // The length counts its own two bytes; a smaller value would make length - 2u wrap to a huge
    // count.
    if (length < 2) return fail("Erroneous JPEG marker length");
    if (!r.has(length - 2u)) return fail("Premature EOF in JPEG file");
    if (IsFrameMarker(code)) {
      const unsigned precision = r.u8();
      const unsigned height = U16be(r);
      const unsigned width = U16be(r);
      const unsigned components = r.u8();
      // A frame header's length is 8 plus 3 per component, so three components need 17. The test
      // also refuses a body too short for the fields just read.
      if (length != 8 + 3 * components) return fail("Bogus SOF marker length");
      r.skip(3 * components);
      result.info += FormatMessageText(
          "JPEG image is %u wide\n%u high\n%d color components\nand %d bits per sample\nJPEG process: %s\n", width,
          height, static_cast<int>(components), static_cast<int>(precision), ProcessName(code));
    } else if (code == 0xFE || code == 0xEC) {
      if (code == 0xEC) result.info += "APP12 contains:\n";
      AppendCommentText(r.bytes(length - 2u), result.comment);
    } else {
      r.skip(length - 2u);
    }
  }
}

}  // namespace

// Each call scans the file afresh, so asking for both texts of an unreadable file shows its
// messages twice.
std::string JPGReadComment(const std::string& path) { return Scan(path).comment; }

std::string JPGReadInfo(const std::string& path) { return Scan(path).info; }

int JPGInsertComment(const std::string& input, const std::string& output, const std::string& comment) {
  std::vector<uint8_t> bytes;
  if (!ReadFile(input, bytes)) {
    std::fprintf(stderr, "Corvane: can't open %s\n", input.c_str());
    return 0;
  }
  ByteReader r(bytes.data(), bytes.size());
  if (r.u8() != 0xFF || r.u8() != 0xD8 || !r) return 0;
  std::string out("\xFF\xD8", 2);
  // Segments before the frame are copied as they are; the comment goes right before the frame.
  size_t frameAt = bytes.size();
  for (;;) {
    while (r.has(1) && *r.current() != 0xFF) r.u8();
    // Taken at the first FF, so fill bytes are copied along with their marker, while stray bytes
    // before it are left out of the copy.
    const size_t markerAt = r.offset();
    while (r.has(1) && *r.current() == 0xFF) r.u8();
    if (!r.has(1)) break;
    const uint8_t code = r.u8();
    if (IsFrameMarker(code) || code == 0xD9) {
      frameAt = markerAt;
      break;
    }
    const uint16_t length = U16be(r);
    if (!r || length < 2 || !r.has(length - 2u)) return 0;
    r.skip(length - 2u);
    out.append(reinterpret_cast<const char*>(bytes.data() + markerAt), r.offset() - markerAt);
  }
  if (!comment.empty()) {
    // The 16-bit length field counts its own two bytes, which leaves 65535 - 2 = 65533 for the
    // text; a longer comment is cut there.
    const size_t n = std::min<size_t>(comment.size(), 65533);
    out += "\xFF\xFE";
    out += static_cast<char>((n + 2) >> 8);
    out += static_cast<char>((n + 2) & 0xFF);
    out.append(comment, 0, n);
  }
  out.append(reinterpret_cast<const char*>(bytes.data() + frameAt), bytes.size() - frameAt);
  // The input has been read whole and closed by now, and a malformed one has already returned 0,
  // so such a failure leaves an existing output file untouched.
  CFile file;
  if (!file.Open(output, CFile::modeCreate | CFile::modeWrite)) {
    std::fprintf(stderr, "Corvane: can't open %s\n", output.c_str());
    return 0;
  }
  const bool written = file.Write(out.data(), out.size()) == out.size();
  file.Close();
  return written ? 1 : 0;
}

}  // namespace corvane
