/*
 * Runs a picture's appearance effect, or a plain copy when no effect is due. A run starts in
 * StartEffect, which uses up one count, picks the type and direction and traces them; PlayEffect
 * then hands the work to the installed player or copies. Both DoTransition forms and Present are
 * built on these two steps. The type table supplies the names, trace texts and browser filter
 * numbers, and its row index is the type number kept in the data chunk. The installed player and
 * the end flag are shared by the whole process.
 */
#include "storage/Transition.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <utility>

#include "foundation/Numbers.h"
#include "foundation/Random.h"
#include "foundation/Settings.h"
#include "foundation/TraceChannel.h"
#include "storage/DataChunk.h"

namespace {

struct TypeRow {
  const char* name;
  const char* trace;  // with a %u for the direction where the effect takes one
  int html;           // -1: none; -2: by direction
};

// The row index is the stored type number, so a row inserted in the middle would change the effect
// of saved settings. Random runs draw from rows 1 to 16, which makes the order matter there too. A
// missing row would compile but leave null texts behind.
constexpr TypeRow kTypes[CTransition::kTypeCount] = {
    {"No Transition", "No Effect", -1},
    {"Slide", "SlideBlt %u", -2},
    {"Wipe", "WipeBlt %u", -2},
    {"Horizontal Blinds", "FXSkipHorizontal", 9},
    {"Vertical Blinds", "FXSkipVertical", 8},
    {"Rectangle Blinds", "FXSkipRectangles", 19},
    {"Fade", "CrossFadeBlt", 12},
    {"Interlace", "InterlaceEight", 9},
    {"Explode", "ExplodeBlt", 1},
    {"Implode", "ImplodeBlt", 0},
    {"Clockwise Radar", "Clockwise Radar", 3},
    {"Counter Clockwise Radar", "Counter Clockwise Radar", 2},
    {"Zoom Out", "Zoom Out", 10},
    {"Zoom In", "Zoom In", 13},
    {"Band Slide", "Band Slide", 15},
    {"Diagonal Page Peel", "Page Peel", 18},
    {"Twisting Page Peel", "Page Peel 2", 18},
    {"Circle In", "Circle In", 2},
    {"Circle Out", "Circle Out", 3},
    {"Vertical Bars", "Vertical Bars", 8},
    {"Horizontal Bars", "Horizontal Bars", 9},
    {"Split Vertical In", "Split Vertical In", 13},
    {"Split Vertical Out", "Split Vertical Out", 14},
    {"Split Horizontal In", "Split Horizontal In", 15},
    {"Split Horizontal Out", "Split Horizontal Out", 16},
    {"Checkerboard across", "Checkerboard across", 10},
    {"Checkerboard down", "Checkerboard down", 11},
};

// Indexed by direction for the two rows marked -2: Slide with direction 2 gives 5, Wipe with
// direction 1 gives 19.
constexpr int kSlideHtml[8] = {6, 6, 5, 7, 7, 7, 4, 6};
constexpr int kWipeHtml[8] = {6, 19, 5, 17, 7, 18, 4, 20};

// The unsigned cast covers both ends with one comparison: -1 becomes 4294967295 and fails like 27
// does. Type 0 passes, so callers that need a real effect also test for type >= 1.
bool InTable(int32_t type) { return static_cast<uint32_t>(type) < static_cast<uint32_t>(CTransition::kTypeCount); }

std::atomic<bool> g_endAtOnce{false};
// A signal handler may interrupt a thread that holds a lock, so an atomic built on a lock could
// hang there.
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// Built on first use, so a player can be installed even while other files' globals are still being
// initialised. Until then the function is empty and tests as false.
TransitionPlayer& Player() {
  static TransitionPlayer player;
  return player;
}

// The plain copy: the rectangle's size from the source's corner to the rectangle, within both.
void CopyToScreen(CTransitionScreen& screen, const corvane::Surface& source, const CRect& rect) {
  const int32_t left = std::max(rect.left, 0), top = std::max(rect.top, 0);
  // The source limits the area as well: a 2 pixel wide source in a rectangle 4 wide fills the two
  // left columns and leaves the others as they were.
  const int32_t right = std::min({rect.right, screen.Width(), rect.left + source.width});
  const int32_t bottom = std::min({rect.bottom, screen.Height(), rect.top + source.height});
  // The left < right test keeps a negative width from turning into a huge size_t in the memcpy.
  for (int32_t y = top; y < bottom && left < right; ++y) {
    uint32_t* to = screen.Pixels() + static_cast<ptrdiff_t>(y) * screen.Stride() + left;
    // Source positions count from the rectangle's unclipped corner: with rect.left at -2 copying
    // starts at screen column 0 and source column 2.
    std::memcpy(to, source.Line(y - rect.top) + (left - rect.left), static_cast<size_t>(right - left) * sizeof(uint32_t));
  }
  if (left < right && top < bottom) screen.Present(CRect(left, top, right, bottom));
}

}  // namespace

void CTransitionScreen::PresentAreas(std::span<const CRect> changed) {
  CRect box;
  for (const CRect& area : changed) {
    // An empty area still has coordinates, and joining them would stretch the box over pixels that
    // did not change.
    if (area.IsRectEmpty()) continue;
    box = box.IsRectEmpty() ? area
                            : CRect(std::min(box.left, area.left), std::min(box.top, area.top), std::max(box.right, area.right),
                                    std::max(box.bottom, area.bottom));
  }
  if (!box.IsRectEmpty()) Present(box);
}

void SetTransitionPlayer(TransitionPlayer player) { Player() = std::move(player); }

// Relaxed order is enough because the flag publishes no other data.
void EndTransitionsAtOnce() { g_endAtOnce.store(true, std::memory_order_relaxed); }

bool TransitionsEndAtOnce() { return g_endAtOnce.load(std::memory_order_relaxed); }

// The count is tested before it is lowered, so a count of 1 still gives one run. It also falls
// when the run is forced or effects are switched off.
BOOL CTransition::BeginTransition(BOOL forced) {
  BOOL run = forced || (m_nRunCount > 0 && g_DebugViewEffects.GetValue() != 0);
  if (m_nRunCount > 0) --m_nRunCount;
  return run ? 1 : 0;
}

const char* CTransition::GetTypeName(int32_t type) { return type >= 1 && InTable(type) ? kTypes[type].name : kTypes[0].name; }

std::string CTransition::GetTypeTrace(int32_t type, int32_t direction) {
  char text[64];
  if (!InTable(type)) {
    std::snprintf(text, sizeof text, "Transition #%u", static_cast<unsigned>(type));
    return std::string(text) + "\n" + kTypes[0].trace;
  }
  // The direction is passed for every row; printf ignores an argument that the format does not
  // use.
  std::snprintf(text, sizeof text, kTypes[type].trace, static_cast<unsigned>(direction));
  return text;
}

// A random run draws a direction from 0 to 7 for every type, also for those whose trace text does
// not show it.
void CTransition::PickEffect(int32_t& type, int32_t& direction) const {
  if (m_bRandom) {
    type = RandomInt(RandomTypeCount()) + 1;
    direction = RandomInt(8);
  } else {
    type = m_nType;
    direction = m_nSubtype;
  }
}

// True means that a run was granted, not that frames will be drawn: type 0 or an absent player
// still ends as a copy in PlayEffect.
bool CTransition::StartEffect(BOOL force, int32_t* pickedType, int32_t* pickedDirection) {
  if (!BeginTransition(force)) return false;
  int32_t type = 0, direction = 0;
  PickEffect(type, direction);
  Trace("%s", GetTypeTrace(type, direction).c_str());
  if (pickedType) *pickedType = type;
  if (pickedDirection) *pickedDirection = direction;
  return true;
}

bool CTransition::WouldPlay() const {
  const bool effect = m_bRandom || (m_nType >= 1 && InTable(m_nType));
  return effect && Player() && m_nRunCount > 0 && g_DebugViewEffects.GetValue() != 0;
}

int CTransition::PlayEffect(CTransitionScreen& destination, const corvane::Surface& source, const CRect& rect, int32_t type,
                            int32_t direction) {
  // Type 0 and types past the table (negative ones too) have no effect.
  // A duration stored past the bound (by hand, or by a builder that did not check it) plays as the
  // bound.
  if (type >= 1 && InTable(type) && Player())
    return Player()(destination, source, rect, PlayedDuration(m_dDuration), type, direction);
  CopyToScreen(destination, source, rect);
  return 1;
}

int CTransition::DoTransition(CTransitionScreen& destination, const corvane::Surface& source, const CRect& rect, BOOL force) {
  int32_t type = 0, direction = 0;
  if (!StartEffect(force, &type, &direction)) {
    CopyToScreen(destination, source, rect);
    return 1;
  }
  return PlayEffect(destination, source, rect, type, direction);
}

int CTransition::DoTransition(corvane::Surface& destination, const corvane::Surface& source, const CRect& rect, BOOL force) {
  CSurfaceTransitionScreen screen(destination);
  return DoTransition(screen, source, rect, force);
}

// The result refers to one of the two arguments, so both must outlive its use. Once a run is
// granted it is scratch, even if PlayEffect merely copied into it.
const corvane::Surface& CTransition::Present(corvane::Surface& scratch, const corvane::Surface& source, BOOL force) {
  int32_t type = 0, direction = 0;
  if (!StartEffect(force, &type, &direction)) return source;
  DoTransitionFrames(scratch, source, type, direction);
  return scratch;
}

void CTransition::DoTransitionFrames(corvane::Surface& scratch, const corvane::Surface& source, int32_t type, int32_t direction) {
  scratch.Resize(source.width, source.height);
  CSurfaceTransitionScreen screen(scratch);
  PlayEffect(screen, source, CRect(0, 0, source.width, source.height), type, direction);
}

// The duration is saved and loaded as it stands; the 10 second bound is applied in PlayEffect, so
// a stored 700 survives a round trip.
void CTransition::UpdateDataChunk(BOOL save, CDataChunk* chunk) {
  if (!chunk) return;
  if (save) {
    chunk->SetInt(kTypeVariable, m_nType);
    chunk->SetInt(kDirectionVariable, m_nSubtype);
    chunk->SetInt(kRandomVariable, m_bRandom);
    chunk->SetDouble(kDurationVariable, m_dDuration);
    return;
  }
  chunk->GetInt(kTypeVariable, m_nType);
  chunk->GetInt(kDirectionVariable, m_nSubtype);
  int32_t random = m_bRandom;
  if (chunk->GetInt(kRandomVariable, random)) m_bRandom = random;
  chunk->GetDouble(kDurationVariable, m_dDuration);
}

// Wipe with direction 1 and 0.25 seconds gives "revealTrans(transition=19,duration=0.250000)". A
// random transition is left to the browser, whose remainder by 18 yields 0 to 17.
std::string CTransition::GetRevealTransFilter() const {
  // A script for the browser: the duration has a decimal point whatever the desktop's locale.
  const std::string duration = FixedPointText(m_dDuration, 6);
  if (m_bRandom) return "revealTrans(transition=(Math.round(Math.random()*100) % 18), duration=" + duration + ")";
  if (!InTable(m_nType)) return {};
  int number = kTypes[m_nType].html;
  if (number == -2) {
    // The direction comes unchecked from the chunk and must be tested before it indexes an array
    // of eight; the cast rejects negative values too.
    if (static_cast<uint32_t>(m_nSubtype) > 7) return {};
    number = (m_nType == 1 ? kSlideHtml : kWipeHtml)[m_nSubtype];
  }
  if (number < 0) return {};
  return "revealTrans(transition=" + std::to_string(number) + ",duration=" + duration + ")";
}
