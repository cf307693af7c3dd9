#pragma once
// A developer aid that nothing calls: which source files make a dialog. The dialog's template id
// is looked up among the "#define" lines of the resource header to get its name, and the
// class-wizard file (an ini file) names the dialog's class, its header, implementation and base.
#include <cstdint>
#include <istream>
#include <string>

namespace ui {

// The name of the first "#define NAME value" line whose value is the id; "" when none.
std::string FindResourceName(std::istream& header, uint32_t id);

// The value of key in [section] of an ini text, names compared without regard to case as the
// system's profile functions do; "" when missing.
std::string ReadIniValue(std::istream& ini, const std::string& section, const std::string& key);

// The text the aid shows: "ID:%s\nClass:%s\nHeader file:%s\ncpp file:%s\nbase class:%s\n".
// False (and no text) when the resource header cannot be opened; a missing class-wizard file
// leaves the class fields empty.
bool ControlSourceText(uint32_t templateId, const std::string& resourceHeaderPath, const std::string& wizardPath,
                       std::string& text);

}  // namespace ui
