/*
 * Declares the COM object that stands between its clients, two windows, two scroll bars and the
 * table model. Calls through the grid interfaces and events arriving through the relay act on the
 * same model_, and the private helpers carry the result to the screen and to the event listeners.
 * SetFlags chooses the form of the table and InitWindow supplies the windows; cells can be filled
 * before InitWindow, as only repainting depends on the view. Fonts, colours and their services are
 * resolved when first needed and then kept.
 */
#pragma once
// CGridBase: the common engine of list boxes and grids. The table, its sizes and its
// selection rules live in grid::GridModel; this class owns the windows, paints,
// turns pointer and key input into model operations and fires the grid's events.
#include <windows.h>

#include <string>

#include "controls/grid/grid_events.h"
#include "controls/scroll_bar/scroll_bar_internal.h"
#include "controls/grid/grid_model.h"
#include "fonts/manager/font_manager_internal.h"
#include "graphics/canvas/canvas_internal.h"
#include "fonts/wrap/wrapped_string_internal.h"
#include "module/event_relay.h"
#include "module/object.h"
#include "module/ref.h"
#include "module/subscription.h"
#include "shell/window/window_listener.h"

namespace kz {

class CGridBase : public ObjectBase,
                  public Dispatch<IGridBase4>,
                  public ErrorSupport<IGridBase4>,
                  public GridEventPoints,
                  public WindowListener,
                  public IScrollEvents,
                  public IFontUser {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  // Every grid version, IUnknown and IDispatch answer with the one IGridBase4 pointer. COM
  // identity requires that IUnknown always yields the same address, so that entry must not be
  // pointed at another base.
  static constexpr InterfaceEntry<CGridBase> kInterfaces[] = {
      {IID_IUnknown, as<CGridBase, IGridBase4>},
      {IID_IDispatch, as<CGridBase, IGridBase4>},
      {IID_IGridBase, as<CGridBase, IGridBase4>},
      {IID_IGridBase2, as<CGridBase, IGridBase4>},
      {IID_IGridBase3, as<CGridBase, IGridBase4>},
      {IID_IGridBase4, as<CGridBase, IGridBase4>},
      {IID_ISupportErrorInfo, as<CGridBase, ISupportErrorInfo>},
      {IID_IConnectionPointContainer, as<CGridBase, IConnectionPointContainer>},
      {IID_IWindowEvents, as<CGridBase, IWindowEvents>},
      {IID_IScrollEvents, as<CGridBase, IScrollEvents>},
      {__uuidof(IFontUser), as<CGridBase, IFontUser>},
  };
  explicit CGridBase(Module* module);
  ~CGridBase() override;

  // IGridBase
  STDMETHODIMP get_BackColor(long* result) override;
  STDMETHODIMP put_BackColor(long value) override;
  STDMETHODIMP get_borderStyle(short* result) override;
  STDMETHODIMP put_borderStyle(short value) override;
  STDMETHODIMP get_Appearance(short* result) override;
  STDMETHODIMP put_Appearance(short value) override;
  STDMETHODIMP get_Col(short* result) override;
  STDMETHODIMP put_Col(short value) override;
  STDMETHODIMP get_ColAlignment(short index, short* result) override;
  STDMETHODIMP put_ColAlignment(short index, short value) override;
  // An index outside the table gives VARIANT_FALSE with S_FALSE. As S_FALSE is a success code, a
  // caller who needs to tell this from a hidden column must compare the code itself.
  STDMETHODIMP get_ColIsVisible(short index, VARIANT_BOOL* result) override;
  STDMETHODIMP get_Cols(short* result) override;
  STDMETHODIMP put_Cols(short value) override;
  STDMETHODIMP get_ColWidth(short index, short* result) override;
  STDMETHODIMP put_ColWidth(short index, short value) override;
  STDMETHODIMP get_Enabled(VARIANT_BOOL* result) override;
  STDMETHODIMP put_Enabled(VARIANT_BOOL value) override;
  STDMETHODIMP get_ScrollBars(short* result) override;
  STDMETHODIMP put_ScrollBars(short value) override;
  // The caller owns the returned string and frees it with SysFreeString.
  STDMETHODIMP get_FontName(BSTR* result) override;
  STDMETHODIMP put_FontName(BSTR value) override;
  STDMETHODIMP get_FontSize(short* result) override;
  STDMETHODIMP put_FontSize(short value) override;
  STDMETHODIMP get_FontStyle(short* result) override;
  STDMETHODIMP put_FontStyle(short value) override;
  STDMETHODIMP get_ForeColor(long* result) override;
  STDMETHODIMP put_ForeColor(long value) override;
  STDMETHODIMP get_GridLines(short* result) override;
  STDMETHODIMP put_GridLines(short value) override;
  // A result of 0 is either the stored number or, together with S_FALSE, a cell that does not
  // exist.
  STDMETHODIMP get_ItemData(short Row, short Col, long* result) override;
  STDMETHODIMP put_ItemData(short Row, short Col, long value) override;
  STDMETHODIMP get_LeftCol(short* result) override;
  STDMETHODIMP put_LeftCol(short value) override;
  STDMETHODIMP get_NewRow(short* result) override;
  STDMETHODIMP get_RowHeight(short index, short* result) override;
  STDMETHODIMP put_RowHeight(short index, short value) override;
  STDMETHODIMP get_RowIsVisible(short index, VARIANT_BOOL* result) override;
  STDMETHODIMP get_Row(short* result) override;
  // Returns S_FALSE when the model does not take the move. An accepted one can fire the select
  // event, just as a move by key does.
  STDMETHODIMP put_Row(short value) override;
  STDMETHODIMP get_Rows(short* result) override;
  STDMETHODIMP put_Rows(short value) override;
  STDMETHODIMP get_SelectionType(short* result) override;
  STDMETHODIMP put_SelectionType(short value) override;
  STDMETHODIMP get_text(BSTR* result) override;
  STDMETHODIMP put_text(BSTR value) override;
  STDMETHODIMP get_TextMatrix(short Row, short Col, BSTR* result) override;
  STDMETHODIMP put_TextMatrix(short Row, short Col, BSTR value) override;
  STDMETHODIMP get_TopRow(short* result) override;
  // Accepts 0 even for an empty table; other values must name an existing row.
  STDMETHODIMP put_TopRow(short value) override;
  STDMETHODIMP get_MultiSelect(short* result) override;
  STDMETHODIMP put_MultiSelect(short value) override;
  STDMETHODIMP get_SelCount(short* result) override;
  STDMETHODIMP get_SelectedRow(short index, VARIANT_BOOL* result) override;
  STDMETHODIMP put_SelectedRow(short index, VARIANT_BOOL value) override;
  STDMETHODIMP get_Sorted(VARIANT_BOOL* result) override;
  STDMETHODIMP put_Sorted(VARIANT_BOOL value) override;
  STDMETHODIMP ScrollBarPtrDown(short Direction, short x, short y) override;
  STDMETHODIMP GetTrueColors(long* ForeColor, long* BackColor) override;
  STDMETHODIMP GetScrollNeeded(short Direction, VARIANT_BOOL* scrollNeeded) override;
  STDMETHODIMP GetStringBounds(BSTR s, short* stringWidth, short* stringHeight) override;
  // What a 16-bit row count holds.
  static constexpr int kMostRows = 32767;
  // Fails with DISP_E_OVERFLOW once the table holds 32,767 rows, so the highest row index is
  // 32,766. S_FALSE means the model did not add the item.
  STDMETHODIMP AddItem(BSTR Item, short index) override;
  STDMETHODIMP Refresh() override;
  // A negative index stands for the last row.
  STDMETHODIMP RemoveItem(short index) override;
  // Takes a window once: after a successful call another one returns E_UNEXPECTED.
  STDMETHODIMP InitWindow(IWindow* tesselWindow) override;
  // Replaces all seven settings together, so a caller changing one must pass the other six again.
  STDMETHODIMP SetFlags(VARIANT_BOOL sArray, VARIANT_BOOL multi, VARIANT_BOOL Row, VARIANT_BOOL Col, VARIANT_BOOL align,
                        VARIANT_BOOL wrapping, VARIANT_BOOL listBox) override;
  STDMETHODIMP GetWindow(IWindow** tesselWindow) override;
  STDMETHODIMP OnHostDeviceChanged(IUnknown* hostDevice) override;
  STDMETHODIMP OnModeChanged(VARIANT_BOOL designMode) override;
  STDMETHODIMP GetFontHandle(long* fontHandle) override;
  STDMETHODIMP Clear() override;
  STDMETHODIMP RefreshCell(short Row, short Col) override;
  // IGridBase2
  STDMETHODIMP get_OwnerDraw(VARIANT_BOOL* result) override;
  STDMETHODIMP put_OwnerDraw(VARIANT_BOOL value) override;
  STDMETHODIMP get_DefaultRowHeight(short* result) override;
  STDMETHODIMP put_DefaultRowHeight(short value) override;
  STDMETHODIMP get_DefaultColWidth(short* result) override;
  STDMETHODIMP put_DefaultColWidth(short value) override;
  // IGridBase3
  STDMETHODIMP get_fontHandle(long* result) override;
  // Does the same as ApplyFont, including its refusal of a handle the font manager cannot give a
  // size for.
  STDMETHODIMP put_fontHandle(long value) override;
  // IGridBase4
  STDMETHODIMP get_SuppressScrollIndicator(VARIANT_BOOL* result) override;
  STDMETHODIMP put_SuppressScrollIndicator(VARIANT_BOOL value) override;

  // IWindowEvents: the grid's two windows, through its relay (WindowListener ignores the other events).
  STDMETHODIMP BoundsChanging(IWindow* window, short* Left, short* Top, short* Width, short* Height) override;
  STDMETHODIMP Painting(IWindow* window, ICanvas* canvas) override;
  STDMETHODIMP FocusChanged(IWindow* window, VARIANT_BOOL gotFocus) override;
  STDMETHODIMP PointerDown(IWindow* window, short x, short y, LONG state) override;
  STDMETHODIMP PointerUp(IWindow* window, short x, short y, LONG state) override;
  STDMETHODIMP PointerMove(IWindow* window, short x, short y, LONG state) override;
  STDMETHODIMP CapturedPointerEnter(IWindow* window) override;
  STDMETHODIMP CapturedPointerLeave(IWindow* window) override;
  // The key code comes by pointer, so a listener can alter it for whoever reads it next; KeyUp
  // gets a plain value.
  STDMETHODIMP KeyDown(IWindow* window, LONG* virtualKeyCode, LONG state) override;
  STDMETHODIMP KeyUp(IWindow* window, LONG virtualKeyCode, LONG state) override;
  // IScrollEvents: the grid's two scroll bars.
  STDMETHODIMP PositionChanged(IScrollBar* scrollbar, short pos, ScrollReasonConstants reason) override;

  // IFontUser: the module's font service gives the grid a font.
  STDMETHODIMP ApplyFont(long font) override;

 private:
  // Only style 1 has a border, one pixel on each side; any other value leaves the full view to the
  // cells.
  short border() const { return border_ == 1 ? 1 : 0; }
  // Copies the view's size, less the border, into the model. It does nothing without a view, which
  // is why InitWindow calls it after creating one.
  void layout();
  HRESULT set_axis_size(grid::Axis& axis, short index, short value, bool* changed);
  HRESULT put_look(short* field, short value, short lo, short hi);
  // Gives -1 when no font could be had. The first call may create the font manager, so code that
  // needs fonts_ calls this first.
  long font();
  long translate(long color);
  // Design mode counts as enabled even while enabled_ is false.
  bool enabled_or_design() const { return enabled_ || design_; }
  // Repaint requests in cell terms; nothing happens before InitWindow.
  void invalidate_all();
  void invalidate_rows_from(int row);
  void invalidate_cell(int row, int col);
  void invalidate_current();  // the current cell, or its row or column by the selection type
  // Fires what an operation of the model changed; key tells which select event.
  void report(const grid::Outcome& outcome, bool by_key);
  void paint_cell(ICanvas* canvas, ICanvasInternal* drawing, int row, int col, int32_t x, int32_t y, int32_t w,
                  int32_t h, bool selected, long fore, long back);
  void paint_lines(ICanvasInternal* drawing, int rows, int cols);
  HRESULT host_text(const grid::Text& text, HostString** result);
  // Scroll bars (grid_scroll.cpp).
  struct Bar {
    // Members are destroyed in reverse order, so the subscription goes before the reference to the
    // bar it listens to. Keep them in this order.
    Ref<IScrollBarInternal> bar;
    Subscription events;
  };
  void update_scroll_bars();
  void update_bar(bool vertical, bool wanted);
  // Pixels of the border around the cells.

  grid::GridModel model_;
  // The window passed to InitWindow. Being set also marks the grid as initialised.
  Ref<IWindow> tessel_;
  Ref<IWindow> view_;      // the child window the grid draws on
  Ref<EventRelay> relay_;  // what the windows and bars hold in the grid's place
  // Declared after the windows and the relay, and therefore destroyed before them.
  Subscription tessel_events_, view_events_;
  // Empty until translate meets its first system colour.
  Ref<IShell> shell_;
  // Empty until font() has run, and still empty if the font manager could not be had.
  Ref<IFontManagerInternal> fonts_;
  // Held only while the wrapping flag is set; SetFlags creates or drops it.
  Ref<IWrappedStringInternal> wrapped_;
  long fore_ = 0x000000, back_ = 0xFFFFFF;
  short border_ = 1, appearance_ = -1, scroll_bars_ = 3, grid_lines_ = 3;
  // Empty means the module's default font, in which case font() uses neither the size nor the
  // style below.
  std::wstring font_name_;
  short font_size_ = 12, font_style_ = 0;
  // Valid only while font_resolved_ is true; -1 stands for no font.
  long font_ = -1;
  // Cleared by the font setters and set by font() and ApplyFont. A new setter that affects the
  // font must clear it, or the old handle stays in use.
  bool font_resolved_ = false;
  bool enabled_ = true, focus_ = false, owner_draw_ = false, suppress_indicator_ = false, design_ = false;
  bool pressed_ = false, left_window_ = false;
  Bar bars_[2];  // [0] horizontal, over columns; [1] vertical, over rows
  bool syncing_bars_ = false;
};

}  // namespace kz
