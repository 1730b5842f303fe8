// The on-screen keyboard of a desktop: one object per module, never shown.
#include <windows.h>
#include <gtest/gtest.h>
#include <ocidl.h>
#include <olectl.h>

#include <vector>

#include "module/com_object.h"
#include "module/ref.h"
#include "tests/application_sink.h"
#include "tests/test_host.h"

namespace {

using kz::Ref;

// The keyboard is created afresh through the host for each test and held in its newer interface,
// IPopupKeyboard2.
class PopupKeyboardTest : public kztest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    // A fatal failure here makes the framework skip the test body, so the tests use keyboard_
    // without checking it for null.
    ASSERT_HRESULT_SUCCEEDED(host_.create(L"CPopupKeyboard", keyboard_.put()));
  }
  Ref<IPopupKeyboard2> keyboard_;
};

TEST_F(PopupKeyboardTest, EveryRequestGivesTheSameKeyboard) {
  Ref<IPopupKeyboard> again;
  ASSERT_HRESULT_SUCCEEDED(host_.create(L"CPopupKeyboard", again.put()));
  // COM promises a stable pointer only for IUnknown, so both references, held as different
  // interfaces, are queried for it before they are compared.
  Ref<IUnknown> first, second;
  ASSERT_HRESULT_SUCCEEDED(keyboard_->QueryInterface(IID_IUnknown, first.put_void()));
  ASSERT_HRESULT_SUCCEEDED(again->QueryInterface(IID_IUnknown, second.put_void()));
  EXPECT_EQ(first.get(), second.get());
}

TEST_F(PopupKeyboardTest, ShowingItLeavesItHiddenAndWithoutSize) {
  // Both puts must answer exactly S_OK although the values are not kept: the getters below still
  // report false.
  ASSERT_EQ(keyboard_->put_visible(VARIANT_TRUE), S_OK);
  ASSERT_EQ(keyboard_->put_AutoCompletion(VARIANT_TRUE), S_OK);
  // Starting from true, a getter that returned S_OK without writing its result would fail the
  // checks below.
  VARIANT_BOOL visible = VARIANT_TRUE, completion = VARIANT_TRUE;
  EXPECT_EQ(keyboard_->get_visible(&visible), S_OK);
  EXPECT_EQ(keyboard_->get_AutoCompletion(&completion), S_OK);
  EXPECT_EQ(visible, VARIANT_FALSE);
  EXPECT_EQ(completion, VARIANT_FALSE);
  for (auto get :
       {&IPopupKeyboard::get_x, &IPopupKeyboard::get_y, &IPopupKeyboard::get_Width, &IPopupKeyboard::get_Height}) {
    // -1 is reset for each getter, so a zero must have been written by that call.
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

// An application sink: answers IDispatch (no event ever reaches it) and counts its references.
class SilentSink : public kztest::ApplicationSink<SilentSink> {
 public:
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return S_OK; }
};

using Sink = kz::Object<SilentSink, kz::Freed::ByScope>;

// The connected sinks' cookies, in order.
std::vector<DWORD> connections(IConnectionPoint* point) {
  // A failed enumeration gives an empty list, which differs from both lists the test below
  // expects.
  std::vector<DWORD> cookies;
  Ref<IEnumConnections> all;
  if (FAILED(point->EnumConnections(all.put()))) return cookies;
  CONNECTDATA data{};
  // One connection is asked for at a time, so the count may be null; anything but S_OK ends the
  // loop.
  while (all->Next(1, &data, nullptr) == S_OK) {
    cookies.push_back(data.dwCookie);
    // The enumerator hands over a reference with each sink. Kept, it would spoil the reference
    // counts checked below.
    data.pUnk->Release();
  }
  return cookies;
}

// Any number of sinks, each once: a sink advised again, through any of its interfaces, keeps
// its one connection and its cookie, and one Unadvise ends it.
TEST_F(PopupKeyboardTest, ASinkConnectedTwiceIsConnectedOnce) {
  Ref<IConnectionPointContainer> container;
  ASSERT_HRESULT_SUCCEEDED(keyboard_->QueryInterface(IID_IConnectionPointContainer, container.put_void()));
  Ref<IConnectionPoint> point;
  ASSERT_HRESULT_SUCCEEDED(container->FindConnectionPoint(DIID__IPopupKeyboardEvents_dispatch, point.put()));
  // Both sinks are locals, so the point must let go of them before the test returns.
  Sink first, second;
  DWORD cookie = 0, again = 0, again_as_dispatch = 0, other = 0;
  ASSERT_EQ(point->Advise(static_cast<IUnknown*>(&first), &cookie), S_OK);
  EXPECT_EQ(point->Advise(static_cast<IUnknown*>(&first), &again), S_OK);
  // The same object comes in by another interface, so the point has to recognise the object
  // itself.
  EXPECT_EQ(point->Advise(static_cast<IDispatch*>(&first), &again_as_dispatch), S_OK);
  EXPECT_EQ(point->Advise(static_cast<IUnknown*>(&second), &other), S_OK);
  EXPECT_NE(cookie, 0u);
  EXPECT_EQ(again, cookie);
  EXPECT_EQ(again_as_dispatch, cookie);
  EXPECT_NE(other, cookie);
  // Four Advise calls leave two entries, in the order in which the sinks first came.
  EXPECT_EQ(connections(point.get()), (std::vector<DWORD>{cookie, other}));
  EXPECT_EQ(first.references(), 1u) << "the point holds the first sink once";
  EXPECT_EQ(point->Unadvise(cookie), S_OK);
  // The cookie was handed out three times, yet the first Unadvise used it up.
  EXPECT_EQ(point->Unadvise(cookie), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(connections(point.get()), (std::vector<DWORD>{other}));
  EXPECT_EQ(first.references(), 0u);
  EXPECT_EQ(point->Unadvise(other), S_OK);
  EXPECT_EQ(second.references(), 0u);
}

}  // namespace
