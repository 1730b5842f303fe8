// An object whose program carries no type library still answers IDispatch, with
// the errors that say so.
#include <windows.h>
#include <gtest/gtest.h>

#include "module/object.h"

namespace {

// Only the two ISystem methods are written here; the IDispatch methods that the test calls come
// from kz::Dispatch.
class BareSystem : public kz::Dispatch<ISystem> {
 public:
  static constexpr auto& kInterfaces = kz::only_interface<BareSystem, ISystem>;
  STDMETHODIMP MinimizeApplication() override { return S_OK; }
  STDMETHODIMP MaximizeApplication() override { return S_OK; }
};

using Bare = kz::Object<BareSystem, kz::Freed::ByScope>;

TEST(DispatchWithoutLibrary, ReportsEachMissingPiece) {
  Bare bare;
  // Starts at 7 so that a 0 afterwards shows the method wrote it.
  UINT count = 7;
  ASSERT_HRESULT_SUCCEEDED(bare.GetTypeInfoCount(&count));
  EXPECT_EQ(count, 0u);
  // A non-null start value shows that the refused call clears the result.
  ITypeInfo* info = reinterpret_cast<ITypeInfo*>(1);
  EXPECT_EQ(bare.GetTypeInfo(0, 0, &info), TYPE_E_ELEMENTNOTFOUND);
  EXPECT_EQ(info, nullptr);
  // A method the class really has, so the refusal comes from the missing description and not from
  // a wrong name.
  LPOLESTR names[] = {const_cast<LPOLESTR>(L"MinimizeApplication")};
  DISPID id = 0;
  EXPECT_EQ(bare.GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXPECT_EQ(bare.Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), DISP_E_UNKNOWNINTERFACE);
}

}  // namespace
