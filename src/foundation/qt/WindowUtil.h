#pragma once
// Helpers over windows, controls and list views.
#include <QImage>
#include <cstdint>
#include <functional>

#include "foundation/Rect.h"
#include "platform/Color.h"

class QByteArray;

class QAbstractItemView;
class QWidget;

// The property that marks a control as the first of a group of controls (a dialog layout's
// group mark). EnableGroup and ShowGroup stop before the next control that has it.
inline constexpr char kGroupStartProperty[] = "groupStart";
void SetGroupStart(QWidget* control, bool start = true);

// Every child window of the parent enabled or disabled, shown (show 1) or hidden.
void EnableChildren(QWidget* parent, int enable);
void ShowChildren(QWidget* parent, int show);
// The control and the controls after it up to, not including, the next one that starts a
// group. ShowGroup hides for show command 0 and shows for any other.
void EnableGroup(QWidget* control, int enable);
void ShowGroup(QWidget* control, int showCommand);

// Sends a message with its two parameters at once to every child window of the parent. It
// arrives as a window-data record (platform/qt/WindowData.h) whose kind is the message number
// and whose data carries the parameters; WindowMessageParams reads them back.
void SendToChildren(QWidget* parent, uint32_t message, uint64_t wparam, int64_t lparam);
bool WindowMessageParams(const QByteArray& data, uint64_t& wparam, int64_t& lparam);

// The colour dialog, preset with the colour; the chosen colour after OK, else the given one.
// With full 0 the dialog offers the basic and stored colours only, without the part where new
// colours are defined.
platform::ColorRef PickColor(platform::ColorRef colour, int full);

// A rectangle whose left and top centre a width x height area on the window's screen rectangle
// ((0, 0) without a window) and whose right and bottom hold the width and height.
CRect CenteredRect(const QWidget* window, int32_t width, int32_t height);
// Moves the window to the middle of its screen.
void CenterWindowOnScreen(QWidget* window);
// Centres the window over the other one, kept on the screen: never left of or above its
// corner, never past its right or bottom edge.
void CenterWindowOver(QWidget* window, const QWidget* other);

// The display's resolution; 0 when there is no display.
int GetScreenSize(int32_t& width, int32_t& height);
// The display's bits per pixel, 15 for a 16-bit display whose green and blue channels each show
// exactly 32 levels.
int GetColorDepth();
// The depth GetColorDepth reports for a display of `depth` bits whose pixels have `format`.
int ColorDepthFor(int depth, QImage::Format format);
// How many levels each channel of the pixel format shows, found by writing the 256 greys and
// counting the different values read back.
void CountColorLevels(QImage::Format format, int& red, int& green, int& blue);

// The desktop's alert sound; the type (0 the default) is not told apart here.
void Beep(uint32_t type);
// Takes the place of the sound while set (tests count the beeps); an empty hook gives the sound
// back.
void SetBeepHook(std::function<void(uint32_t type)> hook);

// List views (a table or tree of rows).
// Sizes each column 0..lastColumn to the larger of its content width (at least 25 pixels) and
// its header width.
void AutoSizeListColumns(QAbstractItemView* list, int lastColumn);
// Extended list styles: full-row selection (0x20) and grid lines (0x1) take effect. Returns the
// previous styles; 0 for a missing list.
inline constexpr uint32_t kListGridLines = 0x1;
inline constexpr uint32_t kListFullRowSelect = 0x20;
uint32_t SetListExtendedStyle(QAbstractItemView* list, uint32_t style);
// Iteration over the selected rows: the first selected row's index + 1 (0 when none or without
// a list); then GetNextSelected returns position - 1 and moves position to the next selected
// row's index + 1 (0 after the last).
int GetSelectedCount(const QAbstractItemView* list);
int GetNextSelected(const QAbstractItemView* list, int& position);
