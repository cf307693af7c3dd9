#pragma once
// A font as page objects store it: the fields of a logical font and a one-line text form
// "height;width;escapement;orientation;weight;italic;underline;strike-out;charset;
// out-precision;clip-precision;quality;pitch-and-family;face" kept in data chunks and profile
// values. A face of "Default" names no face of its own; each user decides what that means.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/HtmlLine.h"

// The logical font record, field for field.
struct LogFont {
  int32_t lfHeight = 0;  // negative: character height in pixels; positive: cell height
  int32_t lfWidth = 0;
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  int32_t lfWeight = 400;
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = 1;
  uint8_t lfOutPrecision = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = 0;
  char lfFaceName[32] = "Default";
};

class CFontDescription : public LogFont {
 public:
  static constexpr int kFaceSize = 32;

  CFontDescription() = default;

  // Reads the text form. The fields are read in order; a field that is missing or malformed
  // ends the reading and it and the later fields keep their values. The face is the rest of the
  // text, blanks included ("Times New Roman"), cut to 31 characters. Returns the number of
  // fields read (0 to 14).
  int Parse(const std::string& text);
  std::string Format() const;

  // 0 when the profile value is empty (the record is unchanged), else 1.
  int LoadFromProfile(const std::string& section, const std::string& key);
  int SaveToProfile(const std::string& section, const std::string& key) const;

  // "Arial Bold Italic ": the face, a blank, then "Bold " from weight 700, "Italic " when italic.
  std::string GetCaption() const;
  // <FONT face='...' style='font-size:16pt'> with the height's absolute value.
  std::string HtmlFontTag() const;
  // Writes that tag as one line through the HTML line writer; returns its result.
  template <class File>
  int WriteHtmlFontTag(File* output) const {
    CHtmlLine line;
    line.Set(HtmlFontTag());
    return line.WriteLine(output);
  }
  // The stored binary form: the logical font record field by field, little-endian, 60 bytes.
  static constexpr size_t kStoredSize = 60;
  std::string ToBytes() const;
  // Takes the fields from a stored form; false (record unchanged) when fewer than 60 bytes are
  // given. The face ends at its first zero and always keeps a terminating one.
  bool FromBytes(const uint8_t* bytes, size_t size);
  bool IsDefaultFace() const;
  void SetFaceName(const std::string& name);

  // The font chooser on this record (screen fonts with effects) over the owner window (a QWidget
  // on the Qt side, or null); 1 when the user chose a font (written into the record), 0 when
  // cancelled or no chooser is installed.
  int ChooseFont(void* parent);
  using Chooser = std::function<int(CFontDescription& font, void* parent)>;
  static void SetChooser(Chooser chooser);

  bool operator==(const CFontDescription& other) const;
};
