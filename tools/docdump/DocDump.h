#pragma once
// What corvane-docdump prints about a stored rich-text document: its version and the format it
// was read as, every line with its text (control bytes named), its ids and its runs of formats,
// the formatting tables, and every message the reader gave.
#include <string>
#include <string_view>

namespace docdump {

// The line text with control bytes named: <para>, <cell>, <row>, <section>, <line>, <page>, <tab>,
// <picture>, any other byte below 0x20 as \xNN.
std::string NameControls(std::string_view text);

// The whole report on one stored document.
std::string DumpDocument(std::string_view stored);

}  // namespace docdump
