#pragma once
// Breaking a text into lines that fit a width: hard breaks (LF, CR, U+2029; CR LF
// counts once) always end a line, soft breaks (TAB, SPACE) are where a line may
// end, and a word wider than the width is split. Each line is found with a few
// measurements: an estimated end, corrected in steps proportional to the excess
// width, then refined one character at a time.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace kz::wrap {

struct Line {
  int start = 0, length = 0, width = 0, height = 0;
};

struct Layout {
  std::vector<Line> lines;
  int total_height = 0;
  int visible_count = 0;
  int visible_height = 0;
};

// The longest text a wrapped string's table (16-bit starts and lengths) describes.
constexpr size_t kMaxCharacters = 32766;

// Width and height of the characters start .. start + length - 1; false on failure.
using Measure = std::function<bool(size_t start, size_t length, long* width, long* height)>;

bool is_hard_break(char16_t c);
bool is_soft_break(char16_t c);

// The lines of the whole text and their total height, whatever its length (layout is
// emptied first; its visible counts stay 0). On a measuring failure the layout stays empty
// and the result is false.
bool break_lines(const char16_t* text, size_t length, int width, const Measure& measure, Layout* layout);

// The wrapped string's table: the lines of the first kMaxCharacters characters, the visible
// counts for height, and an empty last line after a final hard break. Fills layout (emptied
// first). On a measuring failure the layout stays empty and the result is false.
bool wrap_text(const char16_t* text, size_t length, int width, int height, const Measure& measure, Layout* layout);

}  // namespace kz::wrap
