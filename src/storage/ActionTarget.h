#pragma once
// Where the target of an action that leaves the course lies: the document or address of actions
// 6 and 21, the course file of action 20. Authors write targets on their own machines: folders
// with backslashes, names in any letter case, addresses with or without their scheme. Every such
// action finds its target here, in one order, so that every form is read the same way.
#include <string>

// What the target is looked for as.
enum class ActionTargetUse {
  kDocument,    // a document, a program or an address (actions 6 and 21)
  kCourseFile,  // a course file to open instead of the open one (action 20)
};

struct ActionTargetFound {
  enum Kind {
    kMissing,  // nothing of that name; path holds the target as written
    kFile,     // path is the file (or, for a document, the folder) found
    kAddress,  // path is the address to hand to the desktop opener
  };
  Kind kind = kMissing;
  std::string path;
};

// Looks target up for an open course at coursePath ("" when none):
// 1. An address with a scheme ("http:", "https:", "ftp:", "mailto:", "file:", any letter case)
//    is never a local file: a document's address as written; no course file.
// 2. A relative target under the course's folder: backslashes read as folder separators, each
//    part as written, else in another letter case.
// 3. The target as written, from the working folder.
// 4. A document target beginning "www." is a web address: "http://" before it.
// 5. Its file name in the course's folder, in any letter case (a path of the author's machine).
// A course file must be a file, never a folder.
ActionTargetFound FindActionTarget(const std::string& coursePath, const std::string& target, ActionTargetUse use);

// The address a web browser object loads for its stored address (a course text), as UTF-8 text
// for the browser engine: its target found as actions 6 and 21 find theirs, so that the object
// and a button read one address alike.
// - An address with a scheme (action 21's, or any other of two letters or more: "about:blank") is
//   an address as written: its characters in UTF-8, its "%XX" escapes as they stand. A "#" begins its fragment and a "?" its query, so a folder or file name
//   holding "#", "?" or "%" is written with "%23", "%3F" or "%25" in its place.
// - Any other address is a file's path, every character as it stands: the file found (a relative
//   path under the course's folder first), or, found nowhere, the path under the course's folder
//   (the working folder without a course), as a file: address of its whole path.
std::string WebObjectAddress(const std::string& coursePath, const std::string& address);
// A full path as a file: address: each byte of the path other than a letter, a digit, "/" and
// "-._~!$&'()*+,;=:@" (the characters a path keeps in an address) as "%XX".
std::string FileAddress(const std::string& path);
