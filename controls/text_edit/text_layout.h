#pragma once
// The text edit's text without a window: breaking it into lines for a width, finding
// the line and the x of a character, the character under an x, the selection with its
// anchor, and replacing the selection within a maximum length. Character widths come
// from the owner and are kept per character, so a layout costs one pass over the text,
// and laying out again after an edit costs the lines the edit changed.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kz::text_edit {

constexpr int32_t kMaxTextLength = 1 << 24;  // characters; longer texts are refused

struct Line {
  int32_t start = 0, length = 0;  // length leaves out the line's hard break
  int32_t width = 0;
  // The last index read to decide where the line ends (the text's length when its end was
  // reached): an edit before it leaves the line as it is.
  int32_t reach = 0;
};

// The pixel width of one character; negative when it cannot be measured.
using CharWidth = std::function<int(char16_t)>;

bool is_hard_break(char16_t c);

class Layout {
 public:
  // A new source of widths forgets the widths kept so far.
  void set_char_width(CharWidth width);
  // Multi-line texts break at hard breaks and, when wrap_width > 0, where a line would
  // pass it (after a space or tab, or inside a word wider than the width). Single-line
  // texts are one line. False when a width could not be measured (no lines then).
  bool layout(const std::u16string& text, bool multi_line, int wrap_width);
  // The multi-line layout again after the characters [from, from + removed) of the text
  // laid out last became the inserted characters from `from` on in text, at the same
  // wrap width: breaks only the lines from the first the edit could change up to where
  // the lines meet the old ones again, and moves the rest.
  bool relayout(const std::u16string& text, int wrap_width, int32_t from, int32_t removed, int32_t inserted);
  // How many lines the last layout or relayout broke.
  int lines_laid() const { return laid_; }

  const std::vector<Line>& lines() const { return lines_; }
  // The line that shows the caret at index: the last line starting at or before it.
  int line_of(int32_t index) const;
  // Width of characters from..to - 1 of text.
  int width_of(const std::u16string& text, int32_t from, int32_t to);
  // The character index under x (relative to the line's origin) on line: a character
  // counts for the index after it from its middle on.
  int32_t index_at(const std::u16string& text, int line, int x);
  int char_width(char16_t c);

 private:
  // One line from start, and where the next begins; last when no line follows.
  struct Broken {
    Line line;
    int32_t next = 0;
    bool last = false;
  };
  Broken break_line(const std::u16string& text, int32_t start, int wrap_width);

  CharWidth width_;
  std::vector<int32_t> widths_;  // by character; -1 until measured
  std::vector<Line> lines_;
  std::vector<Line> fresh_;  // the lines a relayout breaks, before they replace the old ones
  int laid_ = 0;
  bool failed_ = false;
};

// The selection: start <= end; the anchor is the end where a press or a shifted move began.
struct Selection {
  int32_t start = 0, end = 0, anchor = 0;
  int32_t caret() const { return end > anchor ? end : start; }
  bool empty() const { return start == end; }
  void collapse(int32_t at) { start = end = anchor = at; }
  // From the anchor to index, whichever side it lies.
  void extend_to(int32_t index);
  // Left and right arrows; false when nothing changed.
  bool left(bool shift);
  bool right(bool shift, int32_t length);
};

// Replaces text[start, end) by insert, taking only as many characters as max_length
// (0: no limit) leaves room for. The result is the number of characters inserted.
int32_t replace_range(std::u16string& text, int32_t start, int32_t end, const std::u16string& insert,
                      int32_t max_length);

}  // namespace kz::text_edit
