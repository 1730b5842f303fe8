/*
 * Walks the recorded events and the expected rows side by side, in order, and reports the first
 * disagreement as a non-fatal test failure that carries the whole log as text.
 */
#include "tests/shell/event_log.h"

#include <gtest/gtest.h>
#include <sstream>

namespace kztest {

size_t EventLog::count(const std::string& name) const {
  size_t n = 0;
  for (const Event& e : events_) n += e.name == name;
  return n;
}

std::string EventLog::describe() const {
  std::ostringstream out;
  for (const Event& e : events_)
    out << "  " << e.sink << "." << e.name << "(" << e.a << ", " << e.b << ", " << e.c << ", " << e.d << ")\n";
  return out.str();
}

namespace {

bool matches(const Event& e, const Expected& x) {
  if (e.sink != x.sink || e.name != x.name) return false;
  // With Args::Ignore, the default, the numbers written in a row are not compared.
  return x.args == Args::Ignore || (e.a == x.a && e.b == x.b && e.c == x.c && e.d == x.d);
}

}  // namespace

void ok_sequence_(const char* file, int line, const EventLog& log, const std::vector<Expected>& expected) {
  const std::vector<Event>& events = log.events();
  size_t at = 0;
  for (size_t row = 0; row < expected.size(); ++row) {
    const Expected& x = expected[row];
    if (at < events.size() && matches(events[at], x)) {
      ++at;
      continue;
    }
    // The event stays put for the next row. Matching never backtracks: an optional row followed by
    // an equal required one takes a lone event, and the required row then fails.
    if (x.presence == Presence::Optional) continue;
    ADD_FAILURE_AT(file, line) << "row " << row << ": expected " << x.sink << "." << x.name << "(" << x.a << ", " << x.b
                               << ", " << x.c << ", " << x.d << ") at event " << at << "; recorded:\n"
                               << log.describe();
    return;
  }
  // Events left after the last row fail too, so an empty expectation passes only on an empty log.
  if (at != events.size()) {
    ADD_FAILURE_AT(file, line) << "unexpected event " << at << " " << events[at].sink << "." << events[at].name
                               << "; recorded:\n"
                               << log.describe();
  }
}

}  // namespace kztest
