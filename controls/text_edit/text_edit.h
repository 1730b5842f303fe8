/*
 * Keeps the state of one text field and joins its callers on it: automation clients, the module's
 * own classes, the window with its scroll bar, and the font service. Offsets into text_ are the
 * common measure: the selection, the noted edit and the masked copy all count in the same UTF-16
 * units. An edit of the selection changes text_, is noted for the layout, and is followed by the
 * layout, the caret, a repaint and last the TextChanged event. dirty_, text_dirty_ and edit_ carry
 * from step to step how much has to be laid out again.
 */
#pragma once
// CTextEdit: a single-line or multi-line text field drawn on a window the application
// supplies. It keeps the text, the selection and the caret, lays the text out in lines
// (text_layout.h), scrolls by whole lines with an optional vertical scroll bar, takes
// keys and the pointer from its window and fires Click and TextChanged.
#include <windows.h>
#include <cstdint>
#include <string>

#include "controls/scroll_bar/scroll_bar_internal.h"
#include "controls/text_edit/text_edit_internal.h"
#include "controls/text_edit/text_layout.h"
#include "fonts/manager/font_manager_internal.h"
#include "host/scroll_indicator/scroll_indicator.h"
#include "graphics/canvas/canvas_internal.h"
#include "module/connection_point.h"
#include "module/event_relay.h"
#include "module/object.h"
#include "module/ref.h"
#include "module/subscription.h"
#include "shell/window/window_listener.h"

namespace kz {

// Several of the bases are COM interfaces with an IUnknown of their own, so a conversion of this
// object to IUnknown has to name the base it goes through.
class CTextEdit : public ITextEditInternal,
                  public ObjectBase,
                  public Dispatch<ITextEdit3>,
                  public ErrorSupport<ITextEdit3>,
                  public ConnectionPoints,
                  public WindowListener,
                  public IScrollEvents,
                  public IFontUser,
                  public ClassInformation<CTextEdit, ITextEditInternal> {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  // IUnknown goes through ITextEditInternal, and it must stay one fixed base, because COM clients
  // compare IUnknown pointers to tell whether two interfaces belong to the same object. IDispatch
  // and the three ITextEdit versions share the ITextEdit3 pointer, so a method added to that
  // interface has to leave the order of the earlier ones alone.
  static constexpr InterfaceEntry<CTextEdit> kInterfaces[] = {
      {IID_IUnknown, as<CTextEdit, ITextEditInternal>},
      {__uuidof(ITextEditInternal), as<CTextEdit, ITextEditInternal>},
      {IID_IDispatch, as<CTextEdit, ITextEdit3>},
      {IID_ITextEdit, as<CTextEdit, ITextEdit3>},
      {IID_ITextEdit2, as<CTextEdit, ITextEdit3>},
      {IID_ITextEdit3, as<CTextEdit, ITextEdit3>},
      {IID_ISupportErrorInfo, as<CTextEdit, ISupportErrorInfo>},
      {IID_IConnectionPointContainer, as<CTextEdit, IConnectionPointContainer>},
      {IID_IWindowEvents, as<CTextEdit, IWindowEvents>},
      {IID_IScrollEvents, as<CTextEdit, IScrollEvents>},
      {__uuidof(IFontUser), as<CTextEdit, IFontUser>},
      {IID_IClassInformation, as<CTextEdit, IClassInformation>},
  };
  explicit CTextEdit(Module* module);
  ~CTextEdit() override;

  ITextEdit3* automation() { return static_cast<ITextEdit3*>(this); }

  // ITextEdit3 (and the internal interface where the signatures agree)
  STDMETHODIMP get_AlignmentHorizontal(long* value) override;
  STDMETHODIMP put_AlignmentHorizontal(long value) override;
  STDMETHODIMP get_AlignmentVertical(long* value) override;
  STDMETHODIMP put_AlignmentVertical(long value) override;
  STDMETHODIMP get_Appearance(long* value) override;
  STDMETHODIMP put_Appearance(long value) override;
  STDMETHODIMP get_BackColor(long* value) override;
  STDMETHODIMP put_BackColor(long value) override;
  STDMETHODIMP get_BackColorDisabled(long* value) override;
  STDMETHODIMP put_BackColorDisabled(long value) override;
  STDMETHODIMP get_BackColorSelected(long* value) override;
  STDMETHODIMP put_BackColorSelected(long value) override;
  STDMETHODIMP get_CaretColor(long* value) override;
  STDMETHODIMP put_CaretColor(long value) override;
  STDMETHODIMP get_CurrentFont(long* value) override;
  STDMETHODIMP put_CurrentFont(long value) override;
  STDMETHODIMP get_DisplayableLines(long* value) override;
  STDMETHODIMP get_Enabled(VARIANT_BOOL* value) override;
  STDMETHODIMP put_Enabled(VARIANT_BOOL value) override;
  STDMETHODIMP get_ForeColor(long* value) override;
  STDMETHODIMP put_ForeColor(long value) override;
  STDMETHODIMP get_ForeColorDisabled(long* value) override;
  STDMETHODIMP put_ForeColorDisabled(long value) override;
  STDMETHODIMP get_ForeColorSelected(long* value) override;
  STDMETHODIMP put_ForeColorSelected(long value) override;
  // VARIANT_BOOL is a 16-bit type whose true is -1, while the internal interface passes a uint8_t,
  // so the two cannot share an override. Both forms have to act on the same locked_ flag.
  STDMETHODIMP get_Locked(VARIANT_BOOL* value) override;
  STDMETHODIMP put_Locked(VARIANT_BOOL value) override;
  STDMETHODIMP get_Locked(uint8_t* value) override;
  STDMETHODIMP put_Locked(uint8_t value) override;
  STDMETHODIMP get_MarginSize(short* value) override;
  STDMETHODIMP put_MarginSize(short value) override;
  STDMETHODIMP get_MaxLength(long* value) override;
  STDMETHODIMP put_MaxLength(long value) override;
  STDMETHODIMP get_MultiLine(VARIANT_BOOL* value) override;
  STDMETHODIMP put_MultiLine(VARIANT_BOOL value) override;
  STDMETHODIMP get_MultiLine(uint8_t* value) override;
  STDMETHODIMP put_MultiLine(uint8_t value) override;
  // The automation form passes a BSTR and the internal one a HostString; text_of and make_string
  // convert between the latter and std::u16string.
  STDMETHODIMP get_PasswordChar(BSTR* value) override;
  STDMETHODIMP put_PasswordChar(BSTR value) override;
  STDMETHODIMP get_PasswordChar(HostString** value) override;
  STDMETHODIMP put_PasswordChar(HostString* value) override;
  STDMETHODIMP get_ScrollBars(long* value) override;
  STDMETHODIMP put_ScrollBars(long value) override;
  STDMETHODIMP get_SelLength(long* value) override;
  STDMETHODIMP put_SelLength(long value) override;
  STDMETHODIMP get_SelStart(long* value) override;
  STDMETHODIMP put_SelStart(long value) override;
  STDMETHODIMP get_SelText(BSTR* value) override;
  STDMETHODIMP put_SelText(BSTR value) override;
  STDMETHODIMP get_SelText(HostString** value) override;
  STDMETHODIMP put_SelText(HostString* value) override;
  STDMETHODIMP get_text(BSTR* value) override;
  STDMETHODIMP put_text(BSTR value) override;
  STDMETHODIMP get_text(HostString** value) override;
  STDMETHODIMP put_text(HostString* value) override;
  STDMETHODIMP get_TopLine(long* value) override;
  STDMETHODIMP put_TopLine(long value) override;
  STDMETHODIMP get_TotalLines(long* value) override;
  STDMETHODIMP get_UnderlineColor(long* value) override;
  STDMETHODIMP put_UnderlineColor(long value) override;
  STDMETHODIMP get_UnderlineColorDisabled(long* value) override;
  STDMETHODIMP put_UnderlineColorDisabled(long value) override;
  STDMETHODIMP get_UnderlineColorSelected(long* value) override;
  STDMETHODIMP put_UnderlineColorSelected(long value) override;
  STDMETHODIMP get_UnderlineStyle(long* value) override;
  STDMETHODIMP put_UnderlineStyle(long value) override;
  STDMETHODIMP get_window(IWindow** value) override;
  STDMETHODIMP putref_window(IWindow* value) override;
  STDMETHODIMP Refresh() override;
  STDMETHODIMP OnHostDeviceChanged(IUnknown* hostDevice) override;
  STDMETHODIMP get_Caption(BSTR* value) override;
  STDMETHODIMP put_Caption(BSTR value) override;

  // ITextEditInternal
  STDMETHODIMP RecalcLayout() override;
  STDMETHODIMP HitTest(long x, long y, long* index) override;
  STDMETHODIMP CaretGeometry(long index, long* x, long* y, short* line, short* height) override;

  // IWindowEvents: the box's window (WindowListener ignores the other events).
  STDMETHODIMP BoundsChanging(IWindow*, short*, short*, short*, short*) override;
  STDMETHODIMP Painting(IWindow* window, ICanvas* canvas) override;
  STDMETHODIMP FocusChanged(IWindow*, VARIANT_BOOL gotFocus) override;
  STDMETHODIMP EnabledStateChanged(IWindow*, VARIANT_BOOL becameEnabled) override;
  STDMETHODIMP PointerDown(IWindow*, short x, short y, LONG state) override;
  STDMETHODIMP PointerUp(IWindow*, short x, short y, LONG state) override;
  STDMETHODIMP PointerMove(IWindow*, short x, short y, LONG state) override;
  STDMETHODIMP CapturedPointerEnter(IWindow*) override;
  STDMETHODIMP CapturedPointerLeave(IWindow*) override;
  STDMETHODIMP KeyDown(IWindow*, LONG* code, LONG state) override;
  STDMETHODIMP KeyPress(IWindow*, LONG code, LONG state) override;
  STDMETHODIMP KeyUp(IWindow*, LONG code, LONG state) override;

  // IScrollEvents: the box's own scroll bar.
  STDMETHODIMP PositionChanged(IScrollBar* bar, short pos, ScrollReasonConstants reason) override;

  // IFontUser: the module's font service gives the box a font.
  STDMETHODIMP ApplyFont(long font) override;

 private:
  // A colour is kept twice because the two values can differ: fore_disabled_ starts as logical 0
  // but drawn 0x555555, and back_selected_ as logical 0xFFFFFF but drawn 0x000000. The
  // initialisers further down are in the order logical, drawn.
  struct Color {
    long logical, drawn;
  };
  HRESULT put_color(Color& color, long value);
  int effective_appearance();
  // An offset into text_ is valid in either string, because the mask is kept at the same length.
  // The reference is to a member, so an edit changes what it shows.
  const std::u16string& display() const { return password_ ? display_ : text_; }
  // For a change of the whole text or of the mask: it refills display_ and marks all of the text
  // stale. A change of one range goes through note_edit, which spares the lines it did not touch.
  void rebuild_display();
  // from and removed count in the text as it was before the edit, inserted in the text after it.
  void note_edit(int32_t from, int32_t removed, int32_t inserted);
  void lay_out_text(int wrap);
  void remember_caret();
  // Marks the layout stale but not the text itself, so it suits a change of measure or look; a
  // change of text has to be noted separately.
  void relayout_and_invalidate();
  void invalidate();
  long font();
  HRESULT take_font(long font);
  int line_origin(int width);
  int max_top_line() const;
  int line_y(int line) const;
  void set_top_line(long line);
  void update_scroll_bar();
  // The largest value a short can hold. The bar's Min, Max and Position are shorts while top_line_
  // is a long, so a text of 40000 lines has more than the bar can count one by one; bar_units and
  // line_at_bar stand between the two measures.
  static constexpr long kBarMost = 32767;
  long bar_lines() const;
  short bar_units(long lines) const;
  long line_at_bar(short position) const;
  void remove_scroll_bar();
  void update_caret();
  void scroll_caret_into_view();
  // Expects text_, the noted edit and sel_ to be final, as replace_selection leaves them, because
  // it ends by firing TextChanged.
  void after_edit();
  void fire_text_changed();
  void fire_click();
  // All four must hold: a focused box that is locked or disabled shows no caret, nor does one
  // without a window.
  bool caret_shows() const { return focused_ && !locked_ && enabled_ && window_; }
  void press_at(long x, long y, bool extend);
  long auto_scroll(short y);
  void set_selection(const text_edit::Selection& selection);
  // Replaces nothing when the selection is empty, so it is a plain insertion at the caret; an
  // empty insert deletes the selection.
  HRESULT replace_selection(const std::u16string& insert);
  // Gives S_FALSE, which still passes SUCCEEDED, when nothing is selected; a caller that must know
  // whether text was copied has to compare with S_OK.
  HRESULT copy_selection();
  HRESULT paste();
  long key_down(long code);
  long key_press(long code);
  HRESULT paint(ICanvasInternal* canvas);
  static void fill_rect(ICanvasInternal* canvas, int x, int y, int w, int h, long colour);  // pen and brush alike
  void fill_span(ICanvasInternal* canvas, int x, int y, int w, int h, long back, long rule);
  void draw_rule(ICanvasInternal* canvas, long y, int x1, int x2, long colour);
  HRESULT set_text(std::u16string text);
  HRESULT text_of(HostString* value, std::u16string* out);
  HRESULT make_string(const std::u16string& text, HostString** result);
  bool bar_wanted() const;
  HRESULT module_host_string(const char16_t* c, Ref<HostString>& out);
  // The callback it returns captures this and reads the font at the time of each call. It is held
  // by layout_, a member, and so must not be handed to anything that outlives the box.
  text_edit::CharWidth layout_char_width();

  // Null while the box has no window, so it is tested before use, as invalidate and the destructor
  // do.
  Ref<IWindow> window_;
  Ref<EventRelay> relay_;
  // Members are destroyed in reverse order of declaration: this subscription goes before relay_
  // and window_, and bar_events_ before bar_. Keep that order when adding or moving members.
  Subscription window_events_;
  Ref<IScrollBarInternal> bar_;
  Subscription bar_events_;
  Ref<IShell> shell_;
  Ref<IFontManagerInternal> fonts_;
  ConnectionPoint point_;

  // display_ is maintained only while password_ is set, so turning the mask on needs
  // rebuild_display before display() is read.
  std::u16string text_, display_;
  // One mask character stands for each UTF-16 unit, so a character stored as a surrogate pair
  // shows as two.
  char16_t password_char_ = u'*';
  bool password_ = false;
  text_edit::Layout layout_;
  // Start is included and end is not: 2..5 covers units 2, 3 and 4, a length of 3. start must not
  // exceed end, since the edits and the copy take end - start as a count; equal values are a bare
  // caret.
  text_edit::Selection sel_;

  // The remembered pair is a copy that remember_caret takes. An edit refreshes it but
  // set_selection does not, so the two pairs can differ.
  long caret_x_ = 0, caret_y_ = 0, remembered_x_ = 0, remembered_y_ = 0;
  short caret_line_ = 0, caret_height_ = 0;

  short internal_w_ = 0, internal_h_ = 0, window_w_ = 0;
  int total_lines_ = 0, visible_lines_ = 0, shown_lines_ = 0;
  int total_h_ = 0, visible_h_ = 0, shown_h_ = 0, content_h_ = 0;
  int text_offset_ = 0, line_shift_ = 0, right_margin_ = 0, line_h_ = 0;
  long top_line_ = 0, h_offset_ = 0, v_offset_ = 0;
  // -1 is no possible width, so before the first layout it matches none.
  int laid_wrap_width_ = -1;

  long align_h_ = 0, align_v_ = 0, appearance_ = -1, scroll_bars_ = 0, underline_ = 0;
  // A current_font_ of 0 stands for the module's default, which font() looks up; use font() for
  // measuring rather than this field.
  long current_font_ = 0, max_length_ = 0;
  short margin_ = 0;
  Ref<HostString> caption_;
  Color back_{0xFFFFFF, 0xFFFFFF}, back_disabled_{0xFFFFFF, 0xFFFFFF}, back_selected_{0xFFFFFF, 0x000000};
  Color fore_{0, 0}, caret_color_{0, 0}, fore_disabled_{0, 0x555555}, fore_selected_{0xFFFFFF, 0xFFFFFF};
  Color underline_color_{0xAAAAAA, 0xAAAAAA}, underline_disabled_{0xAAAAAA, 0xAAAAAA};
  Color underline_selected_{0xFFFFFF, 0xFFFFFF};

  bool dirty_ = true, pressed_ = false, focused_ = false, shift_ = false, enabled_ = true, locked_ = false;
  // Starts true together with dirty_, so the first layout covers the whole text.
  bool multi_ = true, painting_ = false, text_dirty_ = true;
  // The one edit since the last layout, which lays out only the lines it changed; a second
  // one before a layout, or any other change of the text, lays the whole text out.
  struct Edit {
    bool pending = false;
    // With from 2, removed 3 and inserted 1, what stood at offset 5 now stands at 3: everything
    // behind the edit moves by inserted - removed, here -2.
    int32_t from = 0, removed = 0, inserted = 0;
  } edit_;
  bool updating_bar_ = false;  // the bar's echo of the box's own position is no scroll
  bool tracking_ = false;  // a press began here and is not released yet

  // The shared scroll indicator of the Series 60 look (an outside component).
  bool indicator_in_use();
  void activate_indicator();
  void refresh_indicator();
  // The destructor calls this without testing indicator_active_, so it has to cope with an
  // indicator that was never activated.
  void deactivate_indicator();
  Ref<IScrollIndicator> indicator_;
  Ref<IEditMode> edit_mode_;
  bool indicator_active_ = false, indicator_entering_ = false;
  // The indicator is shared, so these saved values are kept apart from the box's own scroll
  // position, which is in top_line_.
  BYTE saved_shown_ = 0;
  short saved_minimum_ = 0, saved_maximum_ = 0, saved_position_ = 0;
  long saved_mode_ = 0;
};

}  // namespace kz
