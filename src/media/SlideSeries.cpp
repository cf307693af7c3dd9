/*
 * Keeps an ordered list of slides with a current one, moves through it and opens and closes slides
 * through a host. Groups are not stored as such: a slide marked groupStart begins one that reaches
 * to the next mark, and the group's name is the part of the slide's name before the backslash. The
 * navigation methods work out an index and leave the change to ShowSlide. For playing, the caller
 * runs the timer: Start and OnTimer return the next wait in milliseconds, and OnTimer returns 0
 * when playing is over. Jumps by call are remembered in a history of one byte each.
 */
#include "media/SlideSeries.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/Ascii.h"

namespace media {

std::vector<int> CSlideSeries::CallHistory() const {
  std::vector<int> out;
  // An entry holds the index plus one, so a call from slide 0 is stored as 1 and comes back as 0.
  for (uint8_t b : m_history) out.push_back(b - 1);
  return out;
}

// May be called for a closed slide or a bad index; the host hears only of slides that were open.
void CSlideSeries::CloseAt(int index) {
  if (!Valid(index)) return;
  Slide& s = m_slides[static_cast<size_t>(index)];
  if (s.open && m_host) m_host->CloseSlide(s);
  s.open = false;
}

void CSlideSeries::CloseAll() {
  for (int i = 0; i < Count(); ++i) CloseAt(i);
}

// Opens the current slide again, as after CloseAll, without the SlideShown notice that ShowSlide
// sends.
void CSlideSeries::OpenCurrent() {
  if (!Valid(m_current)) return;
  Slide& s = m_slides[static_cast<size_t>(m_current)];
  if (!s.open && m_host) s.open = m_host->OpenSlide(s);
}

// An empty list gives 0, which is no valid index, so users of m_current still have to test it.
void CSlideSeries::KeepCurrentInRange() { m_current = std::clamp(m_current, 0, std::max(0, Count() - 1)); }

// Index -1 appends. At the end of the list the slide is added even when insert is false, since
// there is nothing to replace; a gap beyond the end is refused with 0.
int CSlideSeries::AddSlide(int index, const std::string& file, const std::string& slideName,
                           const std::string& groupName, uint32_t ms, bool insert) {
  if (index == -1) index = Count();
  if (index < 0 || index > Count()) return 0;
  // A slide about to be overwritten must be closed while its record still exists. At the end of
  // the list this does nothing.
  CloseAt(index);
  Slide slide;
  slide.file = file;
  std::string group = groupName;
  if (group.empty()) {
    // Without a group name the slide joins the group that reaches up to its place. In group
    // "Intro" a slide "One" is named "Intro\One".
    group = GetGroupOfSlide(index - 1);
  } else {
    slide.groupStart = true;
  }
  if (!slideName.empty()) slide.name = group + "\\" + slideName;
  slide.ms = ms;
  if (insert || index == Count())
    m_slides.insert(m_slides.begin() + index, std::move(slide));
  else
    m_slides[static_cast<size_t>(index)] = std::move(slide);
  ShowSlide(index);
  return 1;
}

int CSlideSeries::AppendSlide(const std::string& file, const std::string& slideName, const std::string& groupName) {
  return AddSlide(-1, file, slideName, groupName, 1000, true);
}

void CSlideSeries::AddImages(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    Slide slide;
    slide.file = file;
    slide.ms = 1000;
    m_slides.push_back(std::move(slide));
  }
  if (Count() == 1) ShowSlide(0);
}

int CSlideSeries::ConfigureSlide(int index, const std::string& file, const std::string& slideName,
                                 const std::string& groupName, const uint32_t* ms) {
  if (!Valid(index)) return 0;
  Slide& s = m_slides[static_cast<size_t>(index)];
  // A new file makes the opened one stale, so the slide is closed; it is not opened again here.
  if (s.file != file) {
    CloseAt(index);
    s.file = file;
  }
  // Both parts are needed to build the path; with either one empty the old name stays.
  if (!groupName.empty() && !slideName.empty()) s.name = groupName + "\\" + slideName;
  if (ms) s.ms = *ms;
  return 1;
}

// Without its mark the group runs on from the one before it, while the names of its slides keep
// their old group part.
int CSlideSeries::ClearGroupStart(int index) {
  if (!Valid(index)) return 0;
  m_slides[static_cast<size_t>(index)].groupStart = false;
  return 1;
}

int CSlideSeries::RemoveSlide(int index) {
  if (!Valid(index)) return 0;
  const auto i = static_cast<size_t>(index);
  // The mark passes to the next slide before the erase, or the rest of the group would fall to the
  // group before it. A next slide that starts its own group needs nothing.
  if (m_slides[i].groupStart && i + 1 < m_slides.size() && !m_slides[i + 1].groupStart) m_slides[i + 1].groupStart = true;
  CloseAt(index);
  m_slides.erase(m_slides.begin() + index);
  // Compared before the index is clamped: with three slides and the last one current, removing
  // index 2 moves the current index to 1, and a later test would miss the repaint.
  const bool repaint = m_current >= index;
  KeepCurrentInRange();
  if (repaint && m_host) m_host->Repaint();
  return 1;
}

int CSlideSeries::RemoveGroup(int index) {
  if (!Valid(index) || !m_slides[static_cast<size_t>(index)].groupStart) return 0;
  int end = index + 1;
  while (end < Count() && !m_slides[static_cast<size_t>(end)].groupStart) ++end;
  for (int i = index; i < end; ++i) CloseAt(i);
  m_slides.erase(m_slides.begin() + index, m_slides.begin() + end);
  // The remembered indexes may now point at removed or shifted slides.
  m_history.clear();
  KeepCurrentInRange();
  if (m_host) m_host->Repaint();
  return end - index;
}

void CSlideSeries::RemoveSlides(std::vector<int> indexes) {
  // Sorted, freed of duplicates and worked from the back, so that an erase does not shift the
  // indexes still to come: 1, 3, 3 removes 3 and then 1.
  std::sort(indexes.begin(), indexes.end());
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  bool repaint = false;
  for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
    if (!Valid(*it)) continue;
    repaint = repaint || *it <= m_current;
    CloseAt(*it);
    m_slides.erase(m_slides.begin() + *it);
  }
  KeepCurrentInRange();
  if (repaint && m_host) m_host->Repaint();
}

const Slide* CSlideSeries::GetSlide(int index) const { return Valid(index) ? &m_slides[static_cast<size_t>(index)] : nullptr; }

bool CSlideSeries::GetSlideNames(int index, std::string& group, std::string& slide) const {
  const Slide* s = GetSlide(index);
  return s && SplitSlidePath(s->name, group, slide);
}

// Walks back to the nearest group start. An index past the end counts as the last slide; -1, or a
// list without a mark before the index, gives an empty name.
std::string CSlideSeries::GetGroupOfSlide(int index) const {
  for (int i = std::min(index, Count() - 1); i >= 0; --i)
    if (m_slides[static_cast<size_t>(i)].groupStart) {
      std::string group, slide;
      GetSlideNames(i, group, slide);
      return group;
    }
  return {};
}

int CSlideSeries::FindGroup(const std::string& group) const {
  for (int i = 0; i < Count(); ++i) {
    std::string g, s;
    if (m_slides[static_cast<size_t>(i)].groupStart && GetSlideNames(i, g, s) && g == group) return i;
  }
  return -1;
}

int CSlideSeries::FindSlide(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (m_slides[static_cast<size_t>(i)].name == name) return i;
  return -1;
}

bool CSlideSeries::ListGroupSlides(int index, std::vector<std::string>& names) const {
  if (!Valid(index) || !m_slides[static_cast<size_t>(index)].groupStart) return false;
  // The first slide carries the mark itself and so is exempt from the test that ends the loop. A
  // slide without a path adds an empty string, which keeps the names in step with the indexes.
  for (int i = index; i < Count() && (i == index || !m_slides[static_cast<size_t>(i)].groupStart); ++i) {
    std::string group, slide;
    GetSlideNames(i, group, slide);
    names.push_back(slide);
  }
  return true;
}

// Index -1 asks about the current slide. The last slide ends its group because no slide follows
// it.
bool CSlideSeries::IsGroupEnd(int index) const {
  if (index == -1) index = m_current;
  const int next = index + 1;
  return !Valid(next) || m_slides[static_cast<size_t>(next)].groupStart;
}

int CSlideSeries::SetSlideTime(int index, uint32_t ms) {
  if (!Valid(index)) return 0;
  m_slides[static_cast<size_t>(index)].ms = ms;
  return 1;
}

void CSlideSeries::ShowSlide(int index) {
  if (!Valid(index)) return;
  // A slide that is already open stays as it is, and the host gets no second notice.
  if (index == m_current && m_slides[static_cast<size_t>(index)].open) return;
  CloseAt(m_current);
  m_current = index;
  Slide& s = m_slides[static_cast<size_t>(index)];
  // The current index moves and the notice goes out even when the host cannot open the slide; open
  // then stays false.
  s.open = m_host ? m_host->OpenSlide(s) : false;
  if (m_host) m_host->SlideShown(index);
}

void CSlideSeries::JumpToSlide(const std::string& name, bool clearHistory) {
  const int index = FindSlide(name);
  // An unknown name returns before the history is touched.
  if (index < 0) return;
  if (clearHistory) m_history.clear();
  ShowSlide(index);
}

void CSlideSeries::CallSlide(const std::string& name) {
  // One byte a call: a call from beyond the highest recordable index, or past the history's room,
  // is not remembered, so that a return never lands on a wrong slide.
  if (m_history.size() < kHistoryMax && m_current <= kHistoryIndexMax)
    m_history.push_back(static_cast<uint8_t>(m_current + 1));
  // The calling slide has to be recorded before this jump, which changes m_current.
  JumpToSlide(name, false);
}

void CSlideSeries::ReturnFromSlide(int count) {
  // A negative count drops nothing and one that is too large empties the history, after which the
  // current slide stays.
  const size_t drop = std::min(m_history.size(), static_cast<size_t>(std::max(count, 0)));
  m_history.resize(m_history.size() - drop);
  if (m_history.empty()) return;
  // The entry shown stays in the history: entries 3 and 6 with a count of 1 leave 3 and show slide
  // 2.
  ShowSlide(m_history.back() - 1);
}

void CSlideSeries::PopAndJump(int count, const std::string& name) {
  const size_t drop = std::min(m_history.size(), static_cast<size_t>(std::max(count, 0)));
  m_history.resize(m_history.size() - drop);
  JumpToSlide(name, false);
}

void CSlideSeries::SkipSlides(int count) {
  // Counts the slides to leave out: from slide 2 a count of 0 goes to 3 and a count of 1 to 4. A
  // target that begins a group is refused.
  const int target = m_current + 1 + count;
  if (Valid(target) && !m_slides[static_cast<size_t>(target)].groupStart) ShowSlide(target);
}

void CSlideSeries::JumpToPrev() {
  // A group start holds the movement inside the group. Slide 0 without a mark asks for -1, which
  // ShowSlide ignores.
  if (Valid(m_current) && !m_slides[static_cast<size_t>(m_current)].groupStart) ShowSlide(m_current - 1);
}

void CSlideSeries::FirstInGroup() {
  if (!Valid(m_current) || m_slides[static_cast<size_t>(m_current)].groupStart) return;
  for (int i = m_current - 1; i >= 0; --i)
    if (m_slides[static_cast<size_t>(i)].groupStart) return ShowSlide(i);
}

void CSlideSeries::LastInGroup() {
  if (!Valid(m_current) || IsGroupEnd(m_current)) return;
  int i = m_current;
  while (!IsGroupEnd(i)) ++i;
  ShowSlide(i);
}

void CSlideSeries::Previous() {
  if (m_current > 0) ShowSlide(m_current - 1);
}

// On the last slide the index stays where it is, and in an empty list it becomes -1, which
// ShowSlide ignores.
void CSlideSeries::Next() { ShowSlide(std::min(m_current + 1, Count() - 1)); }

uint32_t CSlideSeries::Start() {
  if (!Valid(m_current)) return 0;
  m_playing = true;
  return m_slides[static_cast<size_t>(m_current)].ms;
}

uint32_t CSlideSeries::OnTimer() {
  const Slide* s = GetSlide(m_current);
  // A time of 0 stops the show at that slide, as does the end of the group when m_stopAtGroupEnd
  // is set.
  if (s && s->ms != 0 && (!m_stopAtGroupEnd || !IsGroupEnd(m_current))) {
    Next();
    // Playing ends on reaching the last slide, not after its time: with three slides the step from
    // 1 to 2 already returns 0.
    m_playing = m_current < Count() - 1;
    if (m_playing) return m_slides[static_cast<size_t>(m_current)].ms;
  }
  m_playing = false;
  return 0;
}

bool CSlideSeries::IsCommandEnabled(int command, bool movable) const {
  const bool notFirst = !movable && m_current > 0;
  // In an empty list the right side is -1, so this is false and the commands built on it stay
  // disabled.
  const bool notLast = !movable && m_current < Count() - 1;
  switch (command) {
    case kSlideFirst:
    case kSlidePrevious: return notFirst;
    case kSlideNext:
    case kSlideLast: return notLast;
    case kSlideStart: return notLast && !m_playing;
    case kSlideStop: return notLast && m_playing;
    case kSlideAddImages: return false;
    case kSlideRemoveImages: return !movable && Count() >= 1;
    default: return true;
  }
}

bool SplitSlidePath(const std::string& path, std::string& group, std::string& slide) {
  // Splits at the first backslash only; any further one stays in the slide's part. Without one the
  // outputs are left untouched.
  const size_t cut = path.find('\\');
  if (cut == std::string::npos) return false;
  group = path.substr(0, cut);
  slide = path.substr(cut + 1);
  return true;
}

namespace {
// The list box's prefix search: an entry that begins with the text, letter case ignored.
bool AnyEntryBeginsWith(const std::vector<std::string>& entries, const std::string& text) {
  for (const std::string& e : entries)
    if (e.size() >= text.size() && ascii::EqualNoCase(std::string_view(e).substr(0, text.size()), text)) return true;
  return false;
}
}  // namespace

std::string CheckSlideGroupInput(const SlideGroupInput& in) {
  if (in.group.empty()) return "Invalid group name.";
  // The search is by prefix, so a new group "In" is refused while "Intro" exists, but "Intro" is
  // accepted beside "In". A null list skips the test.
  if (in.groups && AnyEntryBeginsWith(*in.groups, in.group))
    return "No duplicate group names.\nPlease choose another group name.";
  if (in.slide.empty()) return "Invalid slide name.";
  // In mode 2 the slide's name may match one already listed.
  if (in.slides && in.mode != 2 && AnyEntryBeginsWith(*in.slides, in.slide))
    return "No duplicate slide names.\nPlease choose another slide name.";
  if (in.file.empty()) return "Invalid slide file name.";
  std::error_code ec;
  // The error code form reports a path that cannot be examined as false and does not throw.
  if (!std::filesystem::is_regular_file(in.file, ec)) return "Invalid slide file name.\nPlease check path and file name.";
  return {};
}

// While playing only stop is enabled; otherwise stop is off and the rest follow what is selected
// or listed.
ComposerEnables SlideComposerEnables(bool playing, bool slideSelected, bool groupsExist, bool slidesListed) {
  ComposerEnables e{};
  e.addGroup = e.run = !playing;
  e.addSlide = e.configure = e.markers = e.hotspots = !playing && slideSelected;
  e.removeGroup = !playing && groupsExist;
  e.removeSlide = !playing && slidesListed;
  e.stop = playing;
  return e;
}

}  // namespace media
