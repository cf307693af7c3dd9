#pragma once
// The document of a rich-text box as it is stored: lines of single-byte text with per-character
// format ids, and the ten formatting tables. The model keeps everything in stored units (twips,
// points, 0x00BBGGRR colours); realising fonts, pictures and screen units is the display's work.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace richtext {

inline constexpr size_t kMaxLineBytes = 300;
inline constexpr size_t kStoredLineBytes = 298;  // a stored line longer than this continues
inline constexpr size_t kMaxFonts = 450;
inline constexpr size_t kMaxTabStops = 20;
inline constexpr size_t kMaxTabSets = 300;
inline constexpr size_t kFileInfoSize = 602;
inline constexpr uint8_t kNativeVersion = 25;
inline constexpr char kSignature[] = "~`!@#$%^&*()-+|=-TeCfMt";
inline constexpr size_t kSignatureSize = sizeof kSignature - 1;

// Control bytes inside line text.
enum : uint8_t {
  kParaEnd = 0x15,
  kCellEnd = 0x13,
  kRowEnd = 0x12,
  kSectionBreak = 0x14,
  kLineBreak = 0x0F,
  kPageBreak = 0x0C,
};

// The character a picture stands on in line text; its format id names the picture's font.
inline constexpr char kPictureChar = 0x01;

// Picture kinds a picture font holds besides the stored records' own (0 a bitmap, 1, 3 and 9
// metafiles): pictures an RTF text stores as PNG or JPEG keep their compressed bytes as the image.
enum : int32_t { kPicturePng = 0x100, kPictureJpeg = 0x101 };

// Record separators of the binary section.
enum : uint8_t { kSeparator = 0xBF, kOldFontSeparator = 0xBE, kTablesEnd = 0xBA };

// Font style bits.
enum : uint32_t {
  kStyleUnderline = 0x1,
  kStyleBold = 0x2,
  kStyleItalic = 0x4,
  kStyleStrike = 0x8,
  kStyleSuperscript = 0x10,
  kStyleSubscript = 0x20,
  kStyleHidden = 0x40,
  kStylePicture = 0x80,
  kStyleDoubleUnderline = 0x100,
  kStyleProtected = 0x200,
  kStyleBoxed = 0x2000,
  kStyleHyperlink = 0x4000,
};

// Paragraph flags.
enum : uint32_t {
  kParaCentred = 0x1,
  kParaRight = 0x2,
  kParaDoubleSpace = 0x4,
  kParaBullet = 0x8,
  kParaBorderTop = 0x10,
  kParaBorderBottom = 0x20,
  kParaBorderLeft = 0x40,
  kParaBorderRight = 0x80,
  kParaBorderBox = 0xF0,
  kParaDoubleBorder = 0x100,
  kParaThinBorder = 0x200,
  kParaLeft = 0x400,
  kParaJustified = 0x800,
};

inline constexpr uint32_t kNoColour = 0xFFFFFF;

// Output formats of the writer, and the format a document was read as.
enum : int { kFormatNative = 0, kFormatText = 1, kFormatTextLineBreaks = 2, kFormatRtf = 3, kFormatAsRead = 4 };

// Line break records, kept on the line that ends a cell, a row or a section.
enum : uint32_t { kBreakSection = 0x2, kBreakCellEnd = 0x10, kBreakRowEnd = 0x20 };

struct AnimationRecord {  // 52 bytes
  int32_t firstFrame = 0;
  int32_t nextFrame = 0;
  int32_t loopsLeft = 0;
  int32_t loops = 0;
  int32_t delay = 0;
  int32_t ownId = 0;
  int32_t counter = 0;
  std::array<uint8_t, 24> held{};
  bool operator==(const AnimationRecord&) const = default;
};

// The bytes behind a picture font; the display realises them.
struct PictureData {
  std::string linkName;  // without its terminator; empty when the picture is embedded
  uint32_t heightPt = 0;
  uint32_t widthPt = 0;
  // The display size in twips when the document gave it finer than whole points (a goal size
  // read from RTF), 0 when only the points are known. Never stored: the stored record keeps
  // whole points.
  uint32_t heightTwips = 0;
  uint32_t widthTwips = 0;
  std::string image;   // metafile bits or packed bitmap bits
  std::string info;    // a bitmap's header and colour table
  std::string object;  // embedded object data
  uint32_t animated = 0;
  AnimationRecord animation;
  bool operator==(const PictureData&) const = default;
};

struct FontRecord {  // 120 bytes stored
  uint32_t style = 0;
  int32_t pointSize = 10;
  std::string typeface = "Arial";
  uint8_t nameByte31 = 0;  // the stored name field's last byte, kept as held
  int32_t pictureKind = 0;
  uint32_t textColour = 0;
  int32_t naturalWidth = 0;
  int32_t naturalHeight = 0;
  int32_t objectKind = 0;
  uint32_t objectSize = 0;
  uint32_t backColour = kNoColour;
  int32_t fieldKind = 0;
  int32_t pictureAlign = 0;
  int32_t auxId = 0;
  int32_t charStyle = 1;
  uint32_t held84 = 0;
  int32_t floatAlign = 0;
  int32_t frameId = 0;
  int32_t expansion = 0;
  PictureData picture;  // used when style has kStylePicture
  // The code page of the font's bytes. Not stored: the native format knows only Windows-1252,
  // while an RTF text may name others for its fonts (1250 to 1258).
  uint16_t codePage = 1252;
  bool inUse = false;
  bool operator==(const FontRecord&) const = default;
};

struct ParaRecord {  // 72 bytes
  int32_t leftIndent = 0;
  int32_t rightIndent = 0;
  int32_t firstIndent = 0;
  uint32_t flags = kParaLeft;
  int32_t tabId = 0;
  int32_t bulletId = 0;
  int32_t shading = 0;
  uint32_t flags2 = 0;
  int32_t spaceBefore = 0;
  int32_t spaceAfter = 0;
  int32_t lineSpacing = 0;
  uint32_t held44 = 0;
  int32_t styleId = 0;
  uint32_t backColour = kNoColour;
  bool operator==(const ParaRecord&) const = default;
};

struct TabRecord {  // 184 bytes
  uint32_t count = 0;
  std::array<int32_t, kMaxTabStops> position{};
  std::array<int32_t, kMaxTabStops> kind{};  // 0 left, 1 right, 2 centred, 3 decimal
  std::array<uint8_t, kMaxTabStops> leader{};  // 0 none, 1 dots, 2 hyphens, 4 underline
  bool operator==(const TabRecord&) const = default;
};

struct SectionRecord {  // 68 bytes; margins and distances in inches
  uint32_t inUse = 1;
  float leftMargin = 1.0f;
  float rightMargin = 1.0f;
  float topMargin = 1.0f;
  float bottomMargin = 1.0f;
  int32_t columns = 1;
  float columnSpace = 0.5f;
  int32_t firstLine = 0;
  int32_t lastLine = 0;
  int32_t orientation = 1;
  uint32_t flags = 0;
  std::array<uint8_t, 8> held44{};
  int16_t firstPage = 1;
  float headerDistance = 0.5f;
  float footerDistance = 0.5f;
  int16_t firstBin = 0;
  int16_t otherBin = 0;
  uint16_t held66 = 0;
  bool operator==(const SectionRecord&) const = default;
};

struct RowRecord {  // 104 bytes of i32
  int32_t inUse = 0, held4 = 0, firstCell = 0, lastCell = 0, held16 = 0, held20 = 0;
  int32_t prevRow = -1, nextRow = -1, left = 0, flags = 0, gap = 0, borderFlags = 0;
  int32_t borderTop = 0, borderBottom = 0, borderLeft = 0, borderRight = 0, held64 = 0, held68 = 0;
  int32_t pageOffset = 0, height = 0;
  std::array<int32_t, 6> held80{};
  bool operator==(const RowRecord&) const = default;
};

struct CellRecord {  // 92 bytes of i32
  int32_t inUse = 0, rowId = 0, nextCell = -1, prevCell = -1, left = 0, width = 0, borderFlags = 0;
  int32_t borderTop = 0, borderBottom = 0, borderLeft = 0, borderRight = 0;
  std::array<int32_t, 4> held44{};
  int32_t shading = 0, flags = 0, rowSpan = 1, colSpan = 1;
  uint32_t backColour = kNoColour;
  std::array<int32_t, 3> held80{};
  bool operator==(const CellRecord&) const = default;
};
enum : int32_t { kCellMergedContinue = 0x10 };

// Frame flags.
enum : int32_t {
  kFrameTextBox = 0x80,
  kFrameLine = 0x100,
  kFrameRectangle = 0x200,
  kFrameOutline = 0x400,
  kFrameDottedOutline = 0x800,
  kFrameDrawing = 0x4000,
};

struct FrameRecord {  // 86 bytes
  int32_t inUse = 0, x = 0, held8 = 0, y = 0, width = 0, margin = 0, drawHeight = 0, height = 0;
  int32_t distance = 0, held36 = 0, flags = 0, held44 = 0, lineDirection = 0;
  uint32_t fillColour = kNoColour;
  int32_t fillPattern = 1, lineWidth = 0, held64 = 0;
  uint32_t lineColour = 0;
  int32_t held72 = 0, stackHeight = 0;
  std::array<uint8_t, 6> held80{};
  bool operator==(const FrameRecord&) const = default;
};

struct StyleRecord {  // 192 bytes
  uint32_t inUse = 1;
  std::string name;
  int32_t kind = 2;  // 1 character style, 2 paragraph style
  std::string typeface = "Arial";
  int32_t pointSize = 10;
  uint32_t charStyle = 0;
  uint32_t textColour = 0;
  uint32_t backColour = kNoColour;
  int32_t leftIndent = 0, rightIndent = 0, firstIndent = 0;
  uint32_t paraFlags = 0;
  int32_t shading = 0, spaceBefore = 0, spaceAfter = 0, lineSpacing = 0, tabId = 0;
  uint32_t additive = 0;
  std::array<uint8_t, 8> held160{};
  int32_t linkedStyle = 0;
  uint32_t paraFlags2 = 0;
  int32_t bulletId = 0;
  uint32_t paraBack = kNoColour;
  int32_t expansion = 0;
  uint32_t held188 = 0;
  bool operator==(const StyleRecord&) const = default;
};

// Bullet record flags.
enum : uint32_t { kBulletContinues = 0x1 };  // the numbering goes on from the list before

struct BulletRecord {  // 55 bytes
  uint32_t isBullet = 1;
  uint32_t flags = 0;
  int32_t start = 1;
  int32_t level = 0;
  int32_t numberStyle = 0;  // 1 upper-case letters, 2 lower-case letters, else decimal
  int32_t font = 1;         // 1 Symbol, 2 Wingdings
  uint8_t character = 0xB7;
  uint8_t before = 0;
  uint8_t after = 0;
  std::array<uint8_t, 28> held{};
  bool operator==(const BulletRecord&) const = default;
};

struct TagRecord {  // 28 bytes, then the name and the text
  int32_t inUse = 0, nameRef = 0, kind = 0, text2Ref = 0, textRef = 0, owner = 0, nextTag = 0;
  std::string name;
  std::string text;
  bool operator==(const TagRecord&) const = default;
};

struct TerLine {
  std::string text;
  // Either one id for the whole line (compacted) or one per character.
  bool compacted = true;
  uint16_t format = 0;
  std::vector<uint16_t> formats;
  std::vector<uint16_t> tags;  // empty: no tags
  std::string lead;            // empty: no lead bytes
  uint32_t para = 0;
  uint32_t cell = 0;
  uint32_t frame = 0;
  uint32_t flags = 0;
  uint32_t breakKind = 0;  // kBreakSection, kBreakCellEnd, kBreakRowEnd or 0
  int32_t breakSection = 0;

  uint16_t FormatAt(size_t i) const { return compacted ? format : (i < formats.size() ? formats[i] : 0); }
  bool operator==(const TerLine&) const = default;
};

// Sets used[id] for the font of every character carrying the ids, after turning each id above
// last into 0 (the default font); used holds at least last + 1 bytes.
void MarkShownFonts(std::vector<uint16_t>& ids, uint16_t last, uint8_t* used);

// Where messages go: a caption (the routine that reports) and the text.
using DocReport = std::function<void(const std::string& caption, const std::string& text)>;
// Shows each message in a message box titled with its caption.
DocReport MessageBoxReport();

// The editing state of one document: what the stored form holds and how it was read.
struct TerDocument {
  std::vector<TerLine> lines;
  std::vector<FontRecord> fonts;
  std::vector<ParaRecord> paras;
  std::vector<TabRecord> tabs;
  std::vector<SectionRecord> sections;
  std::vector<RowRecord> rows;
  std::vector<CellRecord> cells;
  std::vector<FrameRecord> frames;
  std::vector<StyleRecord> styles;
  std::vector<BulletRecord> bullets;
  std::vector<TagRecord> tags;

  bool crlf = true;  // memory saves end lines with CR LF while this is on
  bool wordWrap = true;
  int outputFormat = kFormatNative;
  int formatAsRead = kFormatNative;
  bool modified = false;
  std::array<uint8_t, kFileInfoSize> fileInfo{};
  // Page setup: inches, the operating system's paper number, 1 portrait / 2 landscape.
  double paperWidth = 8.5;
  double paperHeight = 11.0;
  int32_t paperSize = 1;
  int32_t orientation = 1;
  // The stored form the document was read from and kept, or last saved to.
  std::shared_ptr<const std::string> block;
  std::string title;
  DocReport report = MessageBoxReport();

  TerDocument();
  // Back to a new document: one empty line, one entry in every table, two styles.
  void Reset();
  void Report(const std::string& caption, const std::string& text) const;
  // The number of the version the document was last read as (byte 2 of the trailer).
  int ReadVersion() const { return fileInfo[2]; }
};

// The font a new document and every unused table slot hold.
FontRecord DefaultFont();

// Recomputes each section's first and last line from the lines carrying section breaks.
void RecomputeSections(TerDocument& doc);

}  // namespace richtext
