// The on-screen keyboard of a desktop: one object per module, never shown.
#include <windows.h>
#include <gtest/gtest.h>
#include <ocidl.h>

#include "module/ref.h"
#include "tests/test_host.h"

namespace {

using kz::Ref;

class PopupKeyboardTest : public kztest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    ASSERT_HRESULT_SUCCEEDED(host_.create(L"CPopupKeyboard", keyboard_.put()));
  }
  Ref<IPopupKeyboard2> keyboard_;
};

TEST_F(PopupKeyboardTest, EveryRequestGivesTheSameKeyboard) {
  Ref<IPopupKeyboard> again;
  ASSERT_HRESULT_SUCCEEDED(host_.create(L"CPopupKeyboard", again.put()));
  Ref<IUnknown> first, second;
  ASSERT_HRESULT_SUCCEEDED(keyboard_->QueryInterface(IID_IUnknown, first.put_void()));
  ASSERT_HRESULT_SUCCEEDED(again->QueryInterface(IID_IUnknown, second.put_void()));
  EXPECT_EQ(first.get(), second.get());
}

TEST_F(PopupKeyboardTest, ShowingItLeavesItHiddenAndWithoutSize) {
  ASSERT_EQ(keyboard_->put_visible(VARIANT_TRUE), S_OK);
  ASSERT_EQ(keyboard_->put_AutoCompletion(VARIANT_TRUE), S_OK);
  VARIANT_BOOL visible = VARIANT_TRUE, completion = VARIANT_TRUE;
  EXPECT_EQ(keyboard_->get_visible(&visible), S_OK);
  EXPECT_EQ(keyboard_->get_AutoCompletion(&completion), S_OK);
  EXPECT_EQ(visible, VARIANT_FALSE);
  EXPECT_EQ(completion, VARIANT_FALSE);
  for (auto get :
       {&IPopupKeyboard::get_x, &IPopupKeyboard::get_y, &IPopupKeyboard::get_Width, &IPopupKeyboard::get_Height}) {
    short value = -1;
    EXPECT_EQ((keyboard_.get()->*get)(&value), S_OK);
    EXPECT_EQ(value, 0);
  }
}

TEST_F(PopupKeyboardTest, ApplicationsCanListenForItsEvents) {
  Ref<IConnectionPointContainer> container;
  ASSERT_HRESULT_SUCCEEDED(keyboard_->QueryInterface(IID_IConnectionPointContainer, container.put_void()));
  Ref<IConnectionPoint> point;
  EXPECT_EQ(container->FindConnectionPoint(DIID__IPopupKeyboardEvents_dispatch, point.put()), S_OK);
  EXPECT_TRUE(point);
}

}  // namespace
