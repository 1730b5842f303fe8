#pragma once
// Expected sequences of events as data, compared against what the sinks recorded
// (in the manner of Wine's ok_sequence): each row names the sink, the event and up to
// four numbers; optional rows may be missing; a failure names the caller's line.
#include <string>
#include <vector>

namespace kztest {

struct Event {
  std::string sink;
  std::string name;
  long a = 0, b = 0, c = 0, d = 0;
};

enum class Args { Ignore, Check };
enum class Presence { Required, Optional };

struct Expected {
  const char* sink;
  const char* name;
  Args args = Args::Ignore;
  long a = 0, b = 0, c = 0, d = 0;
  Presence presence = Presence::Required;
};

class EventLog {
 public:
  void add(const std::string& sink, const std::string& name, long a = 0, long b = 0, long c = 0, long d = 0) {
    events_.push_back(Event{sink, name, a, b, c, d});
  }
  void clear() { events_.clear(); }
  const std::vector<Event>& events() const { return events_; }
  // Events of one name only.
  size_t count(const std::string& name) const;
  std::string describe() const;

 private:
  std::vector<Event> events_;
};

void ok_sequence_(const char* file, int line, const EventLog& log, const std::vector<Expected>& expected);
#define ok_sequence(log, ...) ::kztest::ok_sequence_(__FILE__, __LINE__, log, __VA_ARGS__)

}  // namespace kztest
