/*
 * Splits text into lines using widths from a caller's callback. A Breaker measures the whole text
 * once to get an average character width, then next_line finds one line at a time and says where
 * the following one starts. wrap_text builds on break_lines, adding the length limit, the visible
 * counts and the closing empty line. A failed measurement ends the run at once, and break_lines
 * then empties the layout.
 */
#include "fonts/wrap/line_breaker.h"

#include <algorithm>

namespace kz::wrap {

bool is_hard_break(char16_t c) { return c == 10 || c == 13 || c == 0x2029; }
bool is_soft_break(char16_t c) { return c == 9 || c == 32; }

namespace {

class Breaker {
 public:
  Breaker(const char16_t* text, size_t n, int width, const Measure& measure)
      : text_(text), n_(n), width_(width), measure_(measure) {}

  bool run(Layout* layout) {
    long whole = 0, height = 0;
    if (!measure_(0, n_, &whole, &height)) return false;
    if (whole < 0) whole = 32767;
    // 100 characters measuring 700 give an average of 7, and a width of 210 then gives a first
    // guess of 30 characters. Both are kept at 1 or more, because next_line divides by the average
    // and needs a guess beyond p.
    average_ = n_ ? std::max<long>(1, whole / static_cast<long>(n_)) : 1;
    estimate_ = std::max<long>(1, width_ / average_);
    hard_ = static_cast<size_t>(std::find_if(text_, text_ + n_, is_hard_break) - text_);
    bool any_hard = hard_ < n_;
    size_t p = 0;
    while (p < n_) {
      Line line;
      size_t next = 0;
      // A text without hard breaks that fits is finished here with the measurement already made.
      if (p == 0 && !any_hard && whole <= width_) {
        line = {0, static_cast<int>(n_), static_cast<int>(whole), static_cast<int>(height)};
        next = n_;
      } else if (!next_line(p, &line, &next)) {
        return false;
      }
      layout->lines.push_back(line);
      layout->total_height += line.height;
      // The loop ends only if p grows, which p + 1 ensures whatever next holds.
      p = next > p ? next : p + 1;
    }
    return true;
  }

 private:
  bool width_of(size_t start, size_t end, long* width, long* height = nullptr) {
    long h = 0;
    if (!measure_(start, end - start, width, &h)) return false;
    if (height) *height = h;
    return true;
  }

  // The next hard break at or after p (n_ when there is none). Lines only move forward, so
  // each character is looked at once however many lines lie before the break.
  size_t hard_break_from(size_t p) {
    if (hard_ < p) {
      hard_ = p;
      while (hard_ < n_ && !is_hard_break(text_[hard_])) ++hard_;
    }
    return hard_;
  }

  bool next_line(size_t p, Line* line, size_t* next) {
    const size_t hard = hard_break_from(p);
    size_t end = std::min(hard, p + static_cast<size_t>(estimate_));
    long w = 0;
    if (!width_of(p, end, &w)) return false;
    while (w > width_ && end > p) {
      // With an excess of 50 and an average of 7 the end moves back 8 characters. The added 1
      // keeps the loop moving when the excess is less than one average character.
      size_t back = 1 + static_cast<size_t>((w - width_) / average_);
      end = back >= end - p ? p : end - back;
      if (!width_of(p, end, &w)) return false;
    }
    // The estimate may have fallen short, so the line grows until the next character would not
    // fit, the width is met exactly or the hard break is reached.
    while (w < width_ && end < hard) {
      long wider = 0;
      if (!width_of(p, end + 1, &wider)) return false;
      if (wider > width_) break;
      ++end;
      w = wider;
    }
    size_t line_end = end;
    *next = end;
    if (end < hard && w == width_ && is_soft_break(text_[end])) {
      *next = end + 1;  // the soft break ends the line and is used up
    } else if (end < hard) {
      // The character that did not fit may itself be the soft break.
      size_t soft = end + 1;
      while (soft > p + 1 && !is_soft_break(text_[soft - 1])) --soft;
      // With one unit per character and a width of 5, "one two" has end at 5; the search back
      // stops with soft at 4, so the line is "one" and the next starts at "two". A soft break at p
      // itself does not count, as it would leave an empty line.
      if (soft > p + 1) {
        line_end = soft - 1;
        *next = soft;
      } else {
        // A word longer than the width is split; a line keeps at least one character.
        line_end = end > p + 1 ? end - 1 : p + 1;
        *next = line_end;
      }
    } else if (hard < n_) {
      *next = hard + (text_[hard] == 13 && hard + 1 < n_ && text_[hard + 1] == 10 ? 2 : 1);
    }
    // Measured anew because line_end may differ from the end measured above.
    long width = 0, height = 0;
    if (!width_of(p, line_end, &width, &height)) return false;
    *line = {static_cast<int>(p), static_cast<int>(line_end - p), static_cast<int>(width), static_cast<int>(height)};
    return true;
  }

  const char16_t* text_;
  size_t n_;
  long width_;
  // A reference: the callback must outlive the Breaker.
  const Measure& measure_;
  long average_ = 1;
  long estimate_ = 1;
  size_t hard_ = 0;  // the first hard break at or after the last position looked from
};

}  // namespace

bool break_lines(const char16_t* text, size_t length, int width, const Measure& measure, Layout* layout) {
  *layout = Layout();
  // An empty text succeeds with no lines and without a measurement.
  if (length == 0 || Breaker(text, length, width, measure).run(layout)) return true;
  *layout = Layout();
  return false;
}

bool wrap_text(const char16_t* text, size_t length, int width, int height, const Measure& measure, Layout* layout) {
  size_t n = std::min(length, kMaxCharacters);
  if (!break_lines(text, n, width, measure, layout)) return false;
  int count = static_cast<int>(layout->lines.size());
  if (count > 0 && layout->total_height > 0) {
    int average = layout->total_height / count;
    // Five lines of 12 in a height of 40 give 40 / 12 + 1 = 4 visible lines, 48 high. The count is
    // not limited to the lines there are.
    layout->visible_count = height / average + 1;
    layout->visible_height = layout->visible_count * average;
  } else {
    layout->visible_count = count;
    layout->visible_height = 0;
  }
  // Added after the counts are worked out, so total_height does not include this line.
  if (n > 0 && is_hard_break(text[n - 1])) {
    int average = count ? layout->total_height / count : 0;
    layout->lines.push_back({static_cast<int>(n), 0, 0, average});
  }
  return true;
}

}  // namespace kz::wrap
