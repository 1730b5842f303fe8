/*
 * Breaks a text into lines for one font, width and height, reports the line counts, sizes and
 * positions, and draws the lines justified on a canvas. The setters only store a value and set
 * dirty_; the line getters and Draw go through rewrapped(), which calls rewrap() while that flag
 * is set. rewrap() has the font manager measure pieces of the text and fills layout_, which the
 * readers then share. The BSTR and ICanvas overloads forward to the HostString and IUnknown ones.
 */
#include "fonts/wrap/wrapped_string.h"

#include <algorithm>
#include <climits>
#include <string>

#include "fonts/manager/font_services.h"
#include "fonts/text_range.h"
#include "graphics/canvas/canvas_internal.h"
#include "module/automation.h"

namespace kz {

CWrappedString::CWrappedString(Module* module) : ObjectBase(module) {
  font_manager(module, fonts_.put());
  text_.assign(module->empty_string());
}

STDMETHODIMP CWrappedString::get_WrappedString(HostString** result) { return copy_out(text_, result); }

STDMETHODIMP CWrappedString::put_WrappedString(HostString* value) {
  // A null value is stored as the module's empty string. Unlike the font and the bounds, the text
  // is not compared first, so setting the same text again also forces a rewrap.
  text_.assign(value ? value : module()->empty_string());
  dirty_ = true;
  return S_OK;
}

STDMETHODIMP CWrappedString::get_CurrentFont(long* result) {
  if (!result) return E_POINTER;
  *result = font_;
  return S_OK;
}

STDMETHODIMP CWrappedString::put_CurrentFont(long value) {
  if (value != font_) {
    font_ = value;
    dirty_ = true;
  }
  return S_OK;
}

// dirty_ is cleared only at the end, so after a failure the next reader tries again. wraps_ counts
// failed attempts too.
HRESULT CWrappedString::rewrap() {
  ++wraps_;
  // The old lines go first because layout_value reads layout_ even after a failure.
  layout_ = wrap::Layout();
  if (!fonts_) return E_FAIL;
  std::u16string text = code_units(text_.get());
  // The callback can only answer true or false, so the HRESULT of the last measurement is kept
  // outside it for rewrap to return.
  HRESULT failure = S_OK;
  wrap::Measure measure = [&](size_t start, size_t length, long* w, long* h) {
    failure = fonts_->GetStringBounds(font_, text_.get(), static_cast<long>(start), static_cast<long>(length), w, h);
    return SUCCEEDED(failure);
  };
  if (!wrap::wrap_text(text.data(), text.size(), width_, height_, measure, &layout_)) return failure;
  dirty_ = false;
  return S_OK;
}

// The counts and heights are 16-bit for scripts: a text taller than that (4682 lines of 7
// pixels) reads as the largest height, never as a negative one.
template <class Value>
HRESULT CWrappedString::layout_value(short* result, Value value) {
  if (!result) return E_POINTER;
  HRESULT hr = rewrapped();
  *result = static_cast<short>(std::min<long>(static_cast<long>(value(layout_)), SHRT_MAX));
  return hr;
}

STDMETHODIMP CWrappedString::get_TotalLineCount(short* result) {
  return layout_value(result, [](const wrap::Layout& l) { return l.lines.size(); });
}
STDMETHODIMP CWrappedString::get_TotalLineHeight(short* result) {
  return layout_value(result, [](const wrap::Layout& l) { return l.total_height; });
}
STDMETHODIMP CWrappedString::get_VisibleLineCount(short* result) {
  return layout_value(result, [](const wrap::Layout& l) { return l.visible_count; });
}
STDMETHODIMP CWrappedString::get_VisibleLineHeight(short* result) {
  return layout_value(result, [](const wrap::Layout& l) { return l.visible_height; });
}

STDMETHODIMP CWrappedString::GetBounds(short* width, short* height) {
  if (!width || !height) return E_POINTER;
  *width = width_;
  *height = height_;
  return S_OK;
}

STDMETHODIMP CWrappedString::SetBounds(short width, short height) {
  // Clamping comes before the comparison, so a width of -5 on bounds already 0 wide counts as no
  // change.
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (width != width_ || height != height_) {
    width_ = width;
    height_ = height;
    dirty_ = true;
  }
  return S_OK;
}

STDMETHODIMP CWrappedString::GetLineInformation(short line, short* startCharacter, short* length, short* lineWidth,
                                                short* lineHeight) {
  if (!startCharacter || !length || !lineWidth || !lineHeight) return E_POINTER;
  *startCharacter = *length = *lineWidth = *lineHeight = 0;
  HRESULT hr = rewrapped();
  if (FAILED(hr)) return hr;
  if (line < 0 || static_cast<size_t>(line) >= layout_.lines.size()) return E_FAIL;
  const wrap::Line& l = layout_.lines[static_cast<size_t>(line)];
  *startCharacter = static_cast<short>(l.start);
  *length = static_cast<short>(l.length);
  *lineWidth = static_cast<short>(l.width);
  *lineHeight = static_cast<short>(l.height);
  return S_OK;
}

STDMETHODIMP CWrappedString::Draw(IUnknown* canvas, short xOff, short yOff,
                                  HorizontalJustificationConstants hJustification,
                                  VerticalJustificationConstants vJustification) {
  Ref<ICanvasInternal> target;
  if (!canvas || FAILED(canvas->QueryInterface(__uuidof(ICanvasInternal), target.put_void()))) return E_FAIL;
  HRESULT hr = rewrapped();
  if (FAILED(hr)) return hr;
  // DrawTextRange draws in the canvas's current font, so that font is borrowed here and put back
  // after the loop, even when a line failed.
  long saved_font = 0;
  target->get_CurrentFont(&saved_font);
  target->put_CurrentFont(font_);
  int count = static_cast<int>(layout_.lines.size());
  bool all = count < layout_.visible_count;
  int drawn = all ? count : layout_.visible_count;
  int h = all ? layout_.total_height : layout_.visible_height;
  int top = 0, first = 0;
  switch (vJustification) {
    case KZ_VJUST_TOP: break;
    case KZ_VJUST_BOTTOM:
      top = height_ - h;
      first = all ? 0 : count - layout_.visible_count;
      break;
    default:  // centred, and justified drawn alike
      top = (height_ - h) >> 1;
      // Keeps the middle: 10 lines with 4 visible start at 5 - 2 = 3. When all lines are drawn the
      // halves are equal and first is 0.
      first = count / 2 - drawn / 2;
      break;
  }
  if (first < 0) first = 0;
  for (int i = first; i < first + drawn && i < count && SUCCEEDED(hr); ++i) {
    const wrap::Line& line = layout_.lines[static_cast<size_t>(i)];
    // Each width is halved on its own when centring: bounds of 100 and a line of 51 give 50 - 25 =
    // 25, not 24.
    int x = hJustification == KZ_HJUST_LEFT    ? 0
            : hJustification == KZ_HJUST_RIGHT ? width_ - line.width
                                               : width_ / 2 - line.width / 2;
    hr = target->DrawTextRange(static_cast<short>(x + xOff), static_cast<short>(top + yOff), text_.get(), line.start,
                               line.length);
    top += line.height;
  }
  target->put_CurrentFont(saved_font);
  return hr;
}

STDMETHODIMP CWrappedString::get_WrappedString(BSTR* result) {
  return string_result(result, [&](HostString** text) { return get_WrappedString(text); });
}

STDMETHODIMP CWrappedString::put_WrappedString(BSTR value) {
  // A failed conversion returns before the stored text or dirty_ is touched.
  HostText text(module(), value);
  if (FAILED(text.status())) return text.status();
  return put_WrappedString(text.get());
}

STDMETHODIMP CWrappedString::Draw(ICanvas* canvas, short xOff, short yOff,
                                  HorizontalJustificationConstants hJustification,
                                  VerticalJustificationConstants vJustification) {
  // The cast selects the IUnknown overload; without it this method would call itself forever.
  return Draw(static_cast<IUnknown*>(canvas), xOff, yOff, hJustification, vJustification);
}

}  // namespace kz
