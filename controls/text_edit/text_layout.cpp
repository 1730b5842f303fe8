#include "controls/text_edit/text_layout.h"

#include <algorithm>
#include <cstddef>

namespace kz::text_edit {

bool is_hard_break(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x2029; }

namespace {
bool is_soft_break(char16_t c) { return c == u' ' || c == u'\t'; }
}  // namespace

// The cached widths belong to the old function, so every entry goes back to -1, meaning not
// measured.
void Layout::set_char_width(CharWidth width) {
  width_ = std::move(width);
  widths_.assign(0x10000, -1);
}

// A failed measurement returns 0 and sets failed_ but is not cached, so the next call tries again.
// Only layout() resets failed_.
int Layout::char_width(char16_t c) {
  if (widths_.empty()) widths_.assign(0x10000, -1);
  int32_t& w = widths_[c];
  if (w < 0) {
    int measured = width_ ? width_(c) : -1;
    if (measured < 0) {
      failed_ = true;
      return 0;
    }
    w = measured;
  }
  return w;
}

Layout::Broken Layout::break_line(const std::u16string& text, int32_t start, int wrap_width) {
  const int32_t n = static_cast<int32_t>(text.size());
  int32_t i = start, width = 0, last_soft = -1, width_at_soft = 0;
  int32_t end = n, next = n, reach = n;  // the line's end, where the next starts, the last index read
  bool broke = false;
  while (i < n) {
    char16_t c = text[static_cast<size_t>(i)];
    if (is_hard_break(c)) {
      end = i;
      bool pair = c == u'\r' && i + 1 < n && text[static_cast<size_t>(i) + 1] == u'\n';
      reach = c == u'\r' ? i + 1 : i;  // a CR looks at what follows it
      next = i + 1 + (pair ? 1 : 0);
      broke = true;
      break;
    }
    int w = char_width(c);
    if (failed_) return {};
    if (wrap_width > 0 && width + w > wrap_width && i > start) {
      reach = i;
      if (!is_soft_break(c) && last_soft >= start) {
        end = next = last_soft + 1;
        width = width_at_soft;
      } else {
        // Blanks at the break stay on the line they end.
        next = i;
        while (next < n && is_soft_break(text[static_cast<size_t>(next)])) ++next;
        end = reach = next;
      }
      broke = true;
      break;
    }
    width += w;
    if (is_soft_break(c)) last_soft = i, width_at_soft = width;
    ++i;
  }
  Broken b{{start, end - start, width, reach}, next, false};
  // After a final break comes one more, empty line; a wrap at the very end has none.
  b.last = !broke || next > n || (next == n && !is_hard_break(text[static_cast<size_t>(n) - 1]));
  return b;
}

bool Layout::layout(const std::u16string& text, bool multi_line, int wrap_width) {
  lines_.clear();
  failed_ = false;
  laid_ = 0;
  const int32_t n = static_cast<int32_t>(text.size());
  if (!multi_line) {
    lines_.push_back({0, n, width_of(text, 0, n), n});
    laid_ = 1;
    if (failed_) lines_.clear();
    return !failed_;
  }
  for (int32_t start = 0;;) {
    Broken b = break_line(text, start, wrap_width);
    if (failed_) return lines_.clear(), false;
    lines_.push_back(b.line);
    ++laid_;
    if (b.last) break;
    start = b.next;
  }
  return true;
}

bool Layout::relayout(const std::u16string& text, int wrap_width, int32_t from, int32_t removed, int32_t inserted) {
  if (lines_.empty()) return layout(text, true, wrap_width);
  failed_ = false;
  laid_ = 0;
  // The first line whose breaking read the edited place; every line before it stands.
  auto first = std::partition_point(lines_.begin(), lines_.end(), [&](const Line& l) { return l.reach < from; });
  const size_t j = first == lines_.end() ? lines_.size() - 1 : static_cast<size_t>(first - lines_.begin());
  const int32_t delta = inserted - removed;
  fresh_.clear();
  size_t k = j;  // the old line that a line starting here would be
  bool met = false;
  for (int32_t start = lines_[j].start;;) {
    // Past the edit, a line that starts where an old one started (moved) is that old line,
    // and so is every line after it.
    if (start >= from + inserted) {
      const int32_t old_start = start - delta;
      while (k < lines_.size() && lines_[k].start < old_start) ++k;
      if (k < lines_.size() && lines_[k].start == old_start && old_start >= from + removed) {
        met = true;
        break;
      }
    }
    Broken b = break_line(text, start, wrap_width);
    if (failed_) return lines_.clear(), false;
    fresh_.push_back(b.line);
    ++laid_;
    if (b.last) break;
    start = b.next;
  }
  const size_t kept_from = met ? k : lines_.size();
  for (size_t i = kept_from; i < lines_.size(); ++i) {
    lines_[i].start += delta;
    lines_[i].reach += delta;
  }
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(j),
               lines_.begin() + static_cast<std::ptrdiff_t>(kept_from));
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(j), fresh_.begin(), fresh_.end());
  return true;
}

int Layout::line_of(int32_t index) const {
  if (lines_.empty()) return -1;
  auto it = std::upper_bound(lines_.begin(), lines_.end(), index, [](int32_t i, const Line& l) { return i < l.start; });
  return it == lines_.begin() ? 0 : static_cast<int>(it - lines_.begin()) - 1;
}

int Layout::width_of(const std::u16string& text, int32_t from, int32_t to) {
  int w = 0;
  to = std::min<int32_t>(to, static_cast<int32_t>(text.size()));
  for (int32_t i = std::max<int32_t>(from, 0); i < to; ++i) {
    char16_t c = text[static_cast<size_t>(i)];
    if (!is_hard_break(c)) w += char_width(c);
  }
  return w;
}

// Rounds to the nearer character edge: with widths of 10, x 14 gives index 1 and x 15 gives 2.
int32_t Layout::index_at(const std::u16string& text, int line, int x) {
  if (line < 0 || line >= static_cast<int>(lines_.size())) return 0;
  const Line& l = lines_[static_cast<size_t>(line)];
  if (x <= 0) return l.start;
  int w = 0;
  for (int32_t i = l.start; i < l.start + l.length; ++i) {
    int cw = char_width(text[static_cast<size_t>(i)]);
    if (w + cw > x) return (x - w) * 2 < cw ? i : i + 1;
    w += cw;
  }
  return l.start + l.length;
}

void Selection::extend_to(int32_t index) {
  if (index < anchor) {
    start = index, end = anchor;
  } else {
    start = anchor, end = index;
  }
}

// Without shift the step starts from the moving end: 2 to 5 anchored at 2 collapses to 4. Returns
// false when nothing changed, as at index 0.
bool Selection::left(bool shift) {
  Selection before = *this;
  if (!shift) {
    if (!empty() && anchor < end) {
      collapse(end - 1);
    } else {
      collapse(std::max(start - 1, 0));
    }
  } else if (start < anchor || empty()) {
    start = std::max(start - 1, 0);
  } else {
    end = end - 1;
  }
  return before.start != start || before.end != end || before.anchor != anchor;
}

bool Selection::right(bool shift, int32_t length) {
  Selection before = *this;
  if (!shift) {
    if (!empty() && anchor < end) {
      collapse(std::min(end + 1, length));
    } else {
      collapse(std::min(start + 1, length));
    }
  } else if (end > anchor || empty()) {
    end = std::min(end + 1, length);
  } else {
    start = start + 1;
  }
  return before.start != start || before.end != end || before.anchor != anchor;
}

// Returns how many units were inserted, which may be fewer than given. With 8 units, replacing 2
// to 4 by 5 units under a maximum of 10 keeps 6 and inserts 4. The range is removed even if
// nothing fits.
int32_t replace_range(std::u16string& text, int32_t start, int32_t end, const std::u16string& insert,
                      int32_t max_length) {
  const int32_t n = static_cast<int32_t>(text.size());
  start = std::clamp(start, 0, n);
  end = std::clamp(end, start, n);
  int32_t room = static_cast<int32_t>(insert.size());
  int32_t kept = n - (end - start);
  int32_t limit = max_length > 0 ? max_length : kMaxTextLength;
  room = std::max(0, std::min(room, limit - kept));
  text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), insert, 0, static_cast<size_t>(room));
  return room;
}

}  // namespace kz::text_edit
