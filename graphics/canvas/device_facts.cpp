/*
 * Keeps an atomic count of display changes; relaxed order publishes no other data with it.
 */
#include "graphics/canvas/device_facts.h"

#include <atomic>

namespace kz {

namespace {
std::atomic<unsigned> changes{0};
}  // namespace

void note_display_change() { changes.fetch_add(1, std::memory_order_relaxed); }

unsigned display_changes() { return changes.load(std::memory_order_relaxed); }

}  // namespace kz
