#pragma once
// The process-wide counter from which child windows (page objects above all) take their ids in
// order of creation. It starts at 5000; every new page restarts it at 6000.
#include <cstdint>

inline constexpr int32_t kFirstChildId = 5000;
inline constexpr int32_t kFirstPageChildId = 6000;

// Returns the counter, then adds 1.
int32_t NextChildId();
// Sets the counter to 6000.
void ResetChildIds();
