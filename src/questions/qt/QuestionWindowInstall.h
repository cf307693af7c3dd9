#pragma once
// The host windows of question kinds: the frame and grey fill around a question window.
#include <cstdint>
#include <functional>

class CQtPageWindowFactory;

namespace questions {

// The host windows of the kinds takes accepts; other kinds go on to the makers installed before.
void InstallQuestionHostWindows(CQtPageWindowFactory& factory, std::function<bool(int32_t kind)> takes);

}  // namespace questions
