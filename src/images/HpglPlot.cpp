/*
 * Reads plotter-language text in one pass and appends the matching drawing commands, pens, fonts
 * and label texts to a VectorPicture. ReadHpgl hands the text to a Plotter, whose Run writes a
 * fixed set-up and then calls Step until the text or the command limit ends the plot. Step
 * recognises an instruction by its two upper-case letters and leaves the rest to Other; both move
 * the shared cursor pos_. Plotter y grows upwards, so coordinates are flipped against pageHeight_
 * as they are read, and commands hold y counted from the top.
 */
#include "images/HpglPlot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "platform/Ascii.h"
#include "platform/Codepage.h"

namespace corvane {
namespace {

constexpr char kEtx = 0x03;
constexpr char kEsc = 0x1B;

// Instructions read and skipped with their parameters. CA, CS, SA, SS and DT would otherwise
// print their parameters as a label; they only choose character sets and the label terminator.
constexpr const char* kSkipped[] = {"AR", "AS", "BF", "BL", "CI", "CM", "CP", "CT", "CV", "DL", "DR", "DS", "DV",
                                    "EA", "EC", "EP", "ER", "ES", "EW", "FP", "FR", "FS", "FT", "GC", "GM", "GP",
                                    "IC", "IM", "IN", "IP", "IV", "IW", "LT", "OB", "OG", "OH", "OP", "OT", "OW",
                                    "PC", "PG", "PT", "RA", "RO", "RR", "SC", "SL", "SM", "SR", "TL", "UC", "VS",
                                    "WG", "XT", "YT", "CA", "CS", "SA", "SS", "DT", "DI", "SI"};

// Red sits in the low byte: pen 2 gives 0x0000FF. A missing number reads as 0, so "SP;" selects
// white; pen 1 and unlisted numbers are black.
uint32_t PenColour(int n) {
  switch (n) {
    case 0: return 0xFFFFFF;
    case 2: return 0x0000FF;
    case 3: return 0xFF0000;
    case 5: return 0x00FF00;
    default: return 0x000000;
  }
}

// Half the 32-bit range keeps the difference of two clamped values within 32 bits: 1073741823 -
// (-1073741824) = 2147483647.
int32_t Clamp(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); }

class Plotter {
 public:
  Plotter(std::string_view text, VectorPicture& pic) : t_(text), pic_(pic) {
    // The text ends at its first zero byte.
    size_t z = t_.find('\0');
    if (z != std::string_view::npos) t_ = t_.substr(0, z);
  }

  void Run() {
    pic_.kind = VecKind::Plot;
    pic_.add(VecOp::FillTarget).a[0] = 0xFFFFFF;
    pic_.add(VecOp::SetTextAlign).a[0] = 0;
    pic_.add(VecOp::SetBkMode).a[0] = 1;
    LogFont font;
    font.lfHeight = 8;
    font.lfWeight = 700;
    font.lfCharSet = 0;
    font.lfOutPrecision = 4;
    font.lfQuality = 2;
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    std::strcpy(font.lfFaceName, "Arial");
    pic_.fonts.push_back(font);
    pic_.add(VecOp::SelectFont).a[0] = 0;
    pic_.add(VecOp::SetTextColor).a[0] = 0;
    SelectPen(0);
    while (pos_ < t_.size()) {
      // Checked between instructions only, so Pairs, which can add commands without end, needs its
      // own check. The note is set only if text is left when the limit is met.
      if (pic_.commands.size() >= kMaxVectorCommands) {
        pic_.stoppedAt = "too many drawing commands";
        return;
      }
      if (!Step()) return;
    }
  }

 private:
  // Reading past the end gives a zero byte, so looking ahead needs no length check.
  char At(size_t i) const { return i < t_.size() ? t_[i] : '\0'; }
  bool Is(const char* code) const { return At(pos_) == code[0] && At(pos_ + 1) == code[1]; }

  // Stops at the next letter, not at ';', so instructions written without separators are still
  // found.
  void SkipParameters() {
    pos_ = std::min(pos_ + 2, t_.size());
    while (pos_ < t_.size() && !ascii::IsLetter(t_[pos_])) ++pos_;
  }

  // A decimal integer: blanks, a sign and digits; whatever follows the digits is ignored.
  static int64_t Integer(std::string_view s, size_t* used = nullptr) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    // No digit is taken once v has reached 1000000000, so v stays below ten thousand million and
    // cannot overflow.
    int64_t v = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && v < 1000000000) v = v * 10 + (s[i++] - '0');
    if (used) *used = i;
    return neg ? -v : v;
  }

  // One number field of at most `width` characters cut at ',' or ';' (consumed). A field without
  // either ends where its number ends, so numbers separated by blanks or a long number do not run
  // into the next field. Returns the value; sep_ tells which separator ended it (0: none).
  int64_t Field(size_t width = 8) {
    std::string_view f = t_.substr(pos_, std::min(width, t_.size() - pos_));
    size_t cut = f.find_first_of(",;");
    if (cut != std::string_view::npos) {
      sep_ = f[cut];
      pos_ += cut + 1;
      return Integer(f.substr(0, cut));
    }
    // The number is read from the whole remaining text, not from the window: in "123456789,5;" the
    // first 8 characters hold no comma, yet all nine digits are taken.
    size_t used = 0;
    int64_t v = Integer(t_.substr(pos_), &used);
    pos_ += used;
    // A fraction is dropped, not rounded.
    if (At(pos_) == '.') {
      ++pos_;
      while (std::isdigit(static_cast<unsigned char>(At(pos_)))) ++pos_;
    }
    sep_ = At(pos_) == ',' || At(pos_) == ';' ? t_[pos_++] : 0;
    return v;
  }

  bool NumberAhead() const {
    char c = At(pos_);
    return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == ' ' || c == '.';
  }

  // Runs at least once and goes on only while a comma follows y. In "100 200 300;" y ends at a
  // blank, so one pair is read and " 300;" is left for Other to pass over.
  void Pairs(bool absolute) {
    do {
      int64_t x = Field();
      int64_t y = Field();
      if (absolute) {
        cx_ = Clamp(x);
        // On a page of height 7964, y = 100 becomes 7864.
        cy_ = Clamp(pageHeight_ - y);
      } else {
        cx_ = Clamp(int64_t{cx_} + x);
        cy_ = Clamp(int64_t{cy_} - y);
      }
      if (down_) Add(VecOp::LineTo, {cx_, cy_});
    } while (sep_ == ',' && pic_.commands.size() < kMaxVectorCommands);
  }

  void PenMove(bool down) {
    // MoveTo is written only when the pen goes from up to down; moves with the pen up change just
    // cx_ and cy_.
    if (down && !down_) Add(VecOp::MoveTo, {cx_, cy_});
    // Set before Pairs runs, since Pairs draws lines according to down_.
    down_ = down;
    pos_ += 2;
    if (At(pos_) == ';') {
      ++pos_;
    } else if (NumberAhead()) {
      // Only a number starts pairs: "PDPA1,2;" leaves PA to be read as an instruction.
      Pairs(absolute_);
    }
  }

  void Add(VecOp op, std::initializer_list<int32_t> args) {
    VecCommand& c = pic_.add(op);
    std::copy(args.begin(), args.end(), c.a.begin());
  }

  void SelectPen(uint32_t colour) {
    // Each selection appends a pen, even for a repeated colour, and the command carries its index.
    pic_.pens.push_back({0, 1, colour});
    Add(VecOp::SelectPen, {static_cast<int32_t>(pic_.pens.size() - 1)});
  }

  // Returns false only when Other finds the end of the plot. Each path returning true moves pos_
  // forward, which Run needs to finish.
  bool Step() {
    if (Is("PA") || Is("PR")) {
      bool absolute = Is("PA");
      pos_ += 2;
      if (At(pos_) == ';') {
        // PA; changes nothing; PR; still switches to relative moves.
        if (!absolute) absolute_ = false;
        ++pos_;
        return true;
      }
      absolute_ = absolute;
      Pairs(absolute);
    } else if (Is("PD") || Is("PU")) {
      PenMove(Is("PD"));
    } else if (Is("SP")) {
      pos_ += 2;
      uint32_t colour = PenColour(static_cast<int>(Integer(t_.substr(pos_))));
      SelectPen(colour);
      // Labels take the colour of the selected pen.
      Add(VecOp::SetTextColor, {static_cast<int32_t>(colour)});
      SkipParameters2();
    } else if (Is("PS")) {
      pos_ += 2;
      int64_t n = Integer(t_.substr(pos_));
      // A missing size reads as 0 and so counts as large. The current point is not converted; only
      // later absolute coordinates use the new height.
      bool large = n >= 0 && n <= 3;
      pageHeight_ = large ? 11042 : 7964;
      Add(VecOp::SetWindowExt, {large ? 16640 : 11040, large ? 11043 : 7965});
      SkipParameters2();
    } else if (Is("DF")) {
      absolute_ = true;
      SkipParameters();
    } else if (Is("AA")) {
      pos_ += 2;
      int64_t x = Field(), y = Field(), angle = Field();
      if (down_) {
        // Only a full turn is drawn. With the pen at 600,500 and the centre at 500,500 the radius
        // is 100 and the box spans x 400 to 600; start and end are both the current point.
        if (angle == 360 || angle == -360) {
          int64_t ccx = x, ccy = pageHeight_ - y;
          double dx = static_cast<double>(cx_ - ccx), dy = static_cast<double>(cy_ - ccy);
          int32_t r = Clamp(static_cast<int64_t>(std::sqrt(dx * dx + dy * dy)));
          Add(VecOp::Arc, {Clamp(ccx - r), Clamp(ccy + r), Clamp(ccx + r), Clamp(ccy - r), cx_, cy_, cx_, cy_});
        } else {
          Add(VecOp::Beep, {});
        }
      }
      // SkipParameters steps over two letters first, so the cursor goes back by two to resume
      // where the fields ended.
      pos_ -= 2;
      SkipParameters();
    } else if (Is("LB")) {
      pos_ += 2;
      // A label runs to the ETX byte, or to the end of the text without one; ';' and letters
      // inside it are plain text.
      size_t end = t_.find(kEtx, pos_);
      if (end == std::string_view::npos) end = t_.size();
      pic_.texts.push_back(platform::Cp1252ToUtf8(t_.substr(pos_, end - pos_)));
      Add(VecOp::Text, {cx_, cy_, static_cast<int32_t>(pic_.texts.size() - 1)});
      pos_ = std::min(end + 1, t_.size());
      // The next PD therefore writes a fresh MoveTo.
      down_ = false;
    } else if (std::any_of(std::begin(kSkipped), std::end(kSkipped), [this](const char* c) { return Is(c); })) {
      SkipParameters();
    } else {
      return Other();
    }
    return true;
  }

  // SP and PS read their number at the parameter position; their parameters are then skipped.
  void SkipParameters2() {
    pos_ -= 2;
    SkipParameters();
  }

  bool Other() {
    char c = At(pos_);
    switch (c) {
      case '\0':
      case 0x1A: return false;
      case '\n':
        ++pos_;
        if (At(pos_) == '\r') ++pos_;
        return true;
      case '\r':
        ++pos_;
        if (At(pos_) == '\n') ++pos_;
        return true;
      case ' ': ++pos_; return true;
      case kEsc: {
        if (At(pos_ + 1) != '.') {
          ++pos_;
          return true;
        }
        char third = At(pos_ + 2);
        // strchr also matches the terminating zero of its list, so a zero byte is ruled out first.
        if (third != '\0' && std::strchr("()BEJKLORYZ", third)) {
          pos_ += 3;
        } else if (third != '\0' && std::strchr("@HIMN", third)) {
          size_t colon = t_.find(':', pos_);
          pos_ = colon == std::string_view::npos ? t_.size() : colon + 1;
        } else {
          // Only the escape and the dot are passed over; the third character is read as ordinary
          // text.
          pos_ += 2;
        }
        return true;
      }
      // Anything unknown, lower-case instructions included, is dropped up to and including the
      // next ';'.
      default: {
        size_t semi = t_.find(';', pos_);
        pos_ = semi == std::string_view::npos ? t_.size() : semi + 1;
        return true;
      }
    }
  }

  // A view only: the caller's text must outlive the Plotter.
  std::string_view t_;
  VectorPicture& pic_;
  size_t pos_ = 0;
  char sep_ = 0;
  // The current point in picture coordinates, y already flipped.
  int32_t cx_ = 0, cy_ = 0;
  bool down_ = false;
  bool absolute_ = true;
  int32_t pageHeight_ = kPlotWindowHeight;
};

}  // namespace

VectorPicture ReadHpgl(std::string_view text) {
  VectorPicture pic;
  // Returns before the set-up, so the picture stays without commands; a text of a single zero byte
  // still gets the white paper.
  if (text.empty()) return pic;
  Plotter(text, pic).Run();
  return pic;
}

}  // namespace corvane
