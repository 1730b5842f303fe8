/*
 * Keeps one editable string with its selection, lays it out in a host window, paints it and turns
 * window, key and scroll events into edits. An edit changes the text and raises dirty flags;
 * RecalcLayout then measures and wraps, update_caret places the caret from that layout, and a
 * repaint is requested. Caret and hit-test work needs a current layout, so the order layout,
 * caret, scroll, repaint runs through the code. Points are in content coordinates: window
 * coordinates plus the horizontal and vertical offsets. A multi-line box scrolls by whole lines, a
 * single-line one by pixels sideways.
 */
#include "controls/text_edit/text_edit.h"

#include <algorithm>

#include "devices/clipboard/clipboard_internal.h"
#include "module/automation.h"
#include "module/module.h"

namespace kz {

namespace {

constexpr long kClipboardText = 1;
constexpr long kKeyStateShift = 1;
constexpr int kCaretInset = 3;  // a single-line box keeps the caret this far inside its edges

// While a scroll bar is present, RecalcLayout gives up the right margin for these three
// appearances, so their lines and rules run right up to the bar.
bool is_rule_free_appearance(int appearance) { return appearance == 0 || appearance == 4 || appearance == 5; }

// The length comes from SysStringLen and not from a terminator, so NULs inside the text survive
// and the setters can reject them. A null BSTR is the empty string.
std::u16string from_bstr(BSTR text) {
  return text ? std::u16string(reinterpret_cast<const char16_t*>(text), SysStringLen(text)) : std::u16string();
}

// The caller keeps from + count within the text, since nothing here checks it, and owns the BSTR
// it receives. When allocation fails, result is left null.
HRESULT to_bstr_out(const std::u16string& text, size_t from, size_t count, BSTR* result) {
  if (!result) return E_POINTER;
  *result = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data() + from), static_cast<UINT>(count));
  return *result ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

// The relay is handed this object's event interfaces and is what later gets advised on the window
// and the bar. The shell and the font manager may be missing: shell_ and fonts_ then stay null,
// and the later code tests them before use.
CTextEdit::CTextEdit(Module* module)
    : ObjectBase(module),
      point_(static_cast<IConnectionPointContainer*>(this), IID_ITextEditEvents, DIID__ITextEditEvents_dispatch) {
  publish({&point_});
  relay_ =
      Ref<EventRelay>(new EventRelay(static_cast<IWindowEvents*>(this), nullptr, static_cast<IScrollEvents*>(this)));
  module->create_object(CLSID_CShell, IID_IShell, shell_.put_void());
  Ref<IFontManager> manager;
  if (shell_ && SUCCEEDED(shell_->get_FontManager(manager.put())) && manager) {
    manager->QueryInterface(__uuidof(IFontManagerInternal), fonts_.put_void());
  }
  layout_.set_char_width(layout_char_width());
}

// Each character is measured once per font; the layout keeps the widths.
text_edit::CharWidth CTextEdit::layout_char_width() {
  // The advance of a character (what it adds inside a string, its spacing included) is
  // the width of two of it less the width of one.
  return [this](char16_t c) -> int {
    // If one character measures 7 and two measure 13, the advance is 6; the single width alone
    // would count the glyph's extra edge again at each position. The font is looked up when the
    // lambda runs, so put_CurrentFont installs the function afresh to have the widths measured
    // again.
    const char16_t pair[2] = {c, c};
    Ref<HostString> two;
    long one_w = 0, two_w = 0, h = 0;
    // Minus one reports that nothing could be measured, which sets it apart from a real width of
    // 0.
    if (!fonts_ || FAILED(module()->host()->CreateStringW(reinterpret_cast<const WCHAR*>(pair), 2, two.put()))) {
      return -1;
    }
    if (FAILED(fonts_->GetStringBounds(font(), two.get(), 0, 1, &one_w, &h)) ||
        FAILED(fonts_->GetStringBounds(font(), two.get(), 0, 2, &two_w, &h))) {
      return -1;
    }
    return static_cast<int>(std::max(two_w - one_w, 0L));
  };
}

// The relay is detached first, so that events set off by the steps below do not come back into an
// object being destroyed. The indicator and the caret are shared with the rest of the device and
// must be handed back here.
CTextEdit::~CTextEdit() {
  relay_->detach();
  deactivate_indicator();
  if (bar_) bar_->UnadviseListener(bar_cookie_);
  if (window_) {
    window_->ReleaseCaret();
    unadvise_on(window_.get(), DIID__IWindowEvents_dispatch, &window_cookie_);
  }
}

// The length is given as 1, so c may point to a single character without a terminator.
HRESULT CTextEdit::module_host_string(const char16_t* c, Ref<HostString>& out) {
  return module()->host()->CreateStringW(reinterpret_cast<const WCHAR*>(c), 1, out.put());
}

HRESULT CTextEdit::make_string(const std::u16string& text, HostString** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  return module()->host()->CreateStringW(reinterpret_cast<const WCHAR*>(text.data()), static_cast<UINT>(text.size()),
                                         result);
}

// Copies a host string out, with the length checked before any memory is taken. A text that is too
// long gives E_INVALIDARG and leaves out empty.
HRESULT CTextEdit::text_of(HostString* value, std::u16string* out) {
  out->clear();
  if (!value) return S_OK;  // a missing text is the empty one
  UINT n = value->Length();
  if (n > static_cast<UINT>(text_edit::kMaxTextLength)) return E_INVALIDARG;
  out->resize(n);
  return n ? value->CopyChars(0, n, reinterpret_cast<WCHAR*>(out->data())) : S_OK;
}

// Font 0 stands for the module's default, which is asked for on each call and not stored, so the
// getter of CurrentFont still returns 0.
long CTextEdit::font() {
  if (current_font_ != 0) return current_font_;
  long f = 0;
  module()->DefaultFont(&f);
  return f;
}

// An appearance of -1 follows the target device, so a style of 700 is treated as appearance 4.
// Other values are taken as set, whatever the device.
int CTextEdit::effective_appearance() {
  if (appearance_ != -1) return static_cast<int>(appearance_);
  switch (module()->TargetStyle()) {
    case 300: return 0;
    case 500: return 2;
    case 600: return 3;
    case 700: return 4;
    case 800: return 5;
    default: return 1;
  }
}

// The mask has one character for each unit of the text, so an index found in the shown string is
// valid in text_ as well. This step just marks the layout as stale; the caller has to run
// RecalcLayout before it uses positions.
void CTextEdit::rebuild_display() {
  if (password_) display_.assign(text_.size(), password_char_);
  text_dirty_ = true;
  dirty_ = true;
}

void CTextEdit::invalidate() {
  if (window_) window_->Invalidate();
}

// The flag has to be set first, because RecalcLayout returns at once when the layout is not dirty.
void CTextEdit::relayout_and_invalidate() {
  dirty_ = true;
  RecalcLayout();
  invalidate();
}

void CTextEdit::fire_text_changed() { point_.sinks().fire(KZ_EVENT(ITextEditEvents, TextChanged)); }
void CTextEdit::fire_click() { point_.sinks().fire(KZ_EVENT(ITextEditEvents, Click)); }

// ---- Layout -------------------------------------------------------------------------------

int CTextEdit::line_origin(int width) {
  // Gives the left edge of a line of this width in content coordinates, before h_offset_ is taken
  // off. A single line too wide for the box starts at 0, since a negative start could not be
  // reached by scrolling. Centred, with a box of 100, both margins 2 and a width of 40, the result
  // is 48 - 20 + 2 = 30.
  switch (align_h_) {
    case KZ_HJUST_RIGHT:
      if (!multi_ && internal_w_ <= width) return 0;
      return internal_w_ - right_margin_ - width;
    case KZ_HJUST_CENTER:
      if (!multi_ && internal_w_ < width) return 0;
      return ((internal_w_ - right_margin_ - margin_) >> 1) - (width >> 1) + margin_;
    default: return margin_;
  }
}

int CTextEdit::max_top_line() const {
  int most = visible_lines_ <= 1 ? total_lines_ - 1 : total_lines_ - visible_lines_ + 1;
  return std::max(most, 0);
}

// Lines stand one line height apart from the alignment's offset; line_shift_ - top_line_
// is the alignment's own shift.
int CTextEdit::line_y(int line) const { return text_offset_ + (line - (line_shift_ - top_line_)) * line_h_; }

// A box that uses the shared indicator gets no bar of its own. One pixel of overflow is tolerated:
// 10 lines of 12 make 120, which still fits a height of 119 without a bar.
bool CTextEdit::bar_wanted() const {
  bool indicator =
      appearance_ == 3 || (appearance_ == -1 && const_cast<CTextEdit*>(this)->module()->TargetStyle() == 600);
  return !indicator && multi_ && (scroll_bars_ == KZ_SCROLLBARS_VERTICAL || scroll_bars_ == KZ_SCROLLBARS_BOTH) &&
         total_h_ - 1 > internal_h_;
}

void CTextEdit::update_scroll_bar() {
  if (!bar_) return;
  bar_->put_Min(0);
  // Text shorter than the view gives the bar an empty range. Otherwise its range matches
  // max_top_line for more than one visible line, so 20 lines with 5 visible give a maximum of 16.
  // The bar's properties are shorts, hence the cap at 32767.
  bool none = total_lines_ < visible_lines_ - 1 || total_lines_ == 0;
  short max = static_cast<short>(none ? 0 : std::min(total_lines_ - visible_lines_ + 1, 32767));
  if (max < 0) max = 0;
  bar_->put_Max(max);
  bar_->put_LargeChange(static_cast<short>(none ? 0 : std::max(visible_lines_ - 1, 0)));
  bar_->put_Position(static_cast<short>(std::min<long>(top_line_, 32767)));
}

// The listener goes before the reference is dropped, since the cookie is of no use without the
// bar. The caller must lay out again, because the text area changes width.
void CTextEdit::remove_scroll_bar() {
  if (!bar_) return;
  bar_->UnadviseListener(bar_cookie_);
  bar_cookie_ = 0;
  bar_.reset();
  if (window_) window_->put_VerticalScrollEnabled(VARIANT_FALSE);
}

// Brings every derived measure up to date in one pass: window size, line height, wrapped lines,
// vertical placement, top line and scroll bar. Later steps build on earlier ones, so their order
// matters. It is cheap to call when nothing changed, and so the methods that need positions call
// it freely.
STDMETHODIMP CTextEdit::RecalcLayout() {
  if (!dirty_) return S_OK;
  // Without a window the layout stays dirty, so the first call after one is attached does the full
  // work.
  if (!window_) {
    internal_w_ = internal_h_ = window_w_ = 0;
    return S_OK;
  }
  window_->get_InternalWidth(&internal_w_);
  window_->get_InternalHeight(&internal_h_);
  window_->get_Width(&window_w_);
  // A line height of 0 means not yet measured; put_CurrentFont sets it back to that. The larger of
  // the nominal font size and the measured height of a capital M is used, and at least 1 because
  // it serves as a divisor.
  if (line_h_ <= 0 && fonts_) {
    long size = 0, w = 0, h = 0;
    fonts_->GetFontSize(font(), &size);
    Ref<HostString> sample;
    const char16_t m = u'M';
    if (SUCCEEDED(module_host_string(&m, sample))) fonts_->GetStringBounds(font(), sample.get(), 0, 1, &w, &h);
    line_h_ = static_cast<int>(std::max<long>({size, h, 1}));
  }
  int lh = std::max(line_h_, 1);
  right_margin_ = bar_ && is_rule_free_appearance(effective_appearance()) ? 0 : margin_;
  if (!multi_ && align_h_ == KZ_HJUST_RIGHT) right_margin_ = std::max(right_margin_, 2);

  // A single-line box uses wrap width 0, so resizing it does not break the text into lines again.
  // A multi-line box repeats that work when the text or the usable width changed, not for a mere
  // scroll.
  int wrap = multi_ ? internal_w_ - margin_ - right_margin_ : 0;
  if (text_dirty_ || wrap != laid_wrap_width_) {
    layout_.layout(display(), multi_, std::max(wrap, 1));
    laid_wrap_width_ = wrap;
    text_dirty_ = false;
  }
  if (multi_) {
    total_lines_ = static_cast<int>(layout_.lines().size());
    total_h_ = total_lines_ * lh;
    visible_lines_ = internal_h_ / lh;
    visible_h_ = visible_lines_ * lh;
    // The shown counts describe the block of lines that alignment has to place: all of the lines
    // when they are fewer than fit, otherwise a full view.
    bool all = total_lines_ < visible_lines_;
    shown_lines_ = all ? total_lines_ : visible_lines_;
    shown_h_ = all ? total_h_ : visible_h_;
  } else {
    total_lines_ = visible_lines_ = shown_lines_ = 1;
    total_h_ = visible_h_ = shown_h_ = lh;
  }
  content_h_ = std::max<int>(total_h_, internal_h_);
  switch (align_v_) {
    case KZ_VJUST_BOTTOM:
      text_offset_ = content_h_ - shown_h_;
      line_shift_ = std::max(total_lines_ - visible_lines_, 0);
      break;
    case KZ_VJUST_CENTER:
      text_offset_ = (content_h_ >> 1) - (shown_h_ >> 1);
      line_shift_ = (total_lines_ >> 1) - (shown_lines_ >> 1);
      break;
    default: text_offset_ = 0; line_shift_ = 0;
  }
  // A shorter text or a taller box can leave the old top line out of range. It is corrected before
  // it is added to line_shift_, which line_y and HitTest expect to contain it.
  top_line_ = std::clamp<long>(top_line_, 0, max_top_line());
  line_shift_ += top_line_;
  if (painting_) return S_OK;  // the layout is redone after the painting

  if (multi_) {
    h_offset_ = 0;
    v_offset_ = top_line_ * lh;
  } else {
    v_offset_ = 0;
  }
  update_scroll_bar();

  bool changed = false;
  bool wanted = bar_wanted();
  if (wanted && !bar_) {
    Ref<IWindow> parent;
    window_->get_parent(parent.put());
    // The parent's painting is held back while the bar appears and the text is wrapped again. Its
    // earlier setting is saved, so a parent that was already suppressed stays so.
    VARIANT_BOOL suppressed = VARIANT_FALSE;
    if (parent) {
      parent->get_SuppressPaint(&suppressed);
      parent->put_SuppressPaint(VARIANT_TRUE);
    }
    Ref<IScrollBar> bar;
    if (SUCCEEDED(window_->put_VerticalScrollEnabled(VARIANT_TRUE)) &&
        SUCCEEDED(window_->get_VerticalScrollBar(bar.put())) && bar &&
        SUCCEEDED(bar->QueryInterface(__uuidof(IScrollBarInternal), bar_.put_void()))) {
      bar_->put_Appearance(static_cast<short>(appearance_));
      bar_->put_SmallChange(1);
      // The range and position are set before the listener is attached, so these first values do
      // not come back through PositionChanged.
      update_scroll_bar();
      bar_->AdviseListener(static_cast<IScrollEvents*>(relay_.get()), &bar_cookie_);
      changed = true;
    }
    dirty_ = true;
    RecalcLayout();  // the bar took part of the width
    if (parent) {
      parent->put_SuppressPaint(suppressed);
      parent->Invalidate();
    }
  } else if (!wanted && bar_) {
    remove_scroll_bar();
    changed = true;
    // Without the bar the text area is wider, so the lines must be wrapped once more for the new
    // width.
    dirty_ = true;
    RecalcLayout();
  }
  dirty_ = false;
  if (changed) invalidate();
  return S_OK;
}

// Takes content coordinates and gives the nearest text index. Points above, below or beside the
// text are legal and go to the closest line, which lets dragging and the arrow keys pass positions
// outside it.
STDMETHODIMP CTextEdit::HitTest(long x, long y, long* index) {
  if (!index) return E_POINTER;
  *index = 0;
  RecalcLayout();
  const auto& lines = layout_.lines();
  if (lines.empty()) return S_OK;
  int lh = std::max(line_h_, 1);
  long row = y - text_offset_;
  // Division rounds towards zero, so negative rows are moved down first. With a line height of 10,
  // row -5 becomes -14 / 10 = -1; plain division would give 0 and pick the line below the right
  // one when alignment shifts the lines.
  int line = static_cast<int>((row < 0 ? row - lh + 1 : row) / lh) + (line_shift_ - top_line_);
  line = std::clamp(line, 0, static_cast<int>(lines.size()) - 1);
  const text_edit::Line& l = lines[static_cast<size_t>(line)];
  *index = layout_.index_at(display(), line, static_cast<int>(x - line_origin(l.width)));
  return S_OK;
}

// Reads the layout as it stands and does not refresh it, so RecalcLayout has to come first after a
// change. With no lines, the caret goes where an empty line would start under the current
// alignment.
STDMETHODIMP CTextEdit::CaretGeometry(long index, long* x, long* y, short* line, short* height) {
  if (!x || !y || !line || !height) return E_POINTER;
  *height = static_cast<short>(line_h_);
  const auto& lines = layout_.lines();
  if (lines.empty()) {
    *x = align_h_ == KZ_HJUST_RIGHT    ? internal_w_ - right_margin_
         : align_h_ == KZ_HJUST_CENTER ? ((internal_w_ - right_margin_ - margin_) >> 1) + margin_
                                       : margin_;
    *y = text_offset_;
    *line = 0;
    return S_OK;
  }
  int l = layout_.line_of(index);
  // The index is held to the line's own length, so a caret beyond it stands at the line's end: for
  // a line from 10 with length 5, index 16 is measured as 15.
  const text_edit::Line& at = lines[static_cast<size_t>(l)];
  *x = line_origin(at.width) + layout_.width_of(display(), at.start, std::min<long>(index, at.start + at.length));
  *y = line_y(l);
  *line = static_cast<short>(std::min(l, 32767));
  return S_OK;
}

void CTextEdit::set_top_line(long line) {
  long old = top_line_;
  top_line_ = std::clamp<long>(line, 0, max_top_line());
  // Stopping when nothing moved also ends the round trip with the scroll bar: a position that the
  // layout writes to the bar, if reported back, matches the top line already held.
  if (top_line_ == old) return;
  dirty_ = true;
  RecalcLayout();
  update_caret();  // the indicator follows with the caret
  invalidate();
}

// Works from caret_y_, so update_caret must have run for the new selection. The top line moves no
// further than needed: with a line height of 10, a box of 50 and the caret at 70, it goes from 0
// to 3, which puts the caret's row last in view.
void CTextEdit::scroll_caret_into_view() {
  if (!multi_) return;
  int lh = std::max(line_h_, 1);
  long top = top_line_;
  while (top * lh + internal_h_ < caret_y_ + lh && top < max_top_line()) ++top;
  while (caret_y_ < top * lh && top > 0) --top;
  set_top_line(top);
}

// Recomputes the caret from the selection, scrolls a single line sideways to keep it in view, and
// then places the system caret. The first two steps run even when no caret shows, since key
// handling and painting use caret_x_, caret_y_ and h_offset_.
void CTextEdit::update_caret() {
  if (caret_shows()) window_->GrabCaret();
  CaretGeometry(sel_.caret(), &caret_x_, &caret_y_, &caret_line_, &caret_height_);
  if (!multi_ && !layout_.lines().empty()) {
    int text_w = layout_.lines()[0].width;
    long offset = h_offset_;
    if (text_w + margin_ + right_margin_ <= internal_w_) {
      offset = 0;
    } else {
      // In a box of 100 with offset 0, a caret at 150 gives offset 53 and so stands at 97, three
      // pixels inside the edge. The clamp afterwards keeps the box from scrolling past the end of
      // the text after a deletion.
      if (caret_x_ - offset < kCaretInset) offset = caret_x_ - kCaretInset;
      if (caret_x_ - offset > internal_w_ - kCaretInset) offset = caret_x_ - internal_w_ + kCaretInset;
      long most = line_origin(text_w) + text_w + right_margin_ + kCaretInset - internal_w_;
      offset = std::clamp<long>(offset, 0, std::max<long>(most, 0));
    }
    if (offset != h_offset_) {
      h_offset_ = offset;
      invalidate();
    }
  }
  if (!caret_shows() || !shell_) return;
  shell_->put_CaretColor(caret_color_.drawn);
  shell_->put_CaretHeight(caret_height_);
  // The system caret is placed in window coordinates, so the scroll offsets come off here. A
  // multi-line box does not scroll sideways, so a caret beyond its right edge is held just inside
  // the window.
  long x = caret_x_ - h_offset_;
  if (multi_) x = std::clamp<long>(x, 0, std::max(window_w_ - 2, 0));
  if (module()->TargetStyle() == 800 && (appearance_ == -1 || appearance_ == 0 || appearance_ == 5)) {
    x = std::max<long>(x - 2, 0);
  }
  long y = caret_y_ - v_offset_;
  shell_->SetCaretPosition(static_cast<short>(x), static_cast<short>(std::clamp<long>(y, -32768, 32767)));
  refresh_indicator();
}

// ---- The shared scroll indicator ----------------------------------------------------------

bool CTextEdit::indicator_in_use() { return appearance_ == 3 || (appearance_ == -1 && module()->TargetStyle() == 600); }

// A focused multi-line box takes the device's one indicator over, keeping what it showed.
void CTextEdit::activate_indicator() {
  // Both objects must exist before anything is read or changed, so a failure leaves the device's
  // indicator and edit mode as they were. The entering flag keeps a nested call from starting a
  // second takeover, which would save this box's own values as the ones to restore.
  if (indicator_active_ || indicator_entering_ || !multi_ || !indicator_in_use()) return;
  indicator_entering_ = true;
  HostRuntime* host = module()->host();
  Ref<IScrollIndicator> indicator;
  Ref<IEditMode> mode;
  if (SUCCEEDED(
          host->CreateInstance(kScrollIndicatorClass, nullptr, __uuidof(IScrollIndicator), indicator.put_void())) &&
      SUCCEEDED(host->CreateInstance(kEditModeClass, nullptr, __uuidof(IEditMode), mode.put_void()))) {
    indicator->get_Shown(&saved_shown_);
    indicator->get_Minimum(&saved_minimum_);
    indicator->get_Maximum(&saved_maximum_);
    indicator->get_Position(&saved_position_);
    mode->get_Mode(&saved_mode_);
    mode->put_Mode(kEditModeText);
    indicator_ = std::move(indicator);
    edit_mode_ = std::move(mode);
    indicator_active_ = true;
  }
  indicator_entering_ = false;
  refresh_indicator();
}

void CTextEdit::refresh_indicator() {
  if (!indicator_active_) return;
  indicator_->put_Shown(0xFF);
  indicator_->put_Minimum(0);
  // A locked box shows how far it is scrolled, an editable one the line of its caret. With 20
  // lines and 5 visible the maximum is 16 in the first case and 19 in the second.
  if (locked_) {
    indicator_->put_Maximum(static_cast<short>(std::clamp(total_lines_ - visible_lines_ + 1, 0, 32767)));
    indicator_->put_Position(static_cast<short>(std::min<long>(top_line_, 32767)));
  } else {
    indicator_->put_Maximum(static_cast<short>(std::clamp(total_lines_ - 1, 0, 32767)));
    indicator_->put_Position(caret_line_);
  }
}

// Gives back the values saved by activate_indicator. A call while not active does nothing, so both
// losing the focus and the destructor may use it.
void CTextEdit::deactivate_indicator() {
  if (!indicator_active_) return;
  indicator_->put_Shown(saved_shown_);
  indicator_->put_Minimum(saved_minimum_);
  indicator_->put_Maximum(saved_maximum_);
  indicator_->put_Position(saved_position_);
  edit_mode_->put_Mode(saved_mode_);
  indicator_.reset();
  edit_mode_.reset();
  indicator_active_ = false;
}

// The layout must be current, and the caret has to be computed before scrolling because
// scroll_caret_into_view reads its position. An unchanged range skips the repaint here, though
// scrolling may still ask for one.
void CTextEdit::set_selection(const text_edit::Selection& selection) {
  bool same = selection.start == sel_.start && selection.end == sel_.end;
  sel_ = selection;
  update_caret();
  scroll_caret_into_view();
  if (!same) invalidate();
}

// Shared ending of each edit through replace_selection. The remembered point follows the caret, so
// the next Up or Down starts from there. The event is fired last, so a handler that reads or
// changes the box finds text, layout and selection in agreement.
void CTextEdit::after_edit() {
  rebuild_display();
  RecalcLayout();
  update_caret();
  scroll_caret_into_view();
  invalidate();
  remembered_x_ = caret_x_;
  remembered_y_ = caret_y_;
  fire_text_changed();
}

HRESULT CTextEdit::replace_selection(const std::u16string& insert) {
  // The count returned is what really went in, which max_length_ may hold below the length of
  // insert. Four characters placed over the range 3 to 5 leave the caret at 7.
  int32_t n = text_edit::replace_range(text_, sel_.start, sel_.end, insert, max_length_);
  sel_.collapse(sel_.start + n);
  after_edit();
  return S_OK;
}

// An empty selection gives S_FALSE and leaves the clipboard as it is. S_FALSE passes a SUCCEEDED
// test, so a caller that goes on to delete must check the selection too.
HRESULT CTextEdit::copy_selection() {
  if (sel_.empty()) return S_FALSE;
  Ref<IClipboardInternal> clipboard;
  HRESULT hr = module()->create_object(CLSID_KZClipboard, __uuidof(IClipboardInternal), clipboard.put_void());
  if (FAILED(hr)) return hr;
  Ref<HostString> part;
  hr = make_string(text_.substr(static_cast<size_t>(sel_.start), static_cast<size_t>(sel_.end - sel_.start)),
                   part.put());
  return SUCCEEDED(hr) ? clipboard->SetText(part.get(), kClipboardText) : hr;
}

HRESULT CTextEdit::paste() {
  Ref<IClipboardInternal> clipboard;
  HRESULT hr = module()->create_object(CLSID_KZClipboard, __uuidof(IClipboardInternal), clipboard.put_void());
  if (FAILED(hr)) return hr;
  Ref<HostString> got;
  hr = clipboard->GetText(kClipboardText, got.put());
  if (FAILED(hr)) return hr;
  std::u16string text;
  hr = text_of(got.get(), &text);
  if (FAILED(hr)) return hr;
  // NULs are dropped here and not refused as in the text setters, so foreign clipboard content can
  // still be pasted. A single-line box also loses the line breaks, which joins the pasted lines.
  // Any failure above leaves the text untouched.
  text.erase(std::remove(text.begin(), text.end(), u'\0'), text.end());
  if (!multi_) text.erase(std::remove_if(text.begin(), text.end(), text_edit::is_hard_break), text.end());
  return replace_selection(text);
}

// ---- Keys ---------------------------------------------------------------------------------

void CTextEdit::press_at(long x, long y, bool extend) {
  // Expects content coordinates. The point is remembered as given, not moved to the character
  // found, so vertical moves can keep a column beyond a short line.
  remembered_x_ = x;
  remembered_y_ = y;
  long index = 0;
  HitTest(x, y, &index);
  text_edit::Selection s = sel_;
  if (extend) {
    s.extend_to(static_cast<int32_t>(index));
  } else {
    s.collapse(static_cast<int32_t>(index));
  }
  set_selection(s);
}

// Returns 0 when the key was used and 1 when it was not, which KeyDown turns into S_OK and
// S_FALSE. Navigation works on the remembered point and finds the index by hit testing.
long CTextEdit::key_down(long code) {
  if (!enabled_ || !focused_) return 1;
  RecalcLayout();
  const long lh = std::max(line_h_, 1);
  if (multi_ && (code == VK_PRIOR || code == VK_NEXT)) {
    long page = std::max(visible_lines_ - 1, 1);
    bool up = code == VK_PRIOR;
    bool at_edge = up ? remembered_y_ <= top_line_ * lh : remembered_y_ >= (top_line_ + visible_lines_ - 1) * lh;
    if (locked_ || at_edge) {
      long old = top_line_;
      set_top_line(up ? top_line_ - page : top_line_ + page);
      if (locked_) return top_line_ == old ? 1 : 0;
    }
    if (up && remembered_y_ > top_line_ * lh) remembered_y_ = top_line_ * lh;
    if (!up && remembered_y_ < (top_line_ + visible_lines_ - 1) * lh)
      remembered_y_ = (top_line_ + visible_lines_ - 1) * lh;
    press_at(remembered_x_, remembered_y_, shift_);
    return 0;
  }
  // A locked box has no caret to move, so the same keys scroll the view instead. A multi-line box
  // reports the key as unused when it is already at the end.
  if (locked_) {
    long old = top_line_;
    switch (code) {
      case VK_HOME:
        if (!multi_) {
          if (h_offset_ == 0) return 1;
          h_offset_ = 0;
          invalidate();
          return 0;
        }
        set_top_line(0);
        break;
      case VK_END:
        if (!multi_) return 1;
        set_top_line(total_lines_ - visible_lines_ + 1);
        break;
      case VK_UP:
      case VK_DOWN:
        if (!multi_) return 1;
        set_top_line(code == VK_UP ? top_line_ - 1 : top_line_ + 1);
        break;
      default: return multi_ ? 1 : 0;
    }
    return top_line_ == old ? 1 : 0;
  }
  switch (code) {
    case VK_SHIFT: shift_ = true; return 0;
    case VK_LEFT:
    case VK_RIGHT: {
      text_edit::Selection s = sel_;
      bool changed = code == VK_LEFT ? s.left(shift_) : s.right(shift_, static_cast<int32_t>(text_.size()));
      if (!changed) return 1;
      set_selection(s);
      remembered_x_ = caret_x_;
      remembered_y_ = caret_y_;
      return 0;
    }
    case VK_UP:
    case VK_DOWN: {
      if (!multi_) return 1;
      text_edit::Selection before = sel_;
      long x = remembered_x_;
      press_at(x, code == VK_UP ? remembered_y_ - lh : remembered_y_ + lh, shift_);
      remembered_x_ = x;  // repeated moves hold the column
      return before.start == sel_.start && before.end == sel_.end ? 1 : 0;
    }
    case VK_HOME:
    case VK_END: {
      if (code == VK_HOME && h_offset_ != 0) {
        h_offset_ = 0;
        invalidate();
      }
      long x = 0;
      if (code == VK_END) {
        // The point only has to lie past the end of the line for the hit test to choose its last
        // index. A single line may be wider than the box, so its full text width counts, not just
        // the visible part.
        x = multi_ ? window_w_ : std::max<long>(layout_.lines().empty() ? 0 : layout_.lines()[0].width, internal_w_);
        if (!multi_) x += margin_ + right_margin_;
      }
      press_at(x, remembered_y_, shift_);
      return 0;
    }
    case VK_DELETE:
    case 127: {
      // With nothing selected, the character after the caret is selected first, so that one path
      // does all deleting. At the end of the text there is none, and the key is reported as
      // unused.
      if (sel_.empty()) {
        if (sel_.start >= static_cast<int32_t>(text_.size())) return 1;
        sel_.end = sel_.start + 1;
      }
      replace_selection(u"");
      return 0;
    }
    default: return 1;
  }
}

long CTextEdit::key_press(long code) {
  if (locked_ || (!enabled_ && !focused_)) return 1;
  switch (code) {
    case 0:
    case 127: return 1;
    // Copy, cut, paste and backspace arrive here as control characters, not as key codes, and are
    // handled before ordinary input.
    case 3: copy_selection(); return 0;
    case 24:
      // The text is deleted only after a successful copy, so a clipboard failure loses nothing.
      // The second test is needed because copying an empty selection also counts as success.
      if (SUCCEEDED(copy_selection()) && !sel_.empty()) replace_selection(u"");
      return 0;
    case 22: paste(); return 0;
    case 8:
      if (sel_.empty()) {
        if (sel_.start == 0) return 1;
        sel_.start -= 1;
      }
      replace_selection(u"");
      return 0;
    case 10:
    case 13:
      if (!multi_) return 0;  // a single-line box takes no line breaks
      break;
    default: break;
  }
  // A max_length_ of 0 means no limit. The length is counted in UTF-16 units, as is everything in
  // text_.
  bool full = max_length_ > 0 && static_cast<long>(text_.size()) >= max_length_;
  if (full) {
    if (!sel_.empty()) replace_selection(u"");  // the selection still goes
    return 0;
  }
  replace_selection(std::u16string(1, static_cast<char16_t>(code & 0xFFFF)));
  return 0;
}

STDMETHODIMP CTextEdit::KeyDown(IWindow*, LONG* code, LONG state) {
  if (!code) return E_POINTER;
  bool held = shift_;
  // Shift may be known from its own key events or just from the state bit of this key. The bit
  // counts for this one key and the earlier state is put back afterwards; the Shift key itself
  // stays held until KeyUp or a new focus.
  if (state & kKeyStateShift) shift_ = true;
  long result = key_down(*code);
  if (*code != VK_SHIFT) shift_ = held;
  return result == 0 ? S_OK : S_FALSE;
}

STDMETHODIMP CTextEdit::KeyPress(IWindow*, LONG code, LONG) { return key_press(code) == 0 ? S_OK : S_FALSE; }

STDMETHODIMP CTextEdit::KeyUp(IWindow*, LONG code, LONG) {
  if (code == VK_SHIFT) shift_ = false;
  return S_OK;
}

// ---- Pointer and focus --------------------------------------------------------------------

// The content y of a pointer at window y; past the top or the bottom of a multi-line box
// the box first scrolls a line that way.
long CTextEdit::auto_scroll(short y) {
  long old = v_offset_;
  if (multi_ && y < 0 && top_line_ > 0) {
    set_top_line(top_line_ - 1);
    return old - 1;
  }
  if (multi_ && y >= internal_h_ && top_line_ < max_top_line()) {
    set_top_line(top_line_ + 1);
    return std::min<long>(old + internal_h_, total_h_);
  }
  return y + v_offset_;
}

STDMETHODIMP CTextEdit::PointerDown(IWindow*, short x, short y, LONG) {
  if (!enabled_ || !window_) return S_OK;
  // Capturing and focusing can run outside handlers that release the box, so a reference is held
  // until the method ends.
  Ref<ITextEditInternal> keep = Ref<ITextEditInternal>::share(this);
  pressed_ = tracking_ = true;
  window_->CapturePointer();
  window_->GrabFocus();
  // Taking the focus leads to FocusChanged, which sets focused_, so the test has to come after
  // GrabFocus. A refused focus ends the press without moving the caret.
  if (!focused_ || locked_) return S_OK;
  window_->GrabCaret();
  RecalcLayout();
  long cx = x + h_offset_, cy = auto_scroll(y);
  if (multi_) cx = std::clamp<long>(cx, 0, internal_w_);
  press_at(cx, cy, shift_);
  return S_OK;
}

// While the press lasts, the selection grows from its anchor to the pointer. Each move outside the
// top or bottom of a multi-line box also scrolls one line through auto_scroll.
STDMETHODIMP CTextEdit::PointerMove(IWindow*, short x, short y, LONG) {
  if (!enabled_ || locked_ || !tracking_ || !focused_) return S_OK;
  long cx = x + h_offset_, cy = auto_scroll(y);
  if (multi_) cx = std::clamp<long>(cx, 0, internal_w_);
  remembered_x_ = cx;
  remembered_y_ = cy;
  long index = 0;
  HitTest(cx, cy, &index);
  text_edit::Selection s = sel_;
  s.extend_to(static_cast<int32_t>(index));
  set_selection(s);
  return S_OK;
}

STDMETHODIMP CTextEdit::PointerUp(IWindow*, short, short, LONG) {
  if (!window_) return S_OK;
  Ref<ITextEditInternal> keep = Ref<ITextEditInternal>::share(this);
  window_->ReleasePointer();
  tracking_ = false;
  // A click counts only if the pointer is over the box at release, which the two captured-pointer
  // handlers track. The flag is cleared before the event, so a handler that causes another release
  // does not fire it twice.
  if (pressed_) {
    pressed_ = false;
    fire_click();
  }
  return S_OK;
}

// Coming back during the same press makes it a click again; leaving cancels it. tracking_ stays
// set outside the box, which is what lets a drag go on selecting.
STDMETHODIMP CTextEdit::CapturedPointerEnter(IWindow*) {
  if (tracking_) pressed_ = true;
  return S_OK;
}

STDMETHODIMP CTextEdit::CapturedPointerLeave(IWindow*) {
  pressed_ = false;
  return S_OK;
}

// The new size is not in force yet, so measuring now would read the old one. The layout is just
// marked, and the next RecalcLayout does the work.
STDMETHODIMP CTextEdit::BoundsChanging(IWindow*, short*, short*, short*, short*) {
  dirty_ = true;
  return S_OK;
}

STDMETHODIMP CTextEdit::FocusChanged(IWindow*, VARIANT_BOOL gotFocus) {
  focused_ = gotFocus != VARIANT_FALSE;
  if (focused_) {
    // Shift may have been released while another window had the focus, in which case KeyUp did not
    // come here.
    shift_ = false;
    if (!locked_ && sel_.empty()) {
      RecalcLayout();
      update_caret();
    }
  }
  if ((!focused_ || locked_) && window_) window_->ReleaseCaret();
  invalidate();
  if (focused_) {
    activate_indicator();
  } else {
    deactivate_indicator();
  }
  return S_OK;
}

// With a window attached, this is where a change of the enabled state reaches the box. The layout
// is refreshed as well, and the repaint picks up the enabled or disabled colours.
STDMETHODIMP CTextEdit::EnabledStateChanged(IWindow*, VARIANT_BOOL becameEnabled) {
  enabled_ = becameEnabled != VARIANT_FALSE;
  if (!enabled_ && window_) {
    window_->ReleaseCaret();
  } else if (focused_ && !locked_) {
    update_caret();
  }
  relayout_and_invalidate();
  return S_OK;
}

STDMETHODIMP CTextEdit::PositionChanged(IScrollBar*, short pos, ScrollReasonConstants) {
  // The bar may report a value beyond the last top line. The corrected value is written back, so
  // the thumb and the text agree.
  long wanted = std::clamp<long>(pos, 0, max_top_line());
  if (wanted != pos && bar_) bar_->put_Position(static_cast<short>(wanted));
  set_top_line(wanted);
  return S_OK;
}

// ---- Painting -----------------------------------------------------------------------------

void CTextEdit::fill_span(ICanvasInternal* canvas, int x, int y, int w, int h, long back, long rule) {
  if (w <= 0 || h <= 0) return;
  // A back of -1 leaves the background alone and draws just the rule on the span's lowest pixel
  // row.
  if (back != -1) {
    canvas->put_BrushStyle(KZ_BRUSH_FILLED);
    canvas->put_BrushColor(back);
    canvas->put_PenColor(back);
    canvas->put_PenPattern(KZ_PEN_PATTERN_SOLID);
    canvas->put_PenWidth(1);
    canvas->DrawRectangle(static_cast<short>(x), static_cast<short>(y), static_cast<short>(w), static_cast<short>(h));
  }
  if (underline_ != KZ_UNDERLINE_STYLE_NONE && multi_) draw_rule(canvas, y + h - 1, x, x + w, rule);
}

// One rule from x1 up to x2 (not drawn) as the look has it, so that a span drawn again
// looks like the rule it covers: the UIQ dots are single pixels every 2 px counted from
// the margin, and the large Palm OS device doubles each rule one pixel higher.
void CTextEdit::draw_rule(ICanvasInternal* canvas, long y, int x1, int x2, long colour) {
  // Both tests look at the device as well as the property, since an appearance of -1 takes its
  // look from the target style.
  const bool pixels = underline_ == KZ_UNDERLINE_STYLE_DOT && effective_appearance() == 4;
  const bool doubled = module()->TargetStyle() == 800 && (appearance_ == -1 || appearance_ == 0 || appearance_ == 5);
  canvas->put_PenColor(colour);
  canvas->put_PenPattern(underline_ == KZ_UNDERLINE_STYLE_DOT ? KZ_PEN_PATTERN_DOT : KZ_PEN_PATTERN_SOLID);
  const int origin = margin_ - static_cast<int>(h_offset_);
  for (int pass = 0; pass < (doubled ? 2 : 1); ++pass) {
    short wy = static_cast<short>(y - pass);
    if (pixels) {
      // The first dot is moved to an even distance from the margin. With the margin at 2 and a
      // span from 7, (7 - 2) & 1 is 1, so dots start at 8 and meet the pattern 2, 4, 6 of the full
      // rule.
      for (int x = x1 + ((x1 - origin) & 1); x < x2; x += 2) canvas->put_Pixel(static_cast<short>(x), wy, colour);
    } else {
      // The canvas leaves a line's end point out, as the system's lines do.
      canvas->DrawHorizontalLine(wy, static_cast<short>(x1), static_cast<short>(x2));
    }
  }
}

// Draws background, then rules, then text, each over the one before. It relies on Painting having
// checked window_ and refreshed the layout, and does not change either.
HRESULT CTextEdit::paint(ICanvasInternal* canvas) {
  const long back = enabled_ ? back_.drawn : back_disabled_.drawn;
  const long fore = enabled_ ? fore_.drawn : fore_disabled_.drawn;
  const long rule = enabled_ ? underline_color_.drawn : underline_disabled_.drawn;
  const int lh = std::max(line_h_, 1);
  short height = 0;
  window_->get_Height(&height);
  canvas->put_BrushStyle(KZ_BRUSH_FILLED);
  canvas->put_BrushColor(back);
  canvas->put_PenColor(back);
  canvas->put_PenPattern(KZ_PEN_PATTERN_SOLID);
  canvas->put_PenWidth(1);
  canvas->DrawRectangle(0, 0, window_w_, height);

  if (underline_ != KZ_UNDERLINE_STYLE_NONE && multi_) {
    int x1 = margin_ - static_cast<int>(h_offset_), x2 = internal_w_ - right_margin_ - static_cast<int>(h_offset_);
    // From the bottom of the content up, but only the rules that show.
    long first = content_h_ - 1;
    long lowest_shown = v_offset_ + internal_h_ + 1;
    // Rules below the view are skipped in whole line steps, so the remaining ones keep their
    // places. With a content height of 500, a box of 98 and lines of 30, the start moves from 499
    // by 13 steps to 109.
    if (first > lowest_shown) first -= ((first - lowest_shown) / lh) * lh;
    for (long y = first; y > 0 && y >= v_offset_ - 1; y -= lh) draw_rule(canvas, y - v_offset_, x1, x2, rule);
  }

  const auto& lines = layout_.lines();
  if (lines.empty()) return S_OK;
  canvas->put_CurrentFont(font());
  int base = line_shift_ - static_cast<int>(top_line_);
  int first = multi_ ? std::max(0, static_cast<int>((v_offset_ - text_offset_) / lh) + base) : 0;
  int last = multi_ ? std::min(static_cast<int>(lines.size()) - 1, first + visible_lines_ + 1) : 0;
  const std::u16string& shown = display();
  // The selection is kept but not shown while the box is locked or lacks the focus.
  bool selection = focused_ && !locked_ && !sel_.empty();
  for (int i = first; i <= last; ++i) {
    const text_edit::Line& l = lines[static_cast<size_t>(i)];
    int y = static_cast<int>(line_y(i) - v_offset_);
    if (y >= height) break;
    int origin = line_origin(l.width) - static_cast<int>(h_offset_);
    Ref<HostString> line_text;
    // One host string serves the whole line and the spans are drawn as ranges of it, so their
    // starts are counted from the line's own start.
    HRESULT hr =
        make_string(shown.substr(static_cast<size_t>(l.start), static_cast<size_t>(l.length)), line_text.put());
    if (FAILED(hr)) return hr;
    // The line in up to three spans: before, inside and after the selection.
    int32_t cuts[4] = {l.start, l.start, l.start + l.length, l.start + l.length};
    if (selection && sel_.start < l.start + l.length + 1 && sel_.end > l.start) {
      cuts[1] = std::clamp(sel_.start, l.start, l.start + l.length);
      cuts[2] = std::clamp(sel_.end, l.start, l.start + l.length);
    } else {
      cuts[1] = cuts[2] = l.start + l.length;
    }
    for (int span = 0; span < 3; ++span) {
      int32_t from = cuts[span], to = cuts[span + 1];
      if (to <= from && !(span == 2)) continue;
      bool selected = span == 1;
      int x = origin + layout_.width_of(shown, l.start, from);
      int w = layout_.width_of(shown, from, to);
      if (span == 2) w = std::max(w, window_w_ - x);  // the tail reaches the right edge
      long span_back = selected ? back_selected_.drawn : back;
      long span_rule = selected ? underline_selected_.drawn : rule;
      // The whole box has the background already: only a selected span is filled again,
      // so that nothing cuts into a glyph that reaches past its advance.
      if (span_back != back) fill_span(canvas, x, y, w, lh, span_back, span_rule);
      if (to <= from) continue;
      // An empty brush keeps the text from painting its own background over neighbouring glyphs.
      // The text colour is passed as the pen colour.
      canvas->put_BrushStyle(KZ_BRUSH_EMPTY);
      canvas->put_PenColor(selected ? fore_selected_.drawn : fore);
      canvas->put_PenPattern(KZ_PEN_PATTERN_SOLID);
      canvas->DrawTextRange(static_cast<short>(x), static_cast<short>(y), line_text.get(), from - l.start, to - from);
      // The rule is drawn again over the text, in the span's own colour, since a selected
      // background has just covered it.
      fill_span(canvas, x, y, w, lh, -1, span_rule);
    }
  }
  return S_OK;
}

STDMETHODIMP CTextEdit::Painting(IWindow*, ICanvas* canvas) {
  Ref<ICanvasInternal> target;
  if (!canvas || !window_ || FAILED(canvas->QueryInterface(__uuidof(ICanvasInternal), target.put_void()))) {
    return S_OK;
  }
  Ref<ITextEditInternal> keep = Ref<ITextEditInternal>::share(this);
  // The layout runs before painting_ is set, so a scroll bar can still be added or removed now.
  // Once the flag is set, RecalcLayout stops before it touches the bar, and the window does not
  // change under the canvas.
  RecalcLayout();
  painting_ = true;
  HRESULT hr = paint(target.get());
  painting_ = false;
  return hr;
}

// ---- Properties ---------------------------------------------------------------------------

HRESULT CTextEdit::put_color(Color& color, long value) {
  // Both forms of a colour are kept: the getters return the value that was set, and painting uses
  // the translated one. Without a shell the value is drawn as given.
  if (color.logical == value) return S_OK;
  long drawn = value;
  if (shell_) shell_->TranslateColor(value, &drawn);
  color = {value, drawn};
  if (window_) relayout_and_invalidate();
  return S_OK;
}

// Each use makes the getter and setter for one colour, so all of them share the translation and
// repaint of put_color.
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
  // A repaint does not reach the system caret, so its colour is passed on directly when one is
  // showing.
  if (SUCCEEDED(hr) && caret_shows() && sel_.empty() && shell_) shell_->put_CaretColor(caret_color_.drawn);
  return hr;
}

STDMETHODIMP CTextEdit::get_AlignmentHorizontal(long* value) { return value_out(value, align_h_); }
STDMETHODIMP CTextEdit::put_AlignmentHorizontal(long value) {
  if (value < 0 || value > 2) return E_INVALIDARG;  // justified lines are not offered
  if (value == align_h_) return S_OK;
  align_h_ = value;
  relayout_and_invalidate();
  // The alignment moves the line's start, so the caret is placed again once the new layout is
  // known.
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
  // A single-line box just stores the value. It takes effect when MultiLine is turned on, because
  // that lays out again and asks bar_wanted.
  if (multi_) relayout_and_invalidate();
  return S_OK;
}
STDMETHODIMP CTextEdit::get_Appearance(long* value) { return value_out(value, appearance_); }
STDMETHODIMP CTextEdit::put_Appearance(long value) {
  if (value < -1 || value > 5) return E_INVALIDARG;
  if (value == appearance_) return S_OK;
  appearance_ = value;
  // An existing bar has to take on the new look at once. The layout after it may still remove the
  // bar, since some appearances use the shared indicator instead.
  if (bar_) bar_->put_Appearance(static_cast<short>(value));
  relayout_and_invalidate();
  return S_OK;
}

STDMETHODIMP CTextEdit::get_CurrentFont(long* value) { return value_out(value, current_font_); }
STDMETHODIMP CTextEdit::put_CurrentFont(long value) {
  if (value == current_font_) return S_OK;
  current_font_ = value;
  // Line height and character widths both belong to the old font and are dropped. text_dirty_ is
  // needed too: the wrap width may be unchanged, and RecalcLayout would then keep the old line
  // breaks.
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
  // The two modes scroll along different axes, so an offset from one has no meaning in the other.
  // The text itself is kept, line breaks included.
  h_offset_ = v_offset_ = 0;
  relayout_and_invalidate();
  update_caret();
  return S_OK;
}
STDMETHODIMP CTextEdit::get_MultiLine(VARIANT_BOOL* value) { return bool_out(value, multi_); }
// The two interfaces carry flags of different types. Both setters end in the uint8_t form, so the
// side effects live in one place.
STDMETHODIMP CTextEdit::put_MultiLine(VARIANT_BOOL value) { return put_MultiLine(to_flag(value)); }

STDMETHODIMP CTextEdit::get_Locked(uint8_t* value) { return value_out(value, locked_ ? 0xFF : 0); }
STDMETHODIMP CTextEdit::put_Locked(uint8_t value) {
  bool on = value != 0;
  if (on == locked_) return S_OK;
  locked_ = on;
  // Locking takes the caret away, and unlocking a focused, enabled box brings it back at the old
  // selection. The repaint is needed because a locked box hides its selection.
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
  // Once there is a window, it owns the enabled state and the box just follows it. A value stored
  // before that is replaced by the window's own when one is attached.
  if (!window_) {
    enabled_ = value != VARIANT_FALSE;
    return S_OK;
  }
  return window_->put_Enabled(value);  // EnabledStateChanged brings the flag
}

// Replaces the whole text. Too long for the hard limit is an error, while text beyond MaxLength is
// cut off: with a limit of 5, eight characters keep the first five. TextChanged fires even when
// the new text equals the old.
HRESULT CTextEdit::set_text(std::u16string text) {
  if (text.size() > static_cast<size_t>(text_edit::kMaxTextLength)) return E_INVALIDARG;
  if (text.find(u'\0') != std::u16string::npos) return E_INVALIDARG;  // a NUL would end the text for others
  if (max_length_ > 0 && static_cast<long>(text.size()) > max_length_) text.resize(static_cast<size_t>(max_length_));
  text_ = std::move(text);
  // The selection and scroll position are reset before the layout runs, since the old indexes may
  // lie past the end of the new text.
  sel_.collapse(0);
  h_offset_ = 0;
  top_line_ = 0;
  rebuild_display();
  RecalcLayout();
  update_caret();
  invalidate();
  remembered_x_ = caret_x_;
  remembered_y_ = caret_y_;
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
  // A NUL is refused as in set_text, before the selection is touched, so a rejected value leaves
  // the text as it was.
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
  // An empty string or a leading NUL turns masking off; otherwise the first character is the mask
  // and the rest is ignored. The text stays the same, so no TextChanged is fired, but the widths
  // change and the layout must follow.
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
  // A start beyond the text is moved to its end, and any selected range is given up for a plain
  // caret position.
  s.collapse(static_cast<int32_t>(std::min<long>(value, static_cast<long>(text_.size()))));
  RecalcLayout();
  set_selection(s);
  invalidate();
  return S_OK;
}
STDMETHODIMP CTextEdit::get_SelLength(long* value) { return value_out(value, sel_.end - sel_.start); }
STDMETHODIMP CTextEdit::put_SelLength(long value) {
  const long length = static_cast<long>(text_.size());
  if (value < 0) value = length;  // negative: to the end
  text_edit::Selection s = sel_;
  // The end stops at the text's end: with 10 characters, a start of 4 and a length of 20, the
  // range is 4 to 10. The anchor is put at the start, so the range extends from there.
  s.end = static_cast<int32_t>(std::min<long>(static_cast<long>(s.start) + value, length));
  s.anchor = s.start;
  RecalcLayout();
  set_selection(s);
  invalidate();
  return S_OK;
}

STDMETHODIMP CTextEdit::get_TopLine(long* value) { return value_out(value, top_line_); }
STDMETHODIMP CTextEdit::put_TopLine(long value) {
  if (!multi_) return S_OK;  // one line has nothing to scroll
  // The layout comes first, so the value is limited by the current number of lines and not by an
  // older one.
  RecalcLayout();
  set_top_line(value);
  update_scroll_bar();
  return S_OK;
}
STDMETHODIMP CTextEdit::get_TotalLines(long* value) {
  // The count depends on wrapping, so pending changes are laid out before it is read. Without a
  // window there is no width to wrap to, and the last count is returned.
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
    // The old window is released while window_ still points to it, since the bar, the caret and
    // the event connection all belong to it. Passing null stops here and just detaches the box.
    remove_scroll_bar();
    window_->ReleaseCaret();
    unadvise_on(window_.get(), DIID__IWindowEvents_dispatch, &window_cookie_);
  }
  window_.assign(value);
  if (window_) {
    HRESULT hr = advise_on(window_.get(), DIID__IWindowEvents_dispatch, static_cast<IWindowEvents*>(relay_.get()),
                           &window_cookie_);
    if (FAILED(hr)) {
      // Without its events the box could not follow the window, so the window is let go and the
      // error returned.
      window_.reset();
      return hr;
    }
    VARIANT_BOOL enabled = VARIANT_TRUE;
    window_->get_Enabled(&enabled);
    enabled_ = enabled != VARIANT_FALSE;
  }
  // Marks the lines as made for no width, so the text is wrapped again for the new window.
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
  // A caption that was not set reads as the module's empty string. It is stored for the caller and
  // takes no part in layout or painting.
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
