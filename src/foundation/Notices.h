#pragma once
// Small fixed notices: media device errors and unfinished commands.
#include <cstdint>
#include <functional>
#include <string>

// The text of a media device error code; the audio layer installs it. Without one a general
// text with the code is shown.
using MciErrorTextSource = std::function<std::string(uint32_t code)>;
void SetMciErrorTextSource(MciErrorTextSource source);

// For a non-zero code: its text (at most 128 characters) in a plain OK box, and 1; 0 for 0.
int ShowMciError(uint32_t code);
// The same with the prefix, a colon and a blank before the text.
int ShowMciErrorWithPrefix(const char* prefix, uint32_t code);
// "Not Implemented", with the stop icon.
void NotImplemented();
