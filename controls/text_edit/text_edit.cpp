/*
 * Builds and tears down the text field and carries its edits, from the selection or the clipboard
 * to the finished event. Paste filters the clipboard's text and hands it to replace_selection,
 * which changes text_, notes the changed range, collapses the selection and runs after_edit. The
 * noting has to come before after_edit, because it leaves the flags and the range that tell the
 * layout what is stale. Characters are measured through a callback given to the layout, and
 * strings cross to and from the host through make_string and text_of.
 */
#include "controls/text_edit/text_edit.h"

#include <algorithm>

#include "devices/clipboard/clipboard_internal.h"
#include "module/module.h"

namespace kz {

namespace {

constexpr long kClipboardText = 1;

}  // namespace

CTextEdit::CTextEdit(Module* module)
    : ObjectBase(module),
      point_(static_cast<IConnectionPointContainer*>(this), IID_ITextEditEvents, DIID__ITextEditEvents_dispatch) {
  publish({&point_});
  relay_ = make_self<EventRelay>(static_cast<IWindowEvents*>(this), nullptr, static_cast<IScrollEvents*>(this));
  module->create_object(CLSID_CShell, IID_IShell, shell_.put_void());
  Ref<IFontManager> manager;
  // Without a shell or a font manager fonts_ stays null, and the width callback then answers -1.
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
    const char16_t pair[2] = {c, c};
    Ref<HostString> two;
    long one_w = 0, two_w = 0, h = 0;
    if (!fonts_ || FAILED(module()->host()->CreateStringW(reinterpret_cast<const WCHAR*>(pair), 2, two.put()))) {
      return -1;
    }
    // A character measured at 10 alone and 21 as a pair advances by 11: the extra unit is spacing
    // that shows only between characters.
    if (FAILED(fonts_->GetStringBounds(font(), two.get(), 0, 1, &one_w, &h)) ||
        FAILED(fonts_->GetStringBounds(font(), two.get(), 0, 2, &two_w, &h))) {
      return -1;
    }
    return static_cast<int>(std::max(two_w - one_w, 0L));
  };
}

CTextEdit::~CTextEdit() {
  // The relay was built on pointers to this object, so it is detached before the indicator and the
  // caret are given up.
  if (relay_) relay_->detach();
  deactivate_indicator();
  if (window_) window_->ReleaseCaret();
}

HRESULT CTextEdit::module_host_string(const char16_t* c, Ref<HostString>& out) {
  return module()->host()->CreateStringW(reinterpret_cast<const WCHAR*>(c), 1, out.put());
}

HRESULT CTextEdit::make_string(const std::u16string& text, HostString** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  return module()->host()->CreateStringW(reinterpret_cast<const WCHAR*>(text.data()), static_cast<UINT>(text.size()),
                                         result);
}

HRESULT CTextEdit::text_of(HostString* value, std::u16string* out) {
  // Cleared first, so that a null value or a refused length leaves the caller an empty text.
  out->clear();
  if (!value) return S_OK;  // a missing text is the empty one
  UINT n = value->Length();
  if (n > static_cast<UINT>(text_edit::kMaxTextLength)) return E_INVALIDARG;
  out->resize(n);
  return n ? value->CopyChars(0, n, reinterpret_cast<WCHAR*>(out->data())) : S_OK;
}

long CTextEdit::font() {
  // 0 means the box has no font of its own; the module's default is asked for at each call, so
  // nothing here goes stale.
  if (current_font_ != 0) return current_font_;
  long f = 0;
  module()->DefaultFont(&f);
  return f;
}

int CTextEdit::effective_appearance() {
  // -1 follows the target style: 600 gives 3, and a code not listed gives 1.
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

void CTextEdit::rebuild_display() {
  if (password_) display_.assign(text_.size(), password_char_);
  text_dirty_ = true;
  dirty_ = true;
}

void CTextEdit::note_edit(int32_t from, int32_t removed, int32_t inserted) {
  if (password_) {
    // The mask changes by the same range as the text: removing 3 and inserting 1 leaves it two
    // shorter, still one mask character per unit of text_.
    display_.replace(static_cast<size_t>(from), static_cast<size_t>(removed), static_cast<size_t>(inserted),
                     password_char_);
  }
  // edit_ has room for one range, so an edit still pending makes the whole text stale; this test
  // must precede the overwrite below.
  if (edit_.pending) text_dirty_ = true;
  edit_ = {true, from, removed, inserted};
  dirty_ = true;
}

void CTextEdit::remember_caret() {
  remembered_x_ = caret_x_;
  remembered_y_ = caret_y_;
}

void CTextEdit::invalidate() {
  if (window_) window_->Invalidate();
}

void CTextEdit::relayout_and_invalidate() {
  dirty_ = true;
  RecalcLayout();
  invalidate();
}

void CTextEdit::fire_text_changed() { point_.sinks().fire(KZ_EVENT(ITextEditEvents, TextChanged)); }
void CTextEdit::fire_click() { point_.sinks().fire(KZ_EVENT(ITextEditEvents, Click)); }

void CTextEdit::set_selection(const text_edit::Selection& selection) {
  // Compared before sel_ is overwritten. An unchanged selection saves only the repaint; the caret
  // is still updated and scrolled into view.
  bool same = selection.start == sel_.start && selection.end == sel_.end;
  sel_ = selection;
  update_caret();
  scroll_caret_into_view();
  if (!same) invalidate();
}

void CTextEdit::after_edit() {
  // The layout goes first because the caret is placed in it, and the event last so that a listener
  // reading the box finds the edit complete.
  RecalcLayout();
  update_caret();
  scroll_caret_into_view();
  invalidate();
  remember_caret();
  fire_text_changed();
}

HRESULT CTextEdit::replace_selection(const std::u16string& insert) {
  const int32_t from = sel_.start, removed = sel_.end - sel_.start;
  // n is the count replace_range reports, not insert.size(), since max_length_ takes part. With
  // 2..5 selected and n = 4, three units go and the caret lands at 6.
  int32_t n = text_edit::replace_range(text_, from, sel_.end, insert, max_length_);
  note_edit(from, removed, n);
  sel_.collapse(from + n);
  after_edit();
  return S_OK;
}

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
  text.erase(std::remove(text.begin(), text.end(), u'\0'), text.end());
  // Breaks are dropped with nothing in their place, so the lines ab and cd paste into a
  // single-line box as abcd. A text left empty still replaces the selection, which deletes it.
  if (!multi_) text.erase(std::remove_if(text.begin(), text.end(), text_edit::is_hard_break), text.end());
  return replace_selection(text);
}

}  // namespace kz
