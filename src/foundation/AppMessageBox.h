#pragma once
// The one way a message reaches the user. The first argument of every function is the message
// number of the call site (source file number times 1000 plus a running number); it is never
// shown. The functions return the id of the button that closed the box (1 OK, 2 Cancel, 6 Yes,
// 7 No), 0 when no box could be shown.
#include <cstdint>
#include <string>

#include "foundation/Bool.h"
#include "platform/MessageBox.h"

int AppMessageBox(uint32_t msgNo, const char* text, uint32_t type);
int AppMessageBoxOK(uint32_t msgNo, const char* text);
int AppMessageBoxHelp(uint32_t msgNo, const char* text, uint32_t type, uint32_t helpId);
int AppMessageBoxF(uint32_t msgNo, uint32_t type, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int AppMessageBoxHelpF(uint32_t msgNo, uint32_t type, uint32_t helpId, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int AppMessageBoxStr(uint32_t msgNo, const std::string& text, uint32_t type);
int AppMessageBoxStrOK(uint32_t msgNo, const std::string& text);
int AppConfirmBox(uint32_t msgNo, const char* text, uint32_t type, const char* key);
// The values after the key fill the format.
int AppConfirmBoxF(uint32_t msgNo, uint32_t type, const char* format, const char* key, ...)
    __attribute__((format(printf, 3, 5)));

// Runs the confirmation box (or answers from the stored answer under Confirmations/<key>);
// -1 when the dialog could not be created.
int ShowConfirmBox(const char* text, uint32_t type, const char* key);

// The running program's file version with every comma turned into a point ("6, 0, 0, 48" gives
// "6. 0. 0. 48"); "Unknown Version" when the program carries no version record.
std::string GetProgramVersion();
// The same for any program file.
std::string GetProgramVersionOf(const std::string& file);

// For text placed inside an HTML meta tag: "<" and ">" become "_", a quote or a double quote
// gets a backslash before it.
void EscapeForMetaText(std::string& text);

// Formats into the messages' 1,024-character buffer; longer texts are cut, never overrun.
std::string FormatMessageText(const char* format, ...) __attribute__((format(printf, 1, 2)));
