#pragma once
// Course and system texts are single-byte Windows-1252 and stay bytes inside the program. These
// are the one conversion to and from Unicode: UTF-8 for files and terminals here, QString at the
// Qt boundary (platform/qt/Convert.h), both over the same table.
//
// The five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the
// control characters of the same number, as Windows itself decodes them, so every byte string
// survives a round trip.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The character a byte stands for.
char32_t Cp1252ToUnicode(uint8_t byte);
// The byte of a character, -1 when Windows-1252 has none for it.
int UnicodeToCp1252(char32_t ch);

// The byte that stands for a character that has none of its own.
inline constexpr char kCp1252Unmappable = '?';

// Windows' other single-byte code pages, 1250 (Central European) to 1258 (Vietnamese), for texts
// that name theirs (RTF documents). Their tables come from the C library's converters; 1252 is
// the table above. Bytes a code page leaves undefined map to the control character of the same
// number, as for 1252.
bool IsKnownCodePage(int codePage);
// The character a byte stands for in a known code page (1252 for any other number).
char32_t CodePageToUnicode(int codePage, uint8_t byte);
// The byte of a character in a known code page, -1 when it has none.
int UnicodeToCodePage(int codePage, char32_t ch);

std::string Cp1252ToUtf8(std::string_view bytes);
// Whether the bytes are well-formed UTF-8 (no stray or cut sequence, no overlong form, no
// surrogate); plain ASCII is.
bool IsUtf8(std::string_view bytes);
// What an editor that saves UTF-8 may put in front of a text.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
// Characters without a byte, and each byte of a malformed UTF-8 sequence, become '?'.
std::string Utf8ToCp1252(std::string_view utf8);

// ---- course texts that name files -------------------------------------------------------------
// A course names its files in Windows-1252; the file system here names them in UTF-8 (a course's
// "\xDCbung.avi" is the desktop's "\xC3\x9Cbung.avi"). Every course text that becomes a file name,
// and every file name shown among course texts, crosses here.

// The names a course text may have on disk, in the order to try them: its UTF-8 form, then, when
// that differs, its own bytes (a file copied from the author's machine keeps those).
std::vector<std::string> FileNameCandidates(std::string_view text);
// The first candidate the file system holds (a file, a folder or a link); the UTF-8 form when it
// holds none, so that whatever is made from the text gets the name the desktop shows for it.
std::string CourseTextToFileName(std::string_view text);
// A file name as a course text, for showing it: each UTF-8 sequence as its character ('?' for one
// Windows-1252 lacks), each byte outside a sequence as the Windows-1252 character it is (a name
// from the author's machine).
std::string FileNameToCourseText(std::string_view name);
// A file name as UTF-8 text for a window title or a menu: each UTF-8 sequence kept as it is, each
// byte outside a sequence as the Windows-1252 character it is, as FileNameToCourseText reads it.
std::string FileNameToShownUtf8(std::string_view name);

// ---- texts the results must hold ---------------------------------------------------------------

// What a letter without a Windows-1252 byte of its own is recorded as: the same letter without its
// mark ("\u0141" as "L", "\u015F" as "s"), a double acute as the diaeresis ("\u0151" as "\xF6"), a
// ligature as its letters; "" when there is nothing near (a letter of another script).
std::string_view Cp1252Fallback(char32_t ch);
// UTF-8 as Windows-1252 with those fallbacks. `replaced` tells whether a letter was recorded as
// another; `lost` whether any became '?' (no fallback, or a malformed sequence).
std::string Utf8ToCp1252Readable(std::string_view utf8, bool& replaced, bool& lost);

}  // namespace platform
