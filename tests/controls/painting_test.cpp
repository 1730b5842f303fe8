// Every control's painting leaves the canvas's drawing tools as it found them: a window
// painted after it that does not reset the canvas draws with its own pen, brush and font,
// not with the control's dotted rules, filled cells or bar boxes.
#include <functional>
#include <ostream>

#include "module/subscription.h"
#include "tests/application_sink.h"
#include "tests/controls/placed_controls.h"

namespace kztest {
namespace {

struct CanvasTools {
  long pen_color = 0, pen_width = 1;
  PenPatternConstants pen_pattern = KZ_PEN_PATTERN_SOLID;
  long brush_color = 0;
  BrushStyleConstants brush_style = KZ_BRUSH_FILLED;
  long font = -1;

  static CanvasTools of(ICanvas* canvas) {
    CanvasTools t;
    canvas->get_PenColor(&t.pen_color);
    canvas->get_PenWidth(&t.pen_width);
    canvas->get_PenPattern(&t.pen_pattern);
    canvas->get_BrushColor(&t.brush_color);
    canvas->get_BrushStyle(&t.brush_style);
    canvas->get_CurrentFont(&t.font);
    return t;
  }
  void put_on(ICanvas* canvas) const {
    canvas->put_PenColor(pen_color);
    canvas->put_PenWidth(pen_width);
    canvas->put_PenPattern(pen_pattern);
    canvas->put_BrushColor(brush_color);
    canvas->put_BrushStyle(brush_style);
    canvas->put_CurrentFont(font);
  }
  bool operator==(const CanvasTools& o) const {
    return pen_color == o.pen_color && pen_width == o.pen_width && pen_pattern == o.pen_pattern &&
           brush_color == o.brush_color && brush_style == o.brush_style && font == o.font;
  }
};

std::ostream& operator<<(std::ostream& out, const CanvasTools& t) {
  return out << "pen " << std::hex << t.pen_color << std::dec << " width " << t.pen_width << " pattern "
             << t.pen_pattern << ", brush " << std::hex << t.brush_color << std::dec << " style " << t.brush_style
             << ", font " << t.font;
}

// What a script's painter leaves before the control paints: none of it is what a control
// draws with (a wide dashed pen, no fill, no font).
const CanvasTools kScriptTools{0x123456, 2, KZ_PEN_PATTERN_DASH, 0x654321, KZ_BRUSH_EMPTY, -1};

// An owner-drawn grid's script, which paints each cell with tools of its own.
class CellPainter : public ApplicationSink<CellPainter> {
 public:
  CellPainter() : ApplicationSink(DIID__IGridBaseEvents_dispatch) {}
  int cells = 0;
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    // PaintCell(canvas, fontHandle, Row, Col, Left, Top, Width, Height, selected), last first.
    if (!params || params->cArgs != 9) return S_OK;
    Ref<ICanvas> canvas;
    VARIANT& first = params->rgvarg[8];
    if (first.vt != VT_DISPATCH || !first.pdispVal ||
        FAILED(first.pdispVal->QueryInterface(IID_ICanvas, canvas.put_void()))) {
      return S_OK;
    }
    ++cells;
    canvas->put_PenColor(0x00FF00);
    canvas->put_PenPattern(KZ_PEN_PATTERN_DOT);
    canvas->put_BrushStyle(KZ_BRUSH_FILLED);
    canvas->put_BrushColor(0x0000FF);
    canvas->put_CurrentFont(params->rgvarg[7].lVal);
    canvas->DrawRectangle(params->rgvarg[4].iVal, params->rgvarg[3].iVal, params->rgvarg[2].iVal,
                          params->rgvarg[1].iVal);
    return S_OK;
  }
};

class Painting : public PlacedControls {
 protected:
  // A control to paint and the window it paints.
  struct Painted {
    Ref<IUnknown> control;
    IWindow* window = nullptr;
  };
  Painted text_edit_with(long underline, bool selection) {
    Painted p;
    Ref<ITextEdit3> edit = text_edit(&p.window);
    if (!edit) return p;
    EXPECT_HRESULT_SUCCEEDED(edit->put_UnderlineStyle(underline));
    if (selection) edit->put_SelLength(3);
    p.control.assign(edit.get());
    return p;
  }
  Painted grid_with(bool wrapping, bool owner_draw) {
    Painted p;
    Ref<IGridBase4> g = grid(&p.window, wrapping, owner_draw);
    if (!g) return p;
    if (owner_draw) EXPECT_HRESULT_SUCCEEDED(cells_.advise(g.get(), DIID__IGridBaseEvents_dispatch, &painter_));
    p.control.assign(g.get());
    return p;
  }
  Painted bar_with(ScrollDirectionConstants direction, bool enabled) {
    Painted p;
    Ref<IScrollBar> bar = scroll_bar(&p.window, direction, enabled);
    p.control.assign(bar.get());
    return p;
  }

  void TearDown() override {
    cells_.end();  // the grid goes with the frame
    PlacedControls::TearDown();
  }

  kz::Object<CellPainter, kz::Freed::ByScope> painter_;  // before the grid it listens to
  kz::Subscription cells_;
};

TEST_F(Painting, LeavesTheCanvasToolsAsItFoundThem) {
  struct Row {
    const char* name;
    std::function<Painted()> make;
  } rows[] = {
      {"text edit, dotted rules", [this] { return text_edit_with(KZ_UNDERLINE_STYLE_DOT, false); }},
      {"text edit, dotted rules, selection", [this] { return text_edit_with(KZ_UNDERLINE_STYLE_DOT, true); }},
      {"text edit, solid rules, selection", [this] { return text_edit_with(KZ_UNDERLINE_STYLE_SOLID, true); }},
      {"grid", [this] { return grid_with(false, false); }},
      {"grid, wrapped cells", [this] { return grid_with(true, false); }},
      {"grid, owner-drawn cells", [this] { return grid_with(false, true); }},
      {"vertical scroll bar", [this] { return bar_with(KZ_SCROLL_VERTICAL, true); }},
      {"horizontal scroll bar", [this] { return bar_with(KZ_SCROLL_HORIZONTAL, true); }},
      {"disabled scroll bar", [this] { return bar_with(KZ_SCROLL_VERTICAL, false); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    cells_.end();
    painter_.cells = 0;
    Painted painted = row.make();
    ASSERT_TRUE(painted.control);
    ASSERT_NE(painted.window, nullptr);
    Ref<IImage> image;
    ASSERT_HRESULT_SUCCEEDED(shell_->CreateImage(200, 120, 32, VARIANT_FALSE, 0, 0, 0, image.put()));
    Ref<ICanvas> canvas;
    ASSERT_HRESULT_SUCCEEDED(image->GetCanvas(canvas.put()));
    kScriptTools.put_on(canvas.get());
    Ref<IWindowEvents> control;
    ASSERT_HRESULT_SUCCEEDED(painted.control->QueryInterface(IID_IWindowEvents, control.put_void()));
    ASSERT_HRESULT_SUCCEEDED(control->Painting(painted.window, canvas.get()));
    EXPECT_EQ(CanvasTools::of(canvas.get()), kScriptTools);
    if (cells_.connected()) EXPECT_GT(painter_.cells, 0) << "the grid painted no cell";
  }
}

}  // namespace
}  // namespace kztest
