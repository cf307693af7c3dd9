#pragma once
// A slide series without its window: pictures in order, grouped under names, one of them shown;
// stepping by hand or on a timer, jumps by name and calls that return like a subroutine. The
// window that shows the series (the slide window) is its host: it opens and closes the shown
// slide's picture and window and tells its parent which slide is shown. Nothing of a series is
// ever stored.
#include <cstdint>
#include <string>
#include <vector>

namespace media {

struct Slide {
  std::string file;
  std::string name;  // "group\slide"; empty when no slide name was given
  uint32_t ms = 0;   // display time
  bool groupStart = false;
  bool open = false;  // its picture is loaded and its window made
};

class CSlideSeriesHost {
 public:
  virtual ~CSlideSeriesHost() = default;
  // Loads the slide's picture and makes its window; false when it cannot.
  virtual bool OpenSlide(const Slide& slide) = 0;
  // Closes the slide's picture and destroys its window.
  virtual void CloseSlide(const Slide& slide) = 0;
  // The parent hears which slide is shown.
  virtual void SlideShown(int index) = 0;
  virtual void Repaint() = 0;
};

// The window's own command ids.
enum SlideCommand : int {
  kSlideFirst = 1,
  kSlidePrevious,
  kSlideNext,
  kSlideLast,
  kSlideStart,
  kSlideStop,
  kSlideAddImages,
  kSlideRemoveImages,
  kSlideTest,
};

class CSlideSeries {
 public:
  static constexpr size_t kHistoryMax = 1023;  // calls remembered
  static constexpr int kHistoryIndexMax = 254;  // the highest calling index one byte records

  explicit CSlideSeries(CSlideSeriesHost* host = nullptr) : m_host(host) {}
  void SetHost(CSlideSeriesHost* host) { m_host = host; }

  int Count() const { return static_cast<int>(m_slides.size()); }
  int Current() const { return m_current; }
  bool IsPlaying() const { return m_playing; }
  bool StopsAtGroupEnd() const { return m_stopAtGroupEnd; }
  void SetStopAtGroupEnd(bool stop) { m_stopAtGroupEnd = stop; }
  // The calling slides' indexes, oldest first.
  std::vector<int> CallHistory() const;

  int AddSlide(int index, const std::string& file, const std::string& slideName, const std::string& groupName,
               uint32_t ms, bool insert);
  int AppendSlide(const std::string& file, const std::string& slideName, const std::string& groupName);
  // Files that become slides at the end, 1,000 ms each, without names or groups; the first one of
  // an empty series is shown.
  void AddImages(const std::vector<std::string>& files);
  // A null time keeps the slide's own.
  int ConfigureSlide(int index, const std::string& file, const std::string& slideName, const std::string& groupName,
                     const uint32_t* ms);
  int ClearGroupStart(int index);
  int RemoveSlide(int index);
  // The slides of the group that starts at the index; how many went (0 when none starts there).
  int RemoveGroup(int index);
  // Takes the slides at these indexes out of the series.
  void RemoveSlides(std::vector<int> indexes);
  const Slide* GetSlide(int index) const;
  bool GetSlideNames(int index, std::string& group, std::string& slide) const;
  std::string GetGroupOfSlide(int index) const;
  int FindGroup(const std::string& group) const;
  int FindSlide(const std::string& name) const;
  // The slide names of the group starting at the index; false when none starts there.
  bool ListGroupSlides(int index, std::vector<std::string>& names) const;
  // -1: the current slide.
  bool IsGroupEnd(int index) const;
  int SetSlideTime(int index, uint32_t ms);

  void ShowSlide(int index);
  void JumpToSlide(const std::string& name, bool clearHistory);
  void CallSlide(const std::string& name);
  void ReturnFromSlide(int count);
  void PopAndJump(int count, const std::string& name);
  void SkipSlides(int count);
  void JumpToNext() { SkipSlides(0); }
  void JumpToPrev();
  void FirstInGroup();
  void LastInGroup();

  // The window's commands 1 to 6. Start gives the timer's period (0: no timer).
  void First() { ShowSlide(0); }
  void Previous();
  void Next();
  void Last() { ShowSlide(Count() - 1); }
  uint32_t Start();
  void Stop() { m_playing = false; }
  // The slide timer fired: the period to run it again with, 0 when the show stopped.
  uint32_t OnTimer();
  // Whether a command of the window's own ids is usable.
  bool IsCommandEnabled(int command, bool movable) const;

  // Closes every open slide (the window goes).
  void CloseAll();
  // Closes the current slide's picture and window; the next paint opens them again.
  void CloseCurrent() { CloseAt(m_current); }
  // Opens the current slide when it is not (the window's paint).
  void OpenCurrent();

 private:
  bool Valid(int index) const { return index >= 0 && index < Count(); }
  void CloseAt(int index);
  void KeepCurrentInRange();

  CSlideSeriesHost* m_host;
  std::vector<Slide> m_slides;
  int m_current = 0;
  bool m_playing = false;
  bool m_stopAtGroupEnd = true;
  std::vector<uint8_t> m_history;  // calling index + 1, one byte each
};

// The group and slide names of a chosen "group\slide" path; false without a backslash.
bool SplitSlidePath(const std::string& path, std::string& group, std::string& slide);

// What the group dialog refuses, in the order it checks; "" when it accepts. Mode 0 new group,
// 1 new slide, 2 change slide; a null list is not searched for duplicates.
struct SlideGroupInput {
  int mode = 0;
  std::string group, slide, file;
  const std::vector<std::string>* groups = nullptr;
  const std::vector<std::string>* slides = nullptr;
};
std::string CheckSlideGroupInput(const SlideGroupInput& input);

// The composer's buttons by the state of the series and of its lists.
struct ComposerEnables {
  bool addGroup, addSlide, configure, markers, hotspots, removeGroup, removeSlide, run, stop;
  bool operator==(const ComposerEnables&) const = default;
};
ComposerEnables SlideComposerEnables(bool playing, bool slideSelected, bool groupsExist, bool slidesListed);

}  // namespace media
