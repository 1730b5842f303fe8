// The module's font service gives a control the font it describes: after
// ApplyFontDescription or ReadFontDescription with the control, the control draws and
// measures in that font, read back through its own automation interface, and repaints.
#include <functional>
#include <string>

#include "tests/controls/placed_controls.h"

namespace kztest {
namespace {

class FontUser : public PlacedControls {
 protected:
  void SetUp() override {
    PlacedControls::SetUp();
    ASSERT_HRESULT_SUCCEEDED(shell_->get_FontManager(fonts_.put()));
    ASSERT_HRESULT_SUCCEEDED(fonts_->QueryInterface(IID_IFontManager3, fonts3_.put_void()));
  }
  long font(const wchar_t* name, long size, TriBooleanConstants bold) {
    long handle = 0;
    BSTR n = SysAllocString(name);
    EXPECT_HRESULT_SUCCEEDED(fonts3_->GetFont2(n, -1, KZ_TRI_DONTCARE, bold, KZ_TRI_FALSE, size, -1, -1, &handle));
    SysFreeString(n);
    return handle;
  }
  long height_in(long handle) {
    long w = 0, h = 0;
    BSTR hi = SysAllocString(L"Hi");
    fonts_->GetStringBounds(handle, hi, 0, 2, &w, &h);
    SysFreeString(hi);
    return h;
  }
  // The service asked as a host asks it, with the control; the handle it resolved.
  long apply(IUnknown* control, const char* name, long size, long style) {
    HostString* described = nullptr;
    EXPECT_HRESULT_SUCCEEDED(host_.runtime()->CreateStringA(name, &described));
    long handle = 0;
    EXPECT_HRESULT_SUCCEEDED(
        host_.module()->ApplyFontDescription(fonts_.get(), control, &described, &size, &style, &handle));
    if (described) described->Release();
    return handle;
  }
  long read(IUnknown* control, long handle) {
    HostString* described = nullptr;
    long size = 0, style = 0;
    EXPECT_HRESULT_SUCCEEDED(
        host_.module()->ReadFontDescription(fonts_.get(), control, &described, &size, &style, &handle));
    if (described) described->Release();
    return handle;
  }

  // A control as the rows see it: the property that names its font, as a script reads it,
  // and its measure of a line.
  struct Placed {
    Ref<IDispatch> control;
    IWindow* window = nullptr;
    const wchar_t* font_property = nullptr;
    std::function<long()> measure;
  };
  long font_of(const Placed& placed) {
    VARIANT value;
    VariantInit(&value);
    EXPECT_HRESULT_SUCCEEDED(
        call_by_name(placed.control.get(), placed.font_property, DISPATCH_PROPERTYGET, nullptr, 0, &value));
    return value.vt == VT_I4 ? value.lVal : -2;
  }
  Placed text_edit_placed() {
    Placed p{Ref<IDispatch>(), nullptr, L"CurrentFont", {}};
    Ref<ITextEdit3> edit = text_edit(&p.window);
    p.control.assign(edit.get());
    // A line is as high as the font: fewer of them fit the box in a larger font.
    p.measure = [e = edit.get()] {
      long lines = -1;
      e->get_DisplayableLines(&lines);
      return lines;
    };
    return p;
  }
  Placed grid_placed() {
    Placed p{Ref<IDispatch>(), nullptr, L"fontHandle", {}};
    Ref<IGridBase4> g = grid(&p.window);
    p.control.assign(g.get());
    p.measure = [g = g.get()] {
      short w = 0, h = 0;
      BSTR hi = SysAllocString(L"Hi");
      g->GetStringBounds(hi, &w, &h);
      SysFreeString(hi);
      return static_cast<long>(h);
    };
    return p;
  }

  Ref<IFontManager> fonts_;
  Ref<IFontManager3> fonts3_;
};

TEST_F(FontUser, TheServiceGivesTheControlTheFontItDescribed) {
  const long large = font(L"KZPalm", 14, KZ_TRI_FALSE), bold = font(L"KZPalm", 11, KZ_TRI_TRUE);
  ASSERT_NE(large, bold);
  struct Row {
    const char* control;
    std::function<Placed()> place;
  } rows[] = {
      {"text edit", [this] { return text_edit_placed(); }},
      {"grid", [this] { return grid_placed(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.control);
    Placed placed = row.place();
    ASSERT_TRUE(placed.control);
    listen(placed.window, "control");
    flush();
    long before = placed.measure();

    log_.clear();
    EXPECT_EQ(apply(placed.control.get(), "KZPalm", 14, 0), large);
    EXPECT_EQ(font_of(placed), large);
    flush();
    EXPECT_GE(log_.count("Painting"), 1u) << "repainted in the font given";
    EXPECT_NE(placed.measure(), before) << "measured in the font given";

    log_.clear();
    EXPECT_EQ(read(placed.control.get(), bold), bold);
    EXPECT_EQ(font_of(placed), bold);
    flush();
    EXPECT_GE(log_.count("Painting"), 1u);

    // Given the font it has, the control takes it up anew all the same.
    log_.clear();
    read(placed.control.get(), bold);
    flush();
    EXPECT_GE(log_.count("Painting"), 1u) << "the same handle taken up again";
    EXPECT_EQ(font_of(placed), bold);
  }
}

// A handle no foundry knows gives the control nothing: the description fails and the
// control keeps its font. Neither a missing control nor one that takes no font stops the
// description.
TEST_F(FontUser, AnUnknownHandleOrAControlWithoutFontChangesNothing) {
  IWindow* window = nullptr;
  Ref<IGridBase4> g = grid(&window);
  ASSERT_TRUE(g);
  long kept = 0;
  g->get_fontHandle(&kept);
  HostString* described = nullptr;
  long size = 0, style = 0, unknown = 0x05000001;
  EXPECT_HRESULT_FAILED(
      host_.module()->ReadFontDescription(fonts_.get(), g.get(), &described, &size, &style, &unknown));
  long now = 0;
  g->get_fontHandle(&now);
  EXPECT_EQ(now, kept);
  EXPECT_EQ(g->put_fontHandle(unknown), E_INVALIDARG);
  g->get_fontHandle(&now);
  EXPECT_EQ(now, kept);

  IWindow* bar_window = nullptr;
  Ref<IScrollBar> bar = scroll_bar(&bar_window, KZ_SCROLL_VERTICAL);
  const long large = font(L"KZPalm", 14, KZ_TRI_FALSE);
  for (IUnknown* control : {static_cast<IUnknown*>(nullptr), static_cast<IUnknown*>(bar.get())}) {
    EXPECT_EQ(apply(control, "KZPalm", 14, 0), large);
  }
}

}  // namespace
}  // namespace kztest
