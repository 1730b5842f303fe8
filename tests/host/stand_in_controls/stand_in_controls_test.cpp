// The stand-in control module as the input box uses it: loaded by the host beside the
// module, its label and button made by their class identifiers and shown in windows of a
// frame, the button answering clicks posted to the frame's desktop window.
#include <windows.h>
#include <olectl.h>
#include <gtest/gtest.h>

#include "controls/input_box/dialog_controls.h"
#include "module/com_object.h"
#include "tests/shell/shell_fixture.h"

namespace {

using kztest::Ref;

class ClickCount : public kz::IDialogButtonEvents {
 public:
  static constexpr auto& kInterfaces = kz::only_interface<ClickCount, kz::IDialogButtonEvents>;
  int clicks = 0;
  kz::IDialogControl* last = nullptr;
  STDMETHODIMP Clicked(kz::IDialogControl* button) override {
    ++clicks;
    last = button;
    return S_OK;
  }
};

using ClickCounter = kz::Object<ClickCount, kz::Freed::ByScope>;

class StandInControlsTest : public kztest::OneFrameTest {
 protected:
  StandInControlsTest() : OneFrameTest({20, 20, 200, 100}) {}
  void SetUp() override {
    OneFrameTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_HRESULT_SUCCEEDED(
        host_.runtime()->load_module((kztest::program_folder() + L"kzstandincontrols.dll").c_str()));
    button_window_ = child(root_.get(), 10, 10, 60, 20);
    other_window_ = child(root_.get(), 100, 10, 60, 20);
    ASSERT_HRESULT_SUCCEEDED(host_.runtime()->CreateInstance(__uuidof(kz::DialogButtonClass), nullptr,
                                                             __uuidof(kz::IDialogButton), button_.put_void()));
    ASSERT_HRESULT_SUCCEEDED(button_->Attach(button_window_));
    ASSERT_HRESULT_SUCCEEDED(button_->Advise(&counter_));
  }
  void TearDown() override {
    if (button_) button_->Detach();
    button_.reset();
    ShellTest::TearDown();
  }
  void down(short x, short y) { post(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
  void up(short x, short y) { post(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }

  IWindow* button_window_ = nullptr;
  IWindow* other_window_ = nullptr;
  Ref<kz::IDialogButton> button_;
  ClickCounter counter_;
};

TEST_F(StandInControlsTest, AButtonClicksWhenThePressIsReleasedInsideIt) {
  // A click needs both the press and the release inside the button's window. The last row tests
  // the edge: 10 + 60 - 1 = 69 and 10 + 20 - 1 = 29 still belong to it.
  struct Row {
    const char* what;
    short down_x, down_y, up_x, up_y;
    int clicks;
  } rows[] = {
      {"pressed and released inside", 20, 15, 40, 20, 1},
      {"released on another window", 20, 15, 120, 15, 0},
      {"released outside every window", 20, 15, 190, 90, 0},
      {"pressed on another window, released inside", 120, 15, 20, 15, 0},
      {"pressed and released on its last pixel", 69, 29, 69, 29, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // One counter serves all rows, so each starts from zero.
    counter_.clicks = 0;
    down(row.down_x, row.down_y);
    up(row.up_x, row.up_y);
    EXPECT_EQ(counter_.clicks, row.clicks);
  }
  // The sink hears which button it was.
  Ref<kz::IDialogControl> self;
  // The sink receives an IDialogControl pointer, so the button is asked for that same interface;
  // its IDialogButton pointer need not have the same address.
  ASSERT_HRESULT_SUCCEEDED(button_->QueryInterface(__uuidof(kz::IDialogControl), self.put_void()));
  EXPECT_EQ(counter_.last, self.get());
}

TEST_F(StandInControlsTest, AButtonTakesOneSinkAndOneWindow) {
  ClickCounter second;
  // The sink and the window from SetUp are still in place, and a second of either is refused, not
  // swapped in.
  EXPECT_EQ(button_->Advise(&second), CONNECT_E_ADVISELIMIT);
  EXPECT_EQ(button_->Attach(other_window_), E_FAIL);
  ASSERT_HRESULT_SUCCEEDED(button_->Unadvise());
  EXPECT_EQ(button_->Unadvise(), CONNECT_E_NOCONNECTION);
  // The button is still attached here but has no sink, so the click is counted nowhere.
  down(20, 15);
  up(20, 15);
  EXPECT_EQ(counter_.clicks, 0);
  ASSERT_HRESULT_SUCCEEDED(button_->Advise(&second));
  // Detached, it hears its window no more and lets go of its sink.
  ASSERT_HRESULT_SUCCEEDED(button_->Detach());
  down(20, 15);
  up(20, 15);
  EXPECT_EQ(second.clicks, 0);
  ASSERT_HRESULT_SUCCEEDED(button_->Attach(other_window_));
  // This would fail with CONNECT_E_ADVISELIMIT if Detach had kept the earlier sink.
  ASSERT_HRESULT_SUCCEEDED(button_->Advise(&second));
  // This point lies in other_window_, to which the button has moved.
  down(120, 15);
  up(120, 15);
  EXPECT_EQ(second.clicks, 1);
  EXPECT_HRESULT_SUCCEEDED(button_->Unadvise());  // the sink is about to go
}

TEST_F(StandInControlsTest, ALabelIsNoButtonAndUnknownClassesAreRefused) {
  Ref<kz::IDialogControl> label;
  ASSERT_HRESULT_SUCCEEDED(host_.runtime()->CreateInstance(__uuidof(kz::DialogLabelClass), nullptr,
                                                           __uuidof(kz::IDialogControl), label.put_void()));
  Ref<kz::IDialogButton> as_button;
  // The class of the label has to say no here, since callers tell a button from a label by this
  // interface.
  EXPECT_EQ(label->QueryInterface(__uuidof(kz::IDialogButton), as_button.put_void()), E_NOINTERFACE);
  ASSERT_HRESULT_SUCCEEDED(label->Attach(other_window_));
  BSTR caption = SysAllocString(L"Name:");
  EXPECT_HRESULT_SUCCEEDED(label->SetCaption(caption));
  SysFreeString(caption);
  // A click on the label reaches nothing and harms nothing.
  down(120, 15);
  up(120, 15);
  EXPECT_EQ(counter_.clicks, 0);
  EXPECT_HRESULT_SUCCEEDED(label->Detach());
  Ref<IUnknown> none;
  IKZModule* controls = host_.runtime()->classes().back().module;
  EXPECT_EQ(controls->CreateInstance(CLSID_CShell, nullptr, IID_IUnknown, none.put_void()), CLASS_E_CLASSNOTAVAILABLE);
  // A non-null outer object asks for aggregation, which the class refuses although it knows the
  // identifier.
  EXPECT_EQ(controls->CreateInstance(__uuidof(kz::DialogButtonClass), root_.get(), IID_IUnknown, none.put_void()),
            CLASS_E_NOAGGREGATION);
}

}  // namespace
