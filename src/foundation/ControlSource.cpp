/*
 * Turns a dialog's template id into text naming its source files, in a chain of lookups. The id
 * gives a name from the resource header, the name gives a class from the "DLG:" section of the ini
 * file, and the class gives its files from the "CLS:" section. A lookup that finds nothing gives
 * an empty string, which flows on into the next lookup and the text; a resource header that does
 * not open is what makes the result false.
 */
#include "foundation/ControlSource.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/Ascii.h"

namespace ui {
namespace {

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// A resource value as the resource compiler reads it: decimal, or hexadecimal after "0x".
bool ParseValue(const std::string& word, uint32_t& value) {
  if (word.empty()) return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(word.c_str(), &end, 0);
  // Rejects a word with no digits and one with anything after the number, such as "100L"; the
  // range check matters where unsigned long has 64 bits.
  if (end == word.c_str() || *end != '\0' || v > UINT32_MAX) return false;
  value = static_cast<uint32_t>(v);
  return true;
}

}  // namespace

std::string FindResourceName(std::istream& header, uint32_t id) {
  for (std::string line; std::getline(header, line);) {
    std::istringstream words(line);
    std::string directive, name, valueWord;
    // A line with fewer than three words, such as an include guard, fails the extraction and is
    // skipped.
    if (!(words >> directive >> name >> valueWord) || directive != "#define") continue;
    uint32_t value = 0;
    if (ParseValue(valueWord, value) && value == id) return name;
  }
  return {};
}

std::string ReadIniValue(std::istream& ini, const std::string& section, const std::string& key) {
  bool inSection = false;
  for (std::string line; std::getline(ini, line);) {
    line = Trim(line);
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[') {
      const size_t close = line.find(']');
      // A '[' line without ']' still ends the current section, so the keys below it belong to
      // none.
      inSection = close != std::string::npos && ascii::EqualNoCase(Trim(line.substr(1, close - 1)), section);
      continue;
    }
    if (!inSection) continue;
    const size_t eq = line.find('=');
    if (eq != std::string::npos && ascii::EqualNoCase(Trim(line.substr(0, eq)), key)) return Trim(line.substr(eq + 1));
  }
  return {};
}

bool ControlSourceText(uint32_t templateId, const std::string& resourceHeaderPath, const std::string& wizardPath,
                       std::string& text) {
  std::ifstream header(resourceHeaderPath);
  if (!header) return false;
  const std::string id = FindResourceName(header, templateId);

  // The file is opened anew for each lookup because ReadIniValue consumes its stream, and the
  // sections may stand in any order.
  auto value = [&wizardPath](const std::string& section, const std::string& key) {
    std::ifstream wizard(wizardPath);
    return wizard ? ReadIniValue(wizard, section, key) : std::string();
  };
  const std::string cls = value("DLG:" + id, "Class");
  const std::string classSection = "CLS:" + cls;
  text = "ID:" + id + "\nClass:" + cls + "\nHeader file:" + value(classSection, "HeaderFile") +
         "\ncpp file:" + value(classSection, "ImplementationFile") + "\nbase class:" + value(classSection, "BaseClass") +
         "\n";
  return true;
}

}  // namespace ui
