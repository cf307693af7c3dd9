#pragma once
// How the mail client reads the texts an author or learner types for it: a mailbox ("coach@example.org"
// or "Coach <coach@example.org>") and the mail server setting. One reading serves the client, the
// dialogs that show what it does, and the course builder's checks.
#include <cstdint>
#include <string>
#include <string_view>

// One mailbox: the address that goes on the wire inside "<" and ">", and the name written before
// it (empty when none was).
struct CMailbox {
  std::string name;
  std::string address;
};

// Reads "address", "name <address>" or "\"name\" <address>", blanks around either and around the
// address inside the brackets left out. A name in double quotes may hold any mark ("\"Smith,
// John\" <js@example.org>"; a backslash takes the next character as it is). False for a text that
// holds no address or more than one ("Coach", "a@example.org, b@example.org",
// "Smith, John <js@example.org>"), or an address with a blank or one of ()<>[],;:\" in it.
bool ReadMailbox(std::string_view text, CMailbox& out);

// The mailbox as a From or To header writes it: the address alone, or the name (an encoded word
// when it holds 8-bit bytes, in double quotes when it holds a mark such as a comma) and the
// address in brackets.
std::string MailboxHeaderValue(const CMailbox& mailbox);

// A mail server setting as the client calls it. host is what is looked up and what may be shown:
// the setting without the blanks around it, or the part after the last "@" of one that holds a
// login, which is never shown. why, when not empty, says why the setting cannot be reached on the
// port the client calls, decided before any name is looked up: a login before the host, a port
// after it ("host:587"), an IPv6 address in brackets ("[::1]").
struct CMailServerName {
  std::string host;
  std::string why;
};
CMailServerName ReadMailServerName(std::string_view setting, uint16_t port);
