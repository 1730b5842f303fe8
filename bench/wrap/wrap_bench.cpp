// Line breaking of one long text, from 1,000 to 1,000,000 characters, measured by the module's
// font manager with the built-in font (bench/ratio.h: five runs, the two sides interleaved):
// the line breaker against one measurement of the whole text, the least any wrapping does.
// Linear wrapping keeps the ratio flat; the growth exponent of the time a character between
// 1,000 and 1,000,000 is printed at the end. Through CWrappedString (at most 32,766
// characters) for the sizes it takes.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "bench/ratio.h"
#include "fonts/manager/font_manager_internal.h"
#include "fonts/wrap/line_breaker.h"
#include "tests/test_host.h"

namespace {

constexpr long kFont = 0x01000000;  // the first built-in font
constexpr int kColumn = 160;

// Appends whole 57-character pieces until the text is long enough, then cuts it to the exact
// length, so the text may end in the middle of a word.
std::u16string words_of(size_t length, bool paragraphs) {
  std::u16string text;
  const std::u16string piece = u"lorem ipsum dolor sit amet, consectetur adipiscing elit. ";
  while (text.size() < length) {
    text += piece;
    // The remainder falls below 57 just once for each multiple of 2,000 crossed. 35 pieces make
    // 1,995 characters and add no break; the 36th makes 2,052, remainder 52, and gets one. The
    // first piece leaves 57, which is not below 57, so the text does not open with a break.
    if (paragraphs && text.size() % 2000 < piece.size()) text += u"\n";
  }
  text.resize(length);
  return text;
}

}  // namespace

int main() {
  CoInitialize(nullptr);
  {
    // The inner block ends before CoUninitialize, so the references held here are released while
    // COM is still initialised.
    kztest::ModuleHost host;
    kztest::Ref<IShell> shell;
    kztest::Ref<IFontManager> manager;
    kztest::Ref<kz::IFontManagerInternal> fonts;
    if (FAILED(host.status()) || FAILED(host.create(L"CShell", shell.put())) ||
        FAILED(shell->get_FontManager(manager.put())) ||
        FAILED(manager->QueryInterface(__uuidof(kz::IFontManagerInternal), fonts.put_void()))) {
      std::printf("cannot load the module\n");
      return 1;
    }
    for (bool paragraphs : {false, true}) {
      std::printf("%s, %d-pixel column\n",
                  paragraphs ? "words, a hard break every 2,000 characters" : "words, no hard break", kColumn);
      double first_per_character = 0;
      const size_t lengths[] = {1000, 4000, 32000, 250000, 1000000};
      for (size_t length : lengths) {
        std::u16string text = words_of(length, paragraphs);
        kztest::Ref<HostString> string;
        host.runtime()->CreateStringW(reinterpret_cast<const WCHAR*>(text.data()), static_cast<UINT>(text.size()),
                                      string.put());
        // Offsets from the breaker index the host string, so it must hold the same characters as
        // the buffer given to break_lines. A failed measurement is passed on as false.
        kz::wrap::Measure measure = [&](size_t start, size_t count, long* w, long* h) {
          return SUCCEEDED(
              fonts->GetStringBounds(kFont, string.get(), static_cast<long>(start), static_cast<long>(count), w, h));
        };
        // Declared outside the timed code because its line count is read after the runs.
        kz::wrap::Layout layout;
        // Keeps the characters per run near 200,000: 200 rounds at 1,000 characters, 6 at 32,000.
        // At 250,000 and above the division gives 0, and the maximum raises it to one round.
        const int rounds = static_cast<int>(std::max<size_t>(1, 200000 / length));
        char name[64];
        std::snprintf(name, sizeof name, "break_lines, %zu characters", length);
        kzbench::Ratio r = kzbench::report_ratio(
            name, rounds, "wrap", [&] { kz::wrap::break_lines(text.data(), text.size(), kColumn, measure, &layout); },
            "measure",
            [&] {
              long w = 0, h = 0;
              measure(0, text.size(), &w, &h);
            });
        double per_character = r.ours_mean / static_cast<double>(length);
        std::printf("%-46s %zu lines, %.2f us a line\n", "", layout.lines.size(),
                    r.ours_mean / static_cast<double>(layout.lines.size()));
        if (length == lengths[0]) {
          first_per_character = per_character;
        } else if (length == lengths[4]) {
          // The lengths differ by a factor of 1,000, hence the divisor. An unchanged time per
          // character gives 1, which is linear; one that grew 1,000 times gives 2, which is
          // quadratic.
          std::printf("%-46s growth exponent from 1,000 characters: %.3f\n", "",
                      1 + std::log(per_character / first_per_character) / std::log(1000.0));
        }
      }
    }
    kztest::Ref<IWrappedString> wrapped;
    host.create(L"CWrappedString", wrapped.put());
    wrapped->put_CurrentFont(kFont);
    wrapped->SetBounds(kColumn, 100);
    std::printf("CWrappedString, words, no hard break\n");
    for (size_t length : {1000, 4000, 32000}) {
      std::u16string text = words_of(length, false);
      // Two strings with equal characters, so that each round can hand over a different BSTR while
      // the work stays the same.
      BSTR texts[2] = {SysAllocStringLen(reinterpret_cast<const WCHAR*>(text.data()), static_cast<UINT>(length)),
                       SysAllocStringLen(reinterpret_cast<const WCHAR*>(text.data()), static_cast<UINT>(length))};
      kztest::Ref<HostString> string;
      host.runtime()->CreateStringW(reinterpret_cast<const WCHAR*>(text.data()), static_cast<UINT>(length),
                                    string.put());
      int turn = 0;
      char name[64];
      std::snprintf(name, sizeof name, "TotalLineCount, %zu characters", length);
      kzbench::report_ratio(
          name, static_cast<int>(200000 / length), "wrapped",
          [&] {
            short count = 0;
            // The turn flips before it is used, so the first round passes texts[1] and the next
            // texts[0].
            wrapped->put_WrappedString(texts[turn ^= 1]);  // a new text: wrapped again
            wrapped->get_TotalLineCount(&count);
          },
          "measure",
          [&] {
            long w = 0, h = 0;
            fonts->GetStringBounds(kFont, string.get(), 0, static_cast<long>(length), &w, &h);
          });
      // An input BSTR stays the caller's under COM rules, so both are freed here, after the last
      // round.
      SysFreeString(texts[0]);
      SysFreeString(texts[1]);
    }
  }
  CoUninitialize();
  return 0;
}
