// Reads arbitrary bytes as a page's chunk stream and loads every chunk into a question record, as
// the question windows would. The first byte picks the record (its value modulo 3: multiple
// choice, fill-in, matching) and, with its top bit set, saves each loaded record and loads the
// saved form again. One record an input keeps each input short: a save writes dozens of action
// sub-chunks whatever the input held, and loading every chunk three times tripled the rest.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/MessageBox.h"
#include "questions/QuestionData.h"
#include "storage/ChunkStream.h"
#include "storage/Guid.h"
#include "storage/HexDump.h"

namespace {

// Touches what a question window reads of a loaded record.
void Touch(const CQuestionData& q, const CQuestionAnswer* answers, size_t n) {
  volatile size_t sink = q.GetGuidText().size() + q.m_strName.size();
  for (size_t i = 0; i < n; ++i) sink = sink + answers[i].GetAnswerId().size() + answers[i].GetText().size();
  std::string name;
  GetAnswerTypeName(n ? answers[0].m_nType : 0, &name);
}

// Loads the chunk into the record; with again, saves the loaded record and loads the saved form
// into a fresh one as well.
template <class Record, class Answers>
void Load(const CDataChunk& stored, Answers Record::*answers, bool again) {
  CDataChunk chunk(stored);
  Record record;
  record.UpdateDataChunk(0, &chunk);
  Touch(record, (record.*answers).data(), (record.*answers).size());
  if (!again) return;
  CDataChunk saved;
  saved.SetName("Q");
  record.UpdateDataChunk(1, &saved);
  Record reloaded;
  reloaded.UpdateDataChunk(0, &saved);
  Touch(reloaded, (reloaded.*answers).data(), (reloaded.*answers).size());
}

// New records take fresh GUIDs for themselves and every action; a counter keeps the runs
// reproducible and spares a system call per GUID.
int CountingGuids(uint8_t out[16]) {
  static uint64_t next = 0;
  ++next;
  for (int i = 0; i < 16; ++i) out[i] = static_cast<uint8_t>(next >> (8 * (i % 8)));
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Messages and the dump dialog are answered silently: the loading itself is what is measured.
  ::unsetenv("CORVANE_AUTO_ANSWER");
  platform::SetMessageBoxPresenter([](const platform::MessageBoxRequest&) { return platform::kIdOk; });
  SetHexDumpPresenter([](const std::string&, const std::vector<std::string>&) {});
  CGuid::SetGenerator(&CountingGuids);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const unsigned kind = data[0] % 3;
  const bool again = (data[0] & 0x80) != 0;
  CChunkStreamReader reader(std::span<const uint8_t>(data + 1, size - 1), false);
  CDataChunk chunk;
  while (reader.Next(chunk) == CChunkStreamReader::kChunk) {
    if (kind == 0) Load(chunk, &CMCQuestionData::m_answers, again);
    if (kind == 1) Load(chunk, &CFibQuestionData::m_answers, again);
    if (kind == 2) Load(chunk, &CMatchQuestionData::m_right, again);
  }
  return 0;
}
