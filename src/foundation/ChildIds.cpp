/*
 * Draws ids from an atomic counter, so concurrent callers get different ones between resets.
 */
#include "foundation/ChildIds.h"

#include <atomic>

namespace {
std::atomic<int32_t> g_nextChildId{kFirstChildId};
}

int32_t NextChildId() { return g_nextChildId.fetch_add(1); }

void ResetChildIds() { g_nextChildId.store(kFirstPageChildId); }
