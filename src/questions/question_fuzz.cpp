// Reads arbitrary bytes as a page's chunk stream and loads every chunk into each question
// record, as the question windows would, then saves the record and loads the saved form again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/MessageBox.h"
#include "questions/QuestionData.h"
#include "storage/ChunkStream.h"
#include "storage/HexDump.h"

namespace {

// Touches what a question window reads of a loaded record.
void Touch(const CQuestionData& q, const CQuestionAnswer* answers, size_t n) {
  volatile size_t sink = q.GetGuidText().size() + q.m_strName.size();
  for (size_t i = 0; i < n; ++i) sink = sink + answers[i].GetAnswerId().size() + answers[i].GetText().size();
  std::string name;
  GetAnswerTypeName(n ? answers[0].m_nType : 0, &name);
}

template <class Record, class Answers>
void LoadSaveLoad(const CDataChunk& stored, Answers Record::*answers) {
  CDataChunk chunk(stored);
  Record record;
  record.UpdateDataChunk(0, &chunk);
  Touch(record, (record.*answers).data(), (record.*answers).size());
  CDataChunk saved;
  saved.SetName("Q");
  record.UpdateDataChunk(1, &saved);
  Record again;
  again.UpdateDataChunk(0, &saved);
  Touch(again, (again.*answers).data(), (again.*answers).size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Messages and the dump dialog are answered silently: the loading itself is what is measured.
  ::unsetenv("CORVANE_AUTO_ANSWER");
  platform::SetMessageBoxPresenter([](const platform::MessageBoxRequest&) { return platform::kIdOk; });
  SetHexDumpPresenter([](const std::string&, const std::vector<std::string>&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CChunkStreamReader reader(std::span<const uint8_t>(data, size), false);
  CDataChunk chunk;
  while (reader.Next(chunk) == CChunkStreamReader::kChunk) {
    LoadSaveLoad(chunk, &CMCQuestionData::m_answers);
    LoadSaveLoad(chunk, &CFibQuestionData::m_answers);
    LoadSaveLoad(chunk, &CMatchQuestionData::m_right);
  }
  return 0;
}
