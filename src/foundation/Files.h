#pragma once
// Directory creation and block-wise file reading. Paths are host paths with "/" between their
// parts.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Creates one directory. 1 when it was made or is already there, 0 when it could not be made.
int MakeDirectory(const char* path);

// Creates every missing directory of the path, from the root down. A path that does not begin
// with "/" is taken from the root. Returns 1 at once, without asking, when the directory
// exists; with ask 1 the user is first asked "Confirm make directory:%s" and any answer but Yes
// gives 0. 0 when a level cannot be made (the levels made so far stay); else 1.
int MakeDirectoryTree(const char* path, int ask);

// Creates each missing level of an absolute path in turn ("/a", "/a/b", ...). 1 when all are
// there at the end; 0 at the first level that cannot be made (the levels made so far stay).
int MakeDirectoryLevels(const std::string& path);

// Reads the file in blocks of 512 bytes and hands each block to the consumer. 1 when the file
// opened, else 0 (also for a missing consumer).
using BlockConsumer = std::function<void(const uint8_t* bytes, size_t length)>;
int FeedFileInBlocks(const BlockConsumer& consumer, const char* path);
