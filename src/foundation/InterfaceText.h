#pragma once
// Interface texts that the user may replace per control and per language: one profile value per
// control, named after the language word and the control's number ("English-1001"), in the
// sections below. Only the English word is used; the name format is fixed.
#include <cstdint>
#include <string>

inline constexpr char kToolTipsSection[] = "ToolTips";
inline constexpr char kStaticTextSection[] = "StaticText";
inline constexpr char kButtonTextSection[] = "ButtonText";
// What the edit dialog stores of a text.
inline constexpr size_t kInterfaceTextMax = 79;

// "English-<id>", the id in decimal.
std::string InterfaceTextName(uint32_t id);
// The stored text, empty when none.
std::string ReadInterfaceText(const char* section, uint32_t id);
// Stores at most kInterfaceTextMax characters of the text; false when the profile refused.
bool WriteInterfaceText(const char* section, uint32_t id, const std::string& text);
