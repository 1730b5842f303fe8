#include "controls/text_edit/text_edit.h"

#include <algorithm>
#include <utility>

#include "module/automation.h"
#include "module/module.h"

namespace kz {

namespace {

std::u16string from_bstr(BSTR text) {
  return text ? std::u16string(reinterpret_cast<const char16_t*>(text), SysStringLen(text)) : std::u16string();
}

HRESULT to_bstr_out(const std::u16string& text, size_t from, size_t count, BSTR* result) {
  if (!result) return E_POINTER;
  *result = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data() + from), static_cast<UINT>(count));
  return *result ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

HRESULT CTextEdit::put_color(Color& color, long value) {
  if (color.logical == value) return S_OK;
  long drawn = value;
  if (shell_) shell_->TranslateColor(value, &drawn);
  color = {value, drawn};
  if (window_) relayout_and_invalidate();
  return S_OK;
}

#define KZ_TEXT_EDIT_COLOR(Name, member)                                                       \
  STDMETHODIMP CTextEdit::get_##Name(long* value) { return value_out(value, member.logical); } \
  STDMETHODIMP CTextEdit::put_##Name(long value) { return put_color(member, value); }
KZ_TEXT_EDIT_COLOR(BackColor, back_)
KZ_TEXT_EDIT_COLOR(BackColorDisabled, back_disabled_)
KZ_TEXT_EDIT_COLOR(BackColorSelected, back_selected_)
KZ_TEXT_EDIT_COLOR(ForeColor, fore_)
KZ_TEXT_EDIT_COLOR(ForeColorDisabled, fore_disabled_)
KZ_TEXT_EDIT_COLOR(ForeColorSelected, fore_selected_)
KZ_TEXT_EDIT_COLOR(UnderlineColor, underline_color_)
KZ_TEXT_EDIT_COLOR(UnderlineColorDisabled, underline_disabled_)
KZ_TEXT_EDIT_COLOR(UnderlineColorSelected, underline_selected_)
#undef KZ_TEXT_EDIT_COLOR

STDMETHODIMP CTextEdit::get_CaretColor(long* value) { return value_out(value, caret_color_.logical); }
STDMETHODIMP CTextEdit::put_CaretColor(long value) {
  HRESULT hr = put_color(caret_color_, value);
  if (SUCCEEDED(hr) && caret_shows() && sel_.empty() && shell_) shell_->put_CaretColor(caret_color_.drawn);
  return hr;
}

STDMETHODIMP CTextEdit::get_AlignmentHorizontal(long* value) { return value_out(value, align_h_); }
STDMETHODIMP CTextEdit::put_AlignmentHorizontal(long value) {
  if (value < 0 || value > 2) return E_INVALIDARG;  // justified lines are not offered
  if (value == align_h_) return S_OK;
  align_h_ = value;
  relayout_and_invalidate();
  update_caret();
  return S_OK;
}
STDMETHODIMP CTextEdit::get_AlignmentVertical(long* value) { return value_out(value, align_v_); }
STDMETHODIMP CTextEdit::put_AlignmentVertical(long value) {
  if (value < 0 || value > 2) return E_INVALIDARG;
  if (value == align_v_) return S_OK;
  align_v_ = value;
  relayout_and_invalidate();
  update_caret();
  return S_OK;
}
STDMETHODIMP CTextEdit::get_UnderlineStyle(long* value) { return value_out(value, underline_); }
STDMETHODIMP CTextEdit::put_UnderlineStyle(long value) {
  if (value < 0 || value > 2) return E_INVALIDARG;
  if (value == underline_) return S_OK;
  underline_ = value;
  relayout_and_invalidate();
  return S_OK;
}
STDMETHODIMP CTextEdit::get_ScrollBars(long* value) { return value_out(value, scroll_bars_); }
STDMETHODIMP CTextEdit::put_ScrollBars(long value) {
  if (value < 0 || value > 3) return E_INVALIDARG;
  if (value == scroll_bars_) return S_OK;
  scroll_bars_ = value;
  if (multi_) relayout_and_invalidate();
  return S_OK;
}
STDMETHODIMP CTextEdit::get_Appearance(long* value) { return value_out(value, appearance_); }
STDMETHODIMP CTextEdit::put_Appearance(long value) {
  if (value < -1 || value > 5) return E_INVALIDARG;
  if (value == appearance_) return S_OK;
  appearance_ = value;
  if (bar_) bar_->put_Appearance(static_cast<short>(value));
  relayout_and_invalidate();
  return S_OK;
}

STDMETHODIMP CTextEdit::get_CurrentFont(long* value) { return value_out(value, current_font_); }
STDMETHODIMP CTextEdit::put_CurrentFont(long value) { return value == current_font_ ? S_OK : take_font(value); }

STDMETHODIMP CTextEdit::ApplyFont(long font) { return take_font(font); }

// Measures the font anew: the widths kept for the font the box had may not fit the one the
// handle names now.
HRESULT CTextEdit::take_font(long value) {
  // 0 is the module's default font; any other handle must be one a foundry knows.
  long size = 0;
  if (value != 0 && (!fonts_ || FAILED(fonts_->GetFontSize(value, &size)))) return E_INVALIDARG;
  current_font_ = value;
  line_h_ = 0;
  layout_.set_char_width(layout_char_width());
  text_dirty_ = true;
  relayout_and_invalidate();
  update_caret();
  return S_OK;
}

STDMETHODIMP CTextEdit::get_MarginSize(short* value) { return value_out(value, margin_); }
STDMETHODIMP CTextEdit::put_MarginSize(short value) {
  if (value < 0) return E_INVALIDARG;
  if (value == margin_) return S_OK;
  margin_ = value;
  relayout_and_invalidate();
  return S_OK;
}

STDMETHODIMP CTextEdit::get_MaxLength(long* value) { return value_out(value, max_length_); }
STDMETHODIMP CTextEdit::put_MaxLength(long value) {
  if (value < 0 || value > text_edit::kMaxTextLength) return E_INVALIDARG;
  if (value == max_length_) return S_OK;
  max_length_ = value;  // the text already there stays as it is
  relayout_and_invalidate();
  return S_OK;
}

STDMETHODIMP CTextEdit::get_MultiLine(uint8_t* value) { return value_out(value, multi_ ? 0xFF : 0); }
STDMETHODIMP CTextEdit::put_MultiLine(uint8_t value) {
  bool on = value != 0;
  if (on == multi_) return S_OK;
  multi_ = on;
  text_dirty_ = true;
  h_offset_ = v_offset_ = 0;
  relayout_and_invalidate();
  update_caret();
  return S_OK;
}
STDMETHODIMP CTextEdit::get_MultiLine(VARIANT_BOOL* value) { return bool_out(value, multi_); }
STDMETHODIMP CTextEdit::put_MultiLine(VARIANT_BOOL value) { return put_MultiLine(to_flag(value)); }

STDMETHODIMP CTextEdit::get_Locked(uint8_t* value) { return value_out(value, locked_ ? 0xFF : 0); }
STDMETHODIMP CTextEdit::put_Locked(uint8_t value) {
  bool on = value != 0;
  if (on == locked_) return S_OK;
  locked_ = on;
  if (locked_ && window_) {
    window_->ReleaseCaret();
  } else if (focused_ && enabled_) {
    update_caret();
  }
  invalidate();
  return S_OK;
}
STDMETHODIMP CTextEdit::get_Locked(VARIANT_BOOL* value) { return bool_out(value, locked_); }
STDMETHODIMP CTextEdit::put_Locked(VARIANT_BOOL value) { return put_Locked(to_flag(value)); }

STDMETHODIMP CTextEdit::get_Enabled(VARIANT_BOOL* value) { return bool_out(value, enabled_); }
STDMETHODIMP CTextEdit::put_Enabled(VARIANT_BOOL value) {
  if (!window_) {
    enabled_ = value != VARIANT_FALSE;
    return S_OK;
  }
  return window_->put_Enabled(value);  // EnabledStateChanged brings the flag
}

HRESULT CTextEdit::set_text(std::u16string text) {
  if (text.size() > static_cast<size_t>(text_edit::kMaxTextLength)) return E_INVALIDARG;
  if (text.find(u'\0') != std::u16string::npos) return E_INVALIDARG;  // a NUL would end the text for others
  if (max_length_ > 0 && static_cast<long>(text.size()) > max_length_) text.resize(static_cast<size_t>(max_length_));
  text_ = std::move(text);
  sel_.collapse(0);
  h_offset_ = 0;
  top_line_ = 0;
  rebuild_display();
  RecalcLayout();
  update_caret();
  invalidate();
  remember_caret();
  fire_text_changed();
  return S_OK;
}

STDMETHODIMP CTextEdit::get_text(HostString** value) { return make_string(text_, value); }
STDMETHODIMP CTextEdit::put_text(HostString* value) {
  std::u16string text;
  HRESULT hr = text_of(value, &text);
  return FAILED(hr) ? hr : set_text(std::move(text));
}
STDMETHODIMP CTextEdit::get_text(BSTR* value) { return to_bstr_out(text_, 0, text_.size(), value); }
STDMETHODIMP CTextEdit::put_text(BSTR value) { return set_text(from_bstr(value)); }

STDMETHODIMP CTextEdit::get_SelText(HostString** value) {
  return make_string(text_.substr(static_cast<size_t>(sel_.start), static_cast<size_t>(sel_.end - sel_.start)), value);
}
STDMETHODIMP CTextEdit::put_SelText(HostString* value) {
  std::u16string text;
  HRESULT hr = text_of(value, &text);
  if (FAILED(hr)) return hr;
  if (text.find(u'\0') != std::u16string::npos) return E_INVALIDARG;
  return replace_selection(text);
}
STDMETHODIMP CTextEdit::get_SelText(BSTR* value) {
  return to_bstr_out(text_, static_cast<size_t>(sel_.start), static_cast<size_t>(sel_.end - sel_.start), value);
}
STDMETHODIMP CTextEdit::put_SelText(BSTR value) {
  std::u16string text = from_bstr(value);
  if (text.find(u'\0') != std::u16string::npos) return E_INVALIDARG;
  return replace_selection(text);
}

STDMETHODIMP CTextEdit::get_PasswordChar(HostString** value) {
  return make_string(password_ ? std::u16string(1, password_char_) : std::u16string(), value);
}
STDMETHODIMP CTextEdit::put_PasswordChar(HostString* value) {
  std::u16string text;
  HRESULT hr = text_of(value, &text);
  if (FAILED(hr)) return hr;
  password_ = !text.empty() && text[0] != u'\0';
  if (password_) password_char_ = text[0];
  rebuild_display();
  RecalcLayout();
  update_caret();
  invalidate();
  return S_OK;
}
STDMETHODIMP CTextEdit::get_PasswordChar(BSTR* value) {
  std::u16string text = password_ ? std::u16string(1, password_char_) : std::u16string();
  return to_bstr_out(text, 0, text.size(), value);
}
STDMETHODIMP CTextEdit::put_PasswordChar(BSTR value) {
  return with_text(module(), value, [&](HostString* s) { return put_PasswordChar(s); });
}

STDMETHODIMP CTextEdit::get_SelStart(long* value) { return value_out(value, sel_.start); }
STDMETHODIMP CTextEdit::put_SelStart(long value) {
  if (value < 0) return E_INVALIDARG;
  text_edit::Selection s;
  s.collapse(static_cast<int32_t>(std::min<long>(value, static_cast<long>(text_.size()))));
  RecalcLayout();
  set_selection(s);
  remember_caret();  // the keys go on from the new caret, not from where the last key left it
  invalidate();
  return S_OK;
}
STDMETHODIMP CTextEdit::get_SelLength(long* value) { return value_out(value, sel_.end - sel_.start); }
STDMETHODIMP CTextEdit::put_SelLength(long value) {
  const long length = static_cast<long>(text_.size());
  if (value < 0) value = length;  // negative: to the end
  text_edit::Selection s = sel_;
  s.end = static_cast<int32_t>(std::min<long>(static_cast<long>(s.start) + value, length));
  s.anchor = s.start;
  RecalcLayout();
  set_selection(s);
  remember_caret();
  invalidate();
  return S_OK;
}

STDMETHODIMP CTextEdit::get_TopLine(long* value) { return value_out(value, top_line_); }
STDMETHODIMP CTextEdit::put_TopLine(long value) {
  if (!multi_) return S_OK;  // one line has nothing to scroll
  RecalcLayout();
  set_top_line(value);
  update_scroll_bar();
  return S_OK;
}
STDMETHODIMP CTextEdit::get_TotalLines(long* value) {
  RecalcLayout();
  return value_out(value, total_lines_);
}
STDMETHODIMP CTextEdit::get_DisplayableLines(long* value) {
  RecalcLayout();
  return value_out(value, visible_lines_);
}

STDMETHODIMP CTextEdit::get_window(IWindow** value) { return copy_out(window_, value); }
STDMETHODIMP CTextEdit::putref_window(IWindow* value) {
  if (window_ == value) return S_OK;
  if (window_) {
    remove_scroll_bar();
    window_->ReleaseCaret();
    if (std::exchange(tracking_, false)) window_->ReleasePointer();  // a press the window took with it
    pressed_ = false;
    window_events_.end();
  }
  window_.assign(value);
  if (window_) {
    HRESULT hr = relay_ ? window_events_.advise(window_.get(), DIID__IWindowEvents_dispatch,
                                                static_cast<IWindowEvents*>(relay_.get()))
                        : E_OUTOFMEMORY;
    if (FAILED(hr)) {
      window_.reset();
      return hr;
    }
    VARIANT_BOOL enabled = VARIANT_TRUE;
    window_->get_Enabled(&enabled);
    enabled_ = enabled != VARIANT_FALSE;
  }
  laid_wrap_width_ = -1;
  relayout_and_invalidate();
  return S_OK;
}

STDMETHODIMP CTextEdit::Refresh() {
  dirty_ = true;
  RecalcLayout();
  return window_ ? window_->Refresh() : S_OK;
}

STDMETHODIMP CTextEdit::OnHostDeviceChanged(IUnknown*) {
  relayout_and_invalidate();
  return S_OK;
}

STDMETHODIMP CTextEdit::get_Caption(BSTR* value) {
  return string_result(
      value, [&](HostString** s) { return copy_out(caption_ ? caption_.get() : module()->empty_string(), s); });
}
STDMETHODIMP CTextEdit::put_Caption(BSTR value) {
  return with_text(module(), value, [&](HostString* s) {
    caption_.assign(s);
    return S_OK;
  });
}

}  // namespace kz
