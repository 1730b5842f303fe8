// The scroll bar through the module as a script host uses it: the bars that windows
// hand out, bars on windows of their own, real pointer and key messages posted to a
// frame, and the single-listener registration.
#include <olectl.h>

#include "controls/scroll_bar/scroll_bar_internal.h"
#include "tests/shell/device_style.h"
#include "tests/shell/shell_fixture.h"

namespace kztest {
namespace {

using kz::IScrollBarInternal;

// A plain listener of position changes that records (position, reason).
class ScrollChanges : public IScrollEvents {
 public:
  static constexpr auto& kInterfaces = kz::only_interface<ScrollChanges, IScrollEvents>;
  std::vector<std::pair<short, long>> changes;
  STDMETHODIMP PositionChanged(IScrollBar*, short pos, ScrollReasonConstants reason) override {
    changes.emplace_back(pos, static_cast<long>(reason));
    return S_OK;
  }
};

using ScrollSink = kz::Object<ScrollChanges, kz::Freed::ByScope>;

// An object that is no scroll listener.
class PlainObject : public IUnknown {
 public:
  static constexpr kz::InterfaceEntry<PlainObject> kInterfaces[] = {{IID_IUnknown, kz::as<PlainObject, IUnknown>}};
};

using NotASink = kz::Object<PlainObject, kz::Freed::ByScope>;

class ScrollBarTest : public OneFrameTest {
 protected:
  ScrollBarTest() : OneFrameTest({50, 50, 240, 200}) {}
  // A bar of the application on a window of its own at (x, y).
  Ref<IScrollBar> own_bar(short x, short y, short w, short h) {
    Ref<IScrollBar> bar;
    EXPECT_HRESULT_SUCCEEDED(host_.create(L"CScrollBar", bar.put()));
    if (bar) EXPECT_HRESULT_SUCCEEDED(bar->putref_window(child(root_.get(), x, y, w, h)));
    return bar;
  }
  static Ref<IScrollBarInternal> internal(IScrollBar* bar) {
    Ref<IScrollBarInternal> in;
    EXPECT_HRESULT_SUCCEEDED(bar->QueryInterface(__uuidof(IScrollBarInternal), in.put_void()));
    return in;
  }
  // Runs the loop for ms milliseconds of the host's clock.
  void run_for(DWORD ms) {
    DWORD end = GetTickCount() + ms;
    while (static_cast<long>(end - GetTickCount()) > 0) events_->Iterate(10);
  }
};

// Heard by no listener, a window's own bar scrolls that window by its virtual offset,
// on its axis only, and stays at the window's edge while the contents move.
TEST_F(ScrollBarTest, WindowBarsScrollTheirWindowWithoutAListener) {
  IWindow* w = child(root_.get(), 10, 10, 120, 100);
  ASSERT_HRESULT_SUCCEEDED(w->SetVirtualOffset(-7, -3));
  struct Row {
    bool vertical;
    short position;
    LONG x, y;
  } rows[] = {{true, 30, -7, -30}, {false, 12, -12, -30}, {true, 0, -12, 0}};
  for (const Row& row : rows) {
    Ref<IScrollBar> dispatch;
    if (row.vertical) {
      ASSERT_HRESULT_SUCCEEDED(w->put_VerticalScrollEnabled(VARIANT_TRUE));
      ASSERT_HRESULT_SUCCEEDED(w->get_VerticalScrollBar(dispatch.put()));
    } else {
      ASSERT_HRESULT_SUCCEEDED(w->put_HorizontalScrollEnabled(VARIANT_TRUE));
      ASSERT_HRESULT_SUCCEEDED(w->get_HorizontalScrollBar(dispatch.put()));
    }
    ASSERT_TRUE(dispatch);
    Ref<IScrollBar> bar;
    ASSERT_HRESULT_SUCCEEDED(dispatch->QueryInterface(IID_IScrollBar, bar.put_void()));
    bar->put_Max(200);
    EXPECT_EQ(bar->put_Position(row.position), S_OK);
    LONG x = 0, y = 0;
    w->GetVirtualOffset(&x, &y);
    EXPECT_EQ(x, row.x) << row.position;
    EXPECT_EQ(y, row.y) << row.position;
  }
  short iw = 0, ih = 0;
  w->get_InternalWidth(&iw);
  w->get_InternalHeight(&ih);
  EXPECT_EQ(iw, 120 - 13);
  EXPECT_EQ(ih, 100 - 13);

  // The vertical bar's second arrow is at the window's bottom right, whatever the offset.
  Ref<IScrollBar> dispatch;
  w->get_VerticalScrollBar(dispatch.put());
  Ref<IScrollBar> vertical;
  dispatch->QueryInterface(IID_IScrollBar, vertical.put_void());
  short before = 0, after = 0;
  vertical->get_Position(&before);
  click(hwnd_, 10 + 120 - 5, 10 + 100 - 13 - 5);
  vertical->get_Position(&after);
  EXPECT_EQ(after, before + 1);

  // Turned off, the bar goes and the window's width is its own again.
  ASSERT_HRESULT_SUCCEEDED(w->put_VerticalScrollEnabled(VARIANT_FALSE));
  Ref<IScrollBar> gone;
  EXPECT_EQ(w->get_VerticalScrollBar(gone.put()), S_OK);
  EXPECT_FALSE(gone);
  w->get_InternalWidth(&iw);
  EXPECT_EQ(iw, 120);
}

// A bar on its own window with a target window scrolls the target; with Min = Max the
// thumb cannot move and every put reports that nothing changed.
TEST_F(ScrollBarTest, TargetWindowFollowsAndMinEqualMaxRefusesPuts) {
  IWindow* target = child(root_.get(), 0, 0, 100, 100);
  Ref<IScrollBar> bar = own_bar(100, 0, 13, 100);
  ASSERT_TRUE(bar);
  ASSERT_HRESULT_SUCCEEDED(bar->putref_TargetWindow(target));
  ASSERT_HRESULT_SUCCEEDED(bar->put_Max(50));
  EXPECT_EQ(bar->put_Position(20), S_OK);
  LONG x = 1, y = 1;
  target->GetVirtualOffset(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, -20);

  bar->put_Position(0);
  ASSERT_HRESULT_SUCCEEDED(bar->put_Max(0));
  for (short v : {short(-1), short(0), short(1), short(32767)}) EXPECT_EQ(bar->put_Position(v), S_FALSE) << v;
  EXPECT_EQ(bar->put_Min(1), S_FALSE) << "Min above Max is refused";
  EXPECT_EQ(bar->put_SmallChange(-1), E_INVALIDARG);
  EXPECT_EQ(bar->put_LargeChange(-1), E_INVALIDARG);
  long back = 0;
  bar->put_BackColor(0x123456);
  bar->get_BackColor(&back);
  EXPECT_EQ(back, static_cast<long>(0x80000001));
}

// Each look gives the bar's window its thickness across the bar.
TEST_F(ScrollBarTest, AppearanceSetsTheThickness) {
  struct Row {
    short appearance;
    ScrollDirectionConstants direction;
    short thickness;
  } rows[] = {{0, KZ_SCROLL_VERTICAL, 9},   {1, KZ_SCROLL_VERTICAL, 13},   {2, KZ_SCROLL_VERTICAL, 9},
              {3, KZ_SCROLL_HORIZONTAL, 9}, {4, KZ_SCROLL_HORIZONTAL, 14}, {5, KZ_SCROLL_VERTICAL, 9}};
  for (const Row& row : rows) {
    Ref<IScrollBar> bar = own_bar(0, 0, 40, 40);
    ASSERT_TRUE(bar);
    bar->put_Direction(row.direction);
    ASSERT_HRESULT_SUCCEEDED(bar->put_Appearance(row.appearance));
    Ref<IWindow> window;
    bar->get_window(window.put());
    short w = 0, h = 0, preferred = 0;
    window->get_Width(&w);
    window->get_Height(&h);
    bar->get_PreferredWidth(&preferred);
    EXPECT_EQ(preferred, row.thickness) << row.appearance;
    EXPECT_EQ(row.direction == KZ_SCROLL_VERTICAL ? w : h, row.thickness) << row.appearance;
  }
}

// The one listener: only scroll listeners, only one, unadvised by its own cookie. While
// it listens, the target stays where it is.
TEST_F(ScrollBarTest, SingleListenerRegistration) {
  IWindow* target = child(root_.get(), 0, 0, 100, 100);
  Ref<IScrollBar> bar = own_bar(100, 0, 13, 100);
  bar->putref_TargetWindow(target);
  bar->put_Max(10);
  Ref<IScrollBarInternal> in = internal(bar.get());
  NotASink stranger;
  ScrollSink sink, second;
  DWORD cookie = 0, other = 0;
  EXPECT_EQ(in->AdviseListener(&stranger, &cookie), CONNECT_E_CANNOTCONNECT);
  ASSERT_EQ(in->AdviseListener(&sink, &cookie), S_OK);
  EXPECT_EQ(in->AdviseListener(&second, &other), CONNECT_E_ADVISELIMIT);
  EXPECT_EQ(in->UnadviseListener(cookie + 1), CONNECT_E_NOCONNECTION);

  bar->put_Position(4);
  LONG x = 0, y = 0;
  target->GetVirtualOffset(&x, &y);
  EXPECT_EQ(y, 0);
  ASSERT_EQ(sink.changes.size(), 1u);
  EXPECT_EQ(sink.changes[0], std::make_pair(short(4), long(KZ_SCROLL_DRAG)));
  EXPECT_EQ(in->UnadviseListener(cookie), S_OK);
  EXPECT_EQ(in->UnadviseListener(cookie), CONNECT_E_NOCONNECTION);
}

// Real pointer messages: an arrow steps at once, the thumb drags in SmallChange steps
// from Min, and keys to the focused bar step with their reasons.
TEST_F(ScrollBarTest, PointerAndKeysThroughMessages) {
  // A vertical Pocket PC bar 13 x 160 at (200, 20): arrows of 20, shaft 120.
  Ref<IScrollBar> bar = own_bar(200, 20, 13, 160);
  ASSERT_TRUE(bar);
  Ref<IScrollBarInternal> in = internal(bar.get());
  ScrollSink sink;
  DWORD cookie = 0;
  ASSERT_EQ(in->AdviseListener(&sink, &cookie), S_OK);
  bar->put_Max(70);
  ASSERT_EQ(bar->put_Min(10), S_OK);
  bar->put_SmallChange(5);
  bar->put_LargeChange(20);
  bar->put_Position(10);
  sink.changes.clear();

  click(hwnd_, 205, 20 + 160 - 3);  // second arrow
  ASSERT_EQ(sink.changes.size(), 1u);
  EXPECT_EQ(sink.changes[0], std::make_pair(short(15), long(KZ_SCROLL_SMALLDOWN)));

  // The thumb is 30 long ((120 * 20) / 80); at 15 it starts 90 * 5 / 60 = 7 into the shaft.
  sink.changes.clear();
  post(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(205, 20 + 20 + 7 + 2));
  for (short y = 50; y <= 170; y += 3) post(hwnd_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(205, y));
  post(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(205, 170));
  ASSERT_FALSE(sink.changes.empty());
  for (const auto& c : sink.changes) {
    EXPECT_EQ(c.second, long(KZ_SCROLL_DRAG));
    EXPECT_EQ((c.first - 10) % 5, 0) << c.first;
  }
  EXPECT_EQ(sink.changes.back().first, 70);

  Ref<IWindow> window;
  bar->get_window(window.put());
  ASSERT_HRESULT_SUCCEEDED(window->GrabFocus());
  sink.changes.clear();
  post(hwnd_, WM_KEYDOWN, VK_PRIOR, 0x01490001);
  post(hwnd_, WM_KEYDOWN, VK_UP, 0x01480001);
  post(hwnd_, WM_KEYDOWN, VK_HOME, 0x01470001);
  std::vector<std::pair<short, long>> expected = {
      {50, KZ_SCROLL_LARGEDOWN}, {45, KZ_SCROLL_SMALLDOWN}, {10, KZ_SCROLL_DRAG}};
  EXPECT_EQ(sink.changes, expected);

  // A disabled bar ignores the pointer.
  bar->put_Enabled(VARIANT_FALSE);
  sink.changes.clear();
  click(hwnd_, 205, 20 + 160 - 3);
  EXPECT_TRUE(sink.changes.empty());
  in->UnadviseListener(cookie);
}

// Held down, an arrow goes on stepping from the shell's timer while the loop runs.
TEST_F(ScrollBarTest, HeldArrowRepeatsInTheLoop) {
  Ref<IScrollBar> bar = own_bar(200, 20, 13, 160);
  ASSERT_TRUE(bar);
  bar->put_Max(1000);
  post(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(205, 20 + 160 - 3));
  run_for(1000);  // the first repeat at 500 ms, then every 100 ms
  post(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(205, 20 + 160 - 3));
  short held = 0, later = 0;
  bar->get_Position(&held);
  EXPECT_GE(held, 3);
  run_for(300);
  bar->get_Position(&later);
  EXPECT_EQ(later, held) << "released, the bar stops";
}

}  // namespace
}  // namespace kztest

namespace kztest {
namespace {

// Each painter draws the thumb where the geometry puts it, along the bar's own axis: at
// Min the thumb fills the start of the shaft and the end shows the shaft, at Max the other
// way round.
TEST_F(ScrollBarTest, PaintersPutTheThumbWhereTheGeometrySays) {
  constexpr long kThumb = 0x00FF00, kShaft = 0xFF00FF;  // the same in either byte order
  struct Row {
    short appearance;
    int arrow;
  } rows[] = {{0, 6}, {1, 20}, {2, 0}, {3, 0}, {4, 9}, {5, 6}};
  for (ScrollDirectionConstants direction : {KZ_SCROLL_VERTICAL, KZ_SCROLL_HORIZONTAL}) {
    for (const Row& row : rows) {
      bool vertical = direction == KZ_SCROLL_VERTICAL;
      // The direction comes first: the first window takes the thickness across it.
      Ref<IScrollBar> bar;
      ASSERT_HRESULT_SUCCEEDED(host_.create(L"CScrollBar", bar.put()));
      bar->put_Direction(direction);
      ASSERT_HRESULT_SUCCEEDED(bar->putref_window(child(root_.get(), 0, 0, vertical ? 20 : 100, vertical ? 100 : 20)));
      bar->put_Appearance(row.appearance);
      bar->put_Max(10);
      bar->put_LargeChange(10);
      bar->put_ThumbColor(kThumb);
      bar->put_ShaftColor(kShaft);
      short thickness = 0;
      bar->get_PreferredWidth(&thickness);
      int shaft = 100 - 2 * row.arrow, thumb = shaft / 2;
      Ref<IWindow> window;
      bar->get_window(window.put());
      Ref<IWindowEvents> painter;
      ASSERT_HRESULT_SUCCEEDED(bar->QueryInterface(IID_IWindowEvents, painter.put_void()));
      for (short position : {short(0), short(10)}) {
        bar->put_Position(position);
        Ref<IImage> image;
        ASSERT_HRESULT_SUCCEEDED(shell_->CreateImage(100, 100, 32, VARIANT_FALSE, 0, 0, 0, image.put()));
        Ref<ICanvas> canvas;
        image->GetCanvas(canvas.put());
        ASSERT_HRESULT_SUCCEEDED(painter->Painting(window.get(), canvas.get()));
        int across = thickness / 2;
        int thumb_middle = row.arrow + (position == 0 ? 0 : shaft - thumb) + thumb / 2 + 1;
        int bare_shaft = row.arrow + (position == 0 ? shaft - 3 : 3);
        auto pixel = [&](int along) {
          long c = -1;
          canvas->get_Pixel(static_cast<short>(vertical ? across : along),
                            static_cast<short>(vertical ? along : across), &c);
          return c & 0xFFFFFF;
        };
        SCOPED_TRACE(testing::Message() << "appearance " << row.appearance << (vertical ? " vertical" : " horizontal")
                                        << " at " << position);
        EXPECT_EQ(pixel(thumb_middle), kThumb);
        EXPECT_EQ(pixel(bare_shaft), kShaft);
      }
    }
  }
}

}  // namespace
}  // namespace kztest

namespace kztest {
namespace {

// On the large Palm OS device (style 800) the Palm OS looks take the larger painter: a bar
// 18 across with arrows 11 long, a shaft one pixel thin in the middle and a thumb framed from
// 1 to 16 across. Painted on an image and read back, in both directions.
class LargePalmScrollBar : public ScrollBarTest {
 protected:
  DeviceStyle device_{800};  // before SetUp: the module reads the style once
};

TEST_F(LargePalmScrollBar, PaintsTheLargerPalmBar) {
  ASSERT_HRESULT_SUCCEEDED(device_.status());
  // Each the same in either byte order.
  constexpr long kThumb = 0x00FF00, kShaft = 0xFF00FF, kOutline = 0x208020, kDisabledArrow = 0x555555;
  constexpr int kLength = 100, kArrow = 11, kShaftLength = kLength - 2 * kArrow, kThumbLength = kShaftLength / 2;
  struct Pixel {
    short position;
    int along, across;
    long colour;
    bool is;  // false: any other colour
  } pixels[] = {
      {0, kArrow + kThumbLength / 2, 9, kThumb, true},  // the thumb at Min, inside its frame
      {0, kArrow + kThumbLength / 2, 1, kOutline, true},
      {0, kArrow + kThumbLength / 2, 16, kOutline, true},
      {0, kArrow + kThumbLength / 2, 0, kOutline, false},  // the frame leaves the edges bare
      {0, kArrow + kThumbLength / 2, 17, kOutline, false},
      {0, kArrow, 9, kOutline, true},  // the thumb starts where the arrow ends
      {0, kArrow - 1, 9, kThumb, false},
      {0, kArrow + kShaftLength - 3, 9, kShaft, true},  // the bare shaft, one pixel thin
      {0, kArrow + kShaftLength - 3, 7, kShaft, false},
      {0, 7, 9, kOutline, true},  // the first arrow, tip at 0 and base at 9
      {0, 7, 1, kOutline, false},
      {0, kLength - 1 - 7, 9, kOutline, true},                          // the second arrow, mirrored
      {10, kArrow + kShaftLength - kThumbLength / 2, 9, kThumb, true},  // the thumb at Max
      {10, kArrow + 3, 9, kShaft, true},
  };
  for (short appearance : {short(-1), short(0), short(5)}) {
    for (ScrollDirectionConstants direction : {KZ_SCROLL_VERTICAL, KZ_SCROLL_HORIZONTAL}) {
      bool vertical = direction == KZ_SCROLL_VERTICAL;
      SCOPED_TRACE(testing::Message() << "appearance " << appearance << (vertical ? " vertical" : " horizontal"));
      Ref<IScrollBar> bar;
      ASSERT_HRESULT_SUCCEEDED(host_.create(L"CScrollBar", bar.put()));
      bar->put_Direction(direction);
      ASSERT_HRESULT_SUCCEEDED(bar->put_Appearance(appearance));
      ASSERT_HRESULT_SUCCEEDED(
          bar->putref_window(child(root_.get(), 0, 0, vertical ? 30 : kLength, vertical ? kLength : 30)));
      short preferred = 0, w = 0, h = 0;
      bar->get_PreferredWidth(&preferred);
      EXPECT_EQ(preferred, 18);
      Ref<IWindow> window;
      bar->get_window(window.put());
      window->get_Width(&w);
      window->get_Height(&h);
      EXPECT_EQ(vertical ? w : h, 18) << "the window takes the bar's thickness";
      bar->put_Max(10);
      bar->put_LargeChange(10);
      bar->put_ThumbColor(kThumb);
      bar->put_ShaftColor(kShaft);
      bar->put_OutlineColor(kOutline);
      Ref<IWindowEvents> painter;
      ASSERT_HRESULT_SUCCEEDED(bar->QueryInterface(IID_IWindowEvents, painter.put_void()));
      // The canvas draws on the image: both are kept while the pixels are read.
      auto paint = [&](Ref<IImage>* image, Ref<ICanvas>* canvas) {
        ASSERT_HRESULT_SUCCEEDED(shell_->CreateImage(kLength, kLength, 32, VARIANT_FALSE, 0, 0, 0, image->put()));
        ASSERT_HRESULT_SUCCEEDED((*image)->GetCanvas(canvas->put()));
        ASSERT_HRESULT_SUCCEEDED(painter->Painting(window.get(), canvas->get()));
      };
      auto colour_at = [&](ICanvas* canvas, int along, int across) {
        long c = -1;
        canvas->get_Pixel(static_cast<short>(vertical ? across : along), static_cast<short>(vertical ? along : across),
                          &c);
        return c & 0xFFFFFF;
      };
      for (short position : {short(0), short(10)}) {
        bar->put_Position(position);
        Ref<IImage> image;
        Ref<ICanvas> canvas;
        paint(&image, &canvas);
        for (const Pixel& p : pixels) {
          if (p.position != position) continue;
          long got = colour_at(canvas.get(), p.along, p.across);
          EXPECT_EQ(got == p.colour, p.is)
              << "at " << position << ", along " << p.along << " across " << p.across << ": " << std::hex << got;
        }
      }
      // Disabled, the arrows are grey.
      bar->put_Enabled(VARIANT_FALSE);
      Ref<IImage> image;
      Ref<ICanvas> canvas;
      paint(&image, &canvas);
      EXPECT_EQ(colour_at(canvas.get(), 7, 9), kDisabledArrow);
      EXPECT_EQ(colour_at(canvas.get(), kLength - 1 - 7, 9), kDisabledArrow);
    }
  }
}

}  // namespace
}  // namespace kztest
