#pragma once
// Output adapters of the word index: each is a view over an existing table (it shares the nodes
// and frees nothing) that puts what a walk hands it into a control.
#include <string>

#include "storage/IndexTable.h"

// Words into a sorted list box (a QListWidget), each entry carrying its terminator's node index.
class CListBoxIndexTable : public CIndexTable {
 public:
  explicit CListBoxIndexTable(CIndexTable& source) : CIndexTable(source) {}

 protected:
  void OutputWord(const std::string& word, int32_t terminator) override { OutputWordText(word.c_str(), terminator); }
  void OutputWordText(const char* word, int32_t terminator) override;
  void OutputPage(uint16_t, int32_t) override {}

  std::string m_strPath;
  std::string m_strPrefix;
};

// One row per page of a word into a report list (CAppListCtrl): the word with image 1, then
// "Page %d"; the row's data is the page number.
class CListCtrlIndexTable : public CIndexTable {
 public:
  explicit CListCtrlIndexTable(CIndexTable& source) : CIndexTable(source) {}

 protected:
  void OutputWord(const std::string& word, int32_t terminator) override { OutputWordText(word.c_str(), terminator); }
  void OutputWordText(const char*, int32_t) override {}
  void OutputPage(uint16_t page, int32_t node) override;

  std::string m_strPath;
  std::string m_strPrefix;
  int m_nRow = 0;
};

// Paths "<context><word>\Page <n>" into a tree control (CAppTreeCtrl); the walk's context is
// the path text the words are put under.
class CTreeIndexTable : public CIndexTable {
 public:
  explicit CTreeIndexTable(CIndexTable& source) : CIndexTable(source) {}

 protected:
  void OutputWord(const std::string& word, int32_t terminator) override { OutputWordText(word.c_str(), terminator); }
  void OutputWordText(const char* word, int32_t terminator) override;
  void OutputPage(uint16_t page, int32_t node) override;

  std::string m_strPath;
  std::string m_strPrefix;
};
