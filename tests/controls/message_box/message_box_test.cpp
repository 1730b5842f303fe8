// The desktop has no device message box: a request says so and shows nothing.
#include <windows.h>
#include <gtest/gtest.h>

#include "module/ref.h"
#include "tests/test_host.h"

namespace {

using MessageBoxTest = kztest::ModuleTest;

// A gap: the desktop has no device message box. This fails once it has one.
TEST_F(MessageBoxTest, GapARequestFailsAsNotImplementedAndShowsNothing) {
  kz::Ref<IMessageBox> box;
  ASSERT_HRESULT_SUCCEEDED(host_.create(L"CMessageBox", box.put()));
  BSTR prompt = SysAllocString(L"Delete the record?");
  long answer = 99;
  EXPECT_EQ(box->ShowMessageBox(prompt, 4, 2, &answer), E_NOTIMPL);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(box->ShowMessageBox(prompt, 4, 2, nullptr), E_POINTER);
  SysFreeString(prompt);
  EXPECT_EQ(FindWindowW(nullptr, L"Delete the record?"), nullptr);
}

}  // namespace
