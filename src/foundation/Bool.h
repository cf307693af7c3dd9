#pragma once
// The truth value of the system's own interfaces: an int that is 1 or 0 (some calls also answer
// -1), as their callers and stored records expect; bool stays for code of our own making.
using BOOL = int;
