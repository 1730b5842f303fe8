// The shared object shape, seen through real classes of the module: creation
// rules, single-per-module identity, IDispatch and error support.
#include <windows.h>
#include <gtest/gtest.h>

#include "tests/test_host.h"

namespace {

using kztest::ModuleTest;
using kztest::Ref;

// The module's reference count, read without changing it.
ULONG module_refs(IKZModule* module) {
  ULONG refs = module->AddRef() - 1;
  module->Release();
  return refs;
}

TEST_F(ModuleTest, NoClassCanBeAggregated) {
  Ref<IUnknown> outer;
  ASSERT_HRESULT_SUCCEEDED(host_.create<IUnknown>(L"CNativeFormatter", outer.put()));
  const CLSID* ids[] = {&CLSID_CPersistenceManager, &CLSID_CNativeFormatter};
  for (const CLSID* id : ids) {
    Ref<IUnknown> inner;
    EXPECT_EQ(host_.module()->CreateInstance(*id, outer.get(), IID_IUnknown, inner.put_void()),
              CLASS_E_NOAGGREGATION);
    EXPECT_FALSE(inner);
  }
}

TEST_F(ModuleTest, ASinglePerModuleClassIsSharedUntilItsLastRelease) {
  Ref<IUnknown> first, second, other;
  ASSERT_HRESULT_SUCCEEDED(host_.create<IUnknown>(L"CPersistenceManager", first.put()));
  ASSERT_HRESULT_SUCCEEDED(host_.create<IUnknown>(L"CPersistenceManager", second.put()));
  EXPECT_EQ(first.get(), second.get());

  ASSERT_HRESULT_SUCCEEDED(host_.create<IUnknown>(L"CNativeFormatter", other.put()));
  Ref<IUnknown> another;
  ASSERT_HRESULT_SUCCEEDED(host_.create<IUnknown>(L"CNativeFormatter", another.put()));
  EXPECT_NE(other.get(), another.get()) << "other classes make a new object each time";

  ULONG withManager = module_refs(host_.module());
  first.reset();
  second.reset();
  EXPECT_EQ(module_refs(host_.module()), withManager - 1) << "the last release frees the object";
  Ref<IUnknown> third;
  ASSERT_HRESULT_SUCCEEDED(host_.create<IUnknown>(L"CPersistenceManager", third.put()));
  EXPECT_EQ(module_refs(host_.module()), withManager) << "and the next request makes a new one";
}

TEST_F(ModuleTest, AFailedQueryDestroysTheNewObject) {
  ULONG before = module_refs(host_.module());
  Ref<IUnknown> object;
  EXPECT_EQ(host_.module()->CreateInstance(CLSID_CPersistenceManager, nullptr, IID_IClassFactory, object.put_void()),
            E_NOINTERFACE);
  EXPECT_FALSE(object);
  EXPECT_EQ(module_refs(host_.module()), before);
  ASSERT_HRESULT_SUCCEEDED(host_.create<IUnknown>(L"CPersistenceManager", object.put()))
      << "the module's slot was cleared with the object";
}

TEST_F(ModuleTest, DispatchAnswersFromTheEmbeddedTypeLibrary) {
  Ref<IDispatch> manager;
  ASSERT_HRESULT_SUCCEEDED(host_.create<IDispatch>(L"CPersistenceManager", manager.put()));
  UINT count = 0;
  ASSERT_HRESULT_SUCCEEDED(manager->GetTypeInfoCount(&count));
  EXPECT_EQ(count, 1u);

  Ref<ITypeInfo> info;
  ITypeInfo* none = reinterpret_cast<ITypeInfo*>(1);
  EXPECT_EQ(manager->GetTypeInfo(1, 0, &none), TYPE_E_ELEMENTNOTFOUND);
  EXPECT_EQ(none, nullptr);
  ASSERT_HRESULT_SUCCEEDED(manager->GetTypeInfo(0, 0, info.put()));
  TYPEATTR* attr = nullptr;
  ASSERT_HRESULT_SUCCEEDED(info->GetTypeAttr(&attr));
  EXPECT_TRUE(IsEqualIID(attr->guid, IID_IPersistenceManager));
  info->ReleaseTypeAttr(attr);

  LPOLESTR known[] = {const_cast<LPOLESTR>(L"CreateStreamFromBuffer")};
  LPOLESTR unknown[] = {const_cast<LPOLESTR>(L"NoSuchMember")};
  DISPID id = DISPID_UNKNOWN;
  EXPECT_HRESULT_SUCCEEDED(manager->GetIDsOfNames(IID_NULL, known, 1, 0, &id));
  EXPECT_NE(id, DISPID_UNKNOWN);
  EXPECT_EQ(manager->GetIDsOfNames(IID_NULL, unknown, 1, 0, &id), DISP_E_UNKNOWNNAME);
}

TEST_F(ModuleTest, OnlyTheNewestAutomationInterfaceSupportsErrorInfo) {
  Ref<ISupportErrorInfo> support;
  ASSERT_HRESULT_SUCCEEDED(host_.create<ISupportErrorInfo>(L"CPersistenceManager", support.put()));
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IPersistenceManager), S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IUnknown), S_FALSE);
}

}  // namespace
