// The shared object shape, seen through real classes of the module: creation
// rules, single-per-module identity, IDispatch and error support.
#include <windows.h>
#include <gtest/gtest.h>

#include "graphics/factory/image_factory_internal.h"
#include "tests/test_host.h"

namespace {

using kztest::ModuleTest;
using kztest::Ref;

// The module's reference count, read without changing it.
ULONG module_refs(IKZModule* module) {
  // AddRef returns the new count, so with 3 references it answers 4 and this gives 3. AddRef must
  // come first, so that the Release below cannot drop the last reference. If the host holds the
  // only one, that Release also counts as an idle call in the runtime.
  ULONG refs = module->AddRef() - 1;
  module->Release();
  return refs;
}

TEST_F(ModuleTest, NoClassCanBeAggregated) {
  Ref<IUnknown> outer;
  // The outer object is a real one, so the refusal comes from an outer being given at all and not
  // from a bad pointer.
  ASSERT_HRESULT_SUCCEEDED(host_.create<IUnknown>(L"CNativeFormatter", outer.put()));
  // One class that is shared per module and one that is made anew each time, so both creation
  // paths are covered. IID_IUnknown is the interface COM requires for aggregation, so the
  // interface asked for cannot be the reason for the failure.
  const CLSID* ids[] = {&CLSID_CPersistenceManager, &CLSID_CNativeFormatter};
  for (const CLSID* id : ids) {
    Ref<IUnknown> inner;
    EXPECT_EQ(host_.module()->CreateInstance(*id, outer.get(), IID_IUnknown, inner.put_void()), CLASS_E_NOAGGREGATION);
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
  // The first formatter is still held while the second is made; otherwise the new object could
  // land on the freed address and look the same.
  ASSERT_HRESULT_SUCCEEDED(host_.create<IUnknown>(L"CNativeFormatter", another.put()));
  EXPECT_NE(other.get(), another.get()) << "other classes make a new object each time";

  // This count includes the manager's reference on the module and those of the two formatters,
  // which stay alive to the end. Only the manager can change it from here on.
  ULONG withManager = module_refs(host_.module());
  first.reset();
  second.reset();
  // Two references were released but the count falls by one, because both pointed at a single
  // object and it is the object that holds the module.
  EXPECT_EQ(module_refs(host_.module()), withManager - 1) << "the last release frees the object";
  Ref<IUnknown> third;
  ASSERT_HRESULT_SUCCEEDED(host_.create<IUnknown>(L"CPersistenceManager", third.put()));
  // The count is compared and not the pointer, since a new object may get the address of the freed
  // one.
  EXPECT_EQ(module_refs(host_.module()), withManager) << "and the next request makes a new one";
}

TEST_F(ModuleTest, AFailedQueryDestroysTheNewObject) {
  ULONG before = module_refs(host_.module());
  Ref<IUnknown> object;
  // The class exists but does not offer IClassFactory, so the object is made first and the query
  // on it then fails.
  EXPECT_EQ(host_.module()->CreateInstance(CLSID_CPersistenceManager, nullptr, IID_IClassFactory, object.put_void()),
            E_NOINTERFACE);
  EXPECT_FALSE(object);
  // An equal count shows the half-made object is gone: a leaked one would still hold its reference
  // on the module.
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
  // A non-null marker makes it visible that the failing call clears its output. It is never
  // dereferenced. Index 1 is out of range because the count is 1 and 0 is the single valid index.
  ITypeInfo* none = reinterpret_cast<ITypeInfo*>(1);
  EXPECT_EQ(manager->GetTypeInfo(1, 0, &none), TYPE_E_ELEMENTNOTFOUND);
  EXPECT_EQ(none, nullptr);
  ASSERT_HRESULT_SUCCEEDED(manager->GetTypeInfo(0, 0, info.put()));
  TYPEATTR* attr = nullptr;
  ASSERT_HRESULT_SUCCEEDED(info->GetTypeAttr(&attr));
  EXPECT_TRUE(IsEqualIID(attr->guid, IID_IPersistenceManager));
  // The attributes belong to the type information and must go back to the same object before it is
  // released.
  info->ReleaseTypeAttr(attr);

  LPOLESTR known[] = {const_cast<LPOLESTR>(L"CreateStreamFromBuffer")};
  LPOLESTR unknown[] = {const_cast<LPOLESTR>(L"NoSuchMember")};
  DISPID id = DISPID_UNKNOWN;
  // The id starts as DISPID_UNKNOWN, so the check after this shows that the lookup really wrote
  // one.
  EXPECT_HRESULT_SUCCEEDED(manager->GetIDsOfNames(IID_NULL, known, 1, 0, &id));
  EXPECT_NE(id, DISPID_UNKNOWN);
  EXPECT_EQ(manager->GetIDsOfNames(IID_NULL, unknown, 1, 0, &id), DISP_E_UNKNOWNNAME);
}

// Names the object answers from its interface's description, and those it leaves to the type
// information (named arguments, unknown names), give what the type information gives.
TEST_F(ModuleTest, DispatchNamesAreThoseOfTheTypeInformation) {
  Ref<IDispatch> manager;
  ASSERT_HRESULT_SUCCEEDED(host_.create<IDispatch>(L"CPersistenceManager", manager.put()));
  Ref<ITypeInfo> info;
  ASSERT_HRESULT_SUCCEEDED(manager->GetTypeInfo(0, 0, info.put()));
  const std::vector<std::vector<const WCHAR*>> cases = {
      {L"CreateStreamFromBuffer"},
      {L"createSTREAMfrombuffer"},
      {L"NoSuchMember"},
      {L"CreateStreamFromBuffer", L"ReadOnly", L"inBuf"},  // named arguments
      {L"CreateStreamFromBuffer", L"nosuch"},
      {L"NoSuchMember", L"Size"},
  };
  for (const std::vector<const WCHAR*>& names : cases) {
    std::vector<LPOLESTR> asked;
    for (const WCHAR* name : names) asked.push_back(const_cast<LPOLESTR>(name));
    SCOPED_TRACE(std::string(names[0], names[0] + wcslen(names[0])) + " and " + std::to_string(names.size() - 1));
    std::vector<DISPID> ours(names.size(), 77), theirs(names.size(), 77);
    UINT count = static_cast<UINT>(names.size());
    EXPECT_EQ(manager->GetIDsOfNames(IID_NULL, asked.data(), count, 0, ours.data()),
              info->GetIDsOfNames(asked.data(), count, theirs.data()));
    EXPECT_EQ(ours, theirs);
  }
}

TEST_F(ModuleTest, OnlyTheNewestAutomationInterfaceSupportsErrorInfo) {
  Ref<ISupportErrorInfo> support;
  ASSERT_HRESULT_SUCCEEDED(host_.create<ISupportErrorInfo>(L"CPersistenceManager", support.put()));
  // S_FALSE is also a success code, so these checks compare exact values; a SUCCEEDED test would
  // pass for all three.
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IPersistenceManager), S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IUnknown), S_FALSE);
}

// The newest interface of a new image's canvas, which inherits most of its members.
Ref<ICanvas2> new_canvas(kztest::ModuleHost& host, Ref<IImage>* image) {
  Ref<kz::IImageFactoryInternal> factory;
  Ref<ICanvas> canvas;
  Ref<ICanvas2> newest;
  if (SUCCEEDED(host.create(L"CImageFactory", factory.put())) &&
      SUCCEEDED(factory->CreateImage(7, 5, 24, 0, 0, 0, 0, image->put())) &&
      SUCCEEDED((*image)->GetCanvas(canvas.put()))) {
    canvas->QueryInterface(IID_ICanvas2, newest.put_void());
  }
  return newest;
}

DISPID member_id(IDispatch* object, const wchar_t* member) {
  LPOLESTR name[] = {const_cast<LPOLESTR>(member)};
  DISPID id = DISPID_UNKNOWN;
  object->GetIDsOfNames(IID_NULL, name, 1, 0, &id);
  return id;
}

// Script engines pass every variable by reference as a variant; a member that an
// interface inherits (ICanvas2's GetClipRect is ICanvas's) takes them like its own.
TEST_F(ModuleTest, AnInheritedMemberTakesVariablesByReference) {
  Ref<IImage> image;
  Ref<ICanvas2> newest = new_canvas(host_, &image);
  ASSERT_TRUE(newest);
  short width = 0, height = 0;
  ASSERT_HRESULT_SUCCEEDED(image->get_Width(&width));
  ASSERT_HRESULT_SUCCEEDED(image->get_Height(&height));

  DISPID id = member_id(newest.get(), L"GetClipRect");
  ASSERT_NE(DISPID_UNKNOWN, id);
  VARIANT variables[4];
  VARIANT references[4];
  for (int i = 0; i < 4; ++i) {
    VariantInit(&variables[i]);
    VariantInit(&references[i]);
    references[i].vt = VT_BYREF | VT_VARIANT;
    references[i].pvarVal = &variables[i];
  }
  DISPPARAMS params{references, nullptr, 4, 0};
  UINT argError = 99;
  ASSERT_HRESULT_SUCCEEDED(newest->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, &argError));
  // Arguments travel last to first: x, y, w, h are slots 3, 2, 1, 0.
  const short expected[4] = {height, width, 0, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(variables[i].vt, VT_I2) << "slot " << i;
    EXPECT_EQ(variables[i].iVal, expected[i]) << "slot " << i;
  }
}

// An argument the member's types refuse: a caller with an EXCEPINFO (a script engine,
// whose error line shows only words) learns the member and the argument; one without it
// gets the plain code and the argument's index, which the system's Invoke leaves unset.
TEST_F(ModuleTest, ARefusedArgumentIsNamed) {
  Ref<IImage> image;
  Ref<ICanvas2> canvas = new_canvas(host_, &image);
  ASSERT_TRUE(canvas);
  DISPID id = member_id(canvas.get(), L"DrawRectangle");
  ASSERT_NE(DISPID_UNKNOWN, id);
  const struct {
    const char* label;
    LONG y;
    const wchar_t* w;  // as a text
    HRESULT code;
    UINT slot;  // last to first: x, y, w, h are 3, 2, 1, 0
    const wchar_t* description;
  } cases[] = {
      {"a text that is no number", 2, L"wide", DISP_E_TYPEMISMATCH, 1, L"Type mismatch in argument 3 (w)"},
      {"a number too large for a short", 100000, L"3", DISP_E_OVERFLOW, 2, L"Overflow in argument 2 (y)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    VARIANT args[4];
    for (VARIANT& arg : args) {
      VariantInit(&arg);
      arg.vt = VT_I4;
      arg.lVal = 1;
    }
    args[2].lVal = c.y;
    args[1].vt = VT_BSTR;
    args[1].bstrVal = SysAllocString(c.w);
    DISPPARAMS params{args, nullptr, 4, 0};
    UINT argError = 99;
    EXPECT_EQ(c.code, canvas->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, &argError));
    EXPECT_EQ(c.slot, argError);

    EXCEPINFO exception{};
    argError = 99;
    EXPECT_EQ(DISP_E_EXCEPTION,
              canvas->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, &exception, &argError));
    EXPECT_EQ(c.slot, argError);
    EXPECT_EQ(c.code, exception.scode);
    EXPECT_STREQ(L"ICanvas.DrawRectangle", exception.bstrSource);
    EXPECT_STREQ(c.description, exception.bstrDescription);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    VariantClear(&args[1]);
  }
}

}  // namespace
