#pragma once
// Moving, copying, deleting and renaming files as one operation over two name lists (sources
// and targets), each kept as a buffer of NUL-terminated names ending in one more NUL.
//
// Deleting with FOF_ALLOWUNDO puts the files into the user's trash (platform/Trash.h). No
// confirmation or progress window exists on this system: operations run as if every question
// had been answered with Yes, so the title is kept for the record only.
#include <cstdint>
#include <memory>
#include <string>

// Operations.
inline constexpr uint32_t FO_MOVE = 1;
inline constexpr uint32_t FO_COPY = 2;
inline constexpr uint32_t FO_DELETE = 3;
inline constexpr uint32_t FO_RENAME = 4;

// Flags (16 bits).
inline constexpr uint16_t FOF_MULTIDESTFILES = 0x0001;  // one target per source
inline constexpr uint16_t FOF_SILENT = 0x0004;
inline constexpr uint16_t FOF_NOCONFIRMATION = 0x0010;
inline constexpr uint16_t FOF_ALLOWUNDO = 0x0040;       // deletions go to the trash
inline constexpr uint16_t FOF_NOCONFIRMMKDIR = 0x0200;

struct ShellFileOpRecord {
  void* window = nullptr;
  uint32_t function = 0;
  const char* source = nullptr;  // the source list, or none
  const char* target = nullptr;  // the target list, or none
  uint16_t flags = 0;
  int anyOperationsAborted = 0;
  void* nameMappings = nullptr;
  const char* progressTitle = nullptr;
};

// Performs the operation of the record: 0 on success, else an errno value of the first failure.
int PerformFileOperation(ShellFileOpRecord& record);

class CShellFileOperation {
 public:
  enum List : int { kSource = 0, kTarget = 1 };

  CShellFileOperation();
  // Adds source and target to their lists, sets flags and title, performs the operation and
  // stores its result.
  CShellFileOperation(void* window, uint32_t operation, const char* source, const char* target, uint16_t flags,
                      const char* title, int& result);
  ~CShellFileOperation();
  CShellFileOperation(const CShellFileOperation&) = delete;
  CShellFileOperation& operator=(const CShellFileOperation&) = delete;

  void AddFile(int list, const char* name);
  void Reserve(int list, int size);
  void ClearList(int list);
  void SetTitle(const char* text);  // an empty text leaves no title
  void SetWindow(void* window) { m_op.window = window; }
  void SetFlags(uint16_t flags) { m_op.flags = flags; }
  uint16_t GetFlags() const { return m_op.flags; }
  int AnyOperationsAborted() const { return m_op.anyOperationsAborted; }

  // 0 on success.
  int Move() { return Perform(FO_MOVE); }
  int Copy() { return Perform(FO_COPY); }
  int Delete() { return Perform(FO_DELETE); }
  int Rename() { return Perform(FO_RENAME); }

  // Deletes one file into the trash; non-zero on success.
  static int MoveToRecycleBin(const char* path);

  // The list's bytes including its two final NULs ("" when it has no buffer), for tests.
  std::string ListBytes(int list) const;
  const ShellFileOpRecord& Record() const { return m_op; }

 private:
  struct Buffer {
    std::unique_ptr<char[]> bytes;
    int capacity = 0;
    int length = 0;  // used, without the final NUL; the next name goes here
  };
  Buffer& Of(int list) { return list == kTarget ? m_target : m_source; }
  const Buffer& Of(int list) const { return list == kTarget ? m_target : m_source; }
  void Grow(Buffer& buffer, int capacity);
  void Repoint();
  int Perform(uint32_t function);

  ShellFileOpRecord m_op;
  Buffer m_target;
  Buffer m_source;
  std::unique_ptr<std::string> m_title;
};
