#pragma once
// The action record as far as the course model holds one: a page keeps an action of its own
// that never starts, and its tick runs the record's timeline. Performing an action (jumps,
// media, documents) is the business of the action performer, which sets the hooks below.
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/Bool.h"
#include "storage/Guid.h"

class CAction {
 public:
  static constexpr int32_t kNoAction = -2;

  // Id -2 (do nothing), tick interval 1000 ms, start, duration and reset -1, book id -1 and a
  // fresh GUID.
  CAction();
  virtual ~CAction();
  CAction(const CAction&) = delete;
  CAction& operator=(const CAction&) = delete;

  // One tick of the timeline: while another action runs, an idle action's count stands still;
  // otherwise the tick is counted, the action starts when the count reaches the start tick,
  // stops once it has run for its duration and the count restarts at the reset tick. A start
  // tick of -1 never starts anything.
  void OnTick();
  // Marks the record running (1) or not (0), keeping the count of running actions.
  void SetActive(BOOL active);
  BOOL IsActive() const { return m_bActive; }
  static int32_t GetActiveCount();

  // The action's own GUID, made when it is first asked for (most actions never are).
  const CGuid& GetGuid() const;
  void SetGuid(const CGuid& guid) {
    m_guid = guid;
    m_bGuidMade = true;
  }

  // What starting and stopping do; nothing until the performer sets them.
  std::function<void(CAction&)> m_onStart;
  std::function<void(CAction&)> m_onStop;

  int32_t m_nActionId = kNoAction;
  int32_t m_nTickInterval = 1000;
  int32_t m_nStartTick = -1;
  int32_t m_nDuration = -1;
  int32_t m_nResetTick = -1;
  int32_t m_nBookId = -1;
  std::string m_strMediaFile;
  int32_t m_nTargetIndex = -1;
  int32_t m_nTicks = 0;

 private:
  BOOL m_bActive = 0;
  int32_t m_nRunTicks = 0;
  mutable CGuid m_guid;
  mutable bool m_bGuidMade = false;
};
