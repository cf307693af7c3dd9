#pragma once
// The developer hex dump: the lines of the dump list (offset, 16 bytes, their text and a running
// CRC per line, then the total CRC) and the hook through which the window layer shows them in its
// dialog. The chunk reader opens it, titled "Chunk", over the data of a damaged chunk.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The list lines for count bytes; empty without data or count. The last line is
// "Total CRC: %08X", which for a whole chunk's data equals the CRC its header stores.
std::vector<std::string> HexDumpLines(const uint8_t* data, size_t count);

// Shows the dump dialog. A null pointer or a count of 0 is reported first ("Data pointer is
// NULL." / "Count is ZERO.") and the dialog then shows an empty list.
void ShowHexDumpDialog(const std::string& title, const uint8_t* data, size_t count);

// The window layer installs the dialog; without one the dump is answered headless: one line
// "dialog: <title> -> ok" on standard error.
using HexDumpPresenter = std::function<void(const std::string& title, const std::vector<std::string>& lines)>;
void SetHexDumpPresenter(HexDumpPresenter presenter);
