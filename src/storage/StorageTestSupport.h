#pragma once
// Test helper of the storage tests: answers message boxes and developer dialogs without a person
// and records what they were asked to show.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/ByteReader.h"
#include "platform/MessageBox.h"
#include "storage/Guid.h"
#include "storage/HexDump.h"
#include "storage/PageObjects.h"

namespace storagetest {

// The 64-byte header image of a stored chunk, written field by field.
inline std::string StoredChunkHeader(const char* name, int32_t headerSize, int32_t length, int32_t capacity,
                                     uint32_t crc, const char* magic = "CHK") {
  corvane::ByteWriter w;
  w.bytes(std::string_view(magic, 3));
  w.u8(0);
  w.fixedString(name, 12, ' ');
  w.i32le(0);
  w.i32le(headerSize);
  w.i32le(-1);
  w.i32le(length);
  w.i32le(capacity);
  w.i32le(0);
  w.u32le(crc);
  w.i32le(0);
  w.zeros(12);
  w.bytes(std::string_view("ECH", 4));
  return w.str();
}

// The page's maker of question children is put back as it was when the guard goes; a test
// installs its own maker after making the guard.
class ScopedQuestionChildMaker {
 public:
  ScopedQuestionChildMaker() : m_saved(GetPageObjectFactories().questionChild) {}
  ~ScopedQuestionChildMaker() { GetPageObjectFactories().questionChild = m_saved; }
  ScopedQuestionChildMaker(const ScopedQuestionChildMaker&) = delete;
  ScopedQuestionChildMaker& operator=(const ScopedQuestionChildMaker&) = delete;

 private:
  decltype(PageObjectFactories::questionChild) m_saved;
};

class MessageRecorder {
 public:
  struct Dump {
    std::string title;
    std::vector<std::string> lines;
  };

  MessageRecorder() {
    if (const char* old = std::getenv("CORVANE_AUTO_ANSWER")) m_saved = old, m_had = true;
    ::unsetenv("CORVANE_AUTO_ANSWER");
    platform::autoanswer::Reset();
    platform::SetMessageBoxPresenter([this](const platform::MessageBoxRequest& r) {
      boxes.push_back(r);
      return platform::DefaultButtonOf(r.type);
    });
    SetHexDumpPresenter([this](const std::string& title, const std::vector<std::string>& lines) {
      dumps.push_back({title, lines});
    });
  }
  ~MessageRecorder() {
    platform::SetMessageBoxPresenter(nullptr);
    SetHexDumpPresenter(nullptr);
    if (m_had) ::setenv("CORVANE_AUTO_ANSWER", m_saved.c_str(), 1);
    platform::autoanswer::Reset();
  }
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;

  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    for (const auto& b : boxes) t.push_back(b.text);
    return t;
  }

  std::vector<platform::MessageBoxRequest> boxes;
  std::vector<Dump> dumps;

 private:
  std::string m_saved;
  bool m_had = false;
};

// Collects the message boxes answered without a person (their lines on standard error) while it
// lives.
struct Messages {
  Messages() { testing::internal::CaptureStderr(); }
  std::string Text() {
    if (!done) text = testing::internal::GetCapturedStderr(), done = true;
    return text;
  }
  ~Messages() { Text(); }
  bool Saw(const std::string& message) { return Text().find("| " + message + " |") != std::string::npos; }
  bool done = false;
  std::string text;
};

// A GUID told apart by its first number only.
inline CGuid G(int32_t d0) {
  CGuid g;
  g.SetFromInts(d0, 0, 0, 0);
  return g;
}

}  // namespace storagetest
