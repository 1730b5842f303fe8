#pragma once
// The one shape of every scriptable class: creation, IDispatch over the type library,
// error support and IClassInformation, over the object kit's IUnknown (module/com_object.h).
// A class derives from ObjectBase and the mix-ins it needs, lists its interfaces in a
// static table whose first entry is IID_IUnknown, and is made by make_self or create.
//
//   class CThing : public IThingInternal, public ObjectBase,
//                  public Dispatch<IThing2>, public ErrorSupport<IThing2> {
//    public:
//     static constexpr ModuleSlot kSlot = ModuleSlot::None;   // or the class's slot
//     static constexpr InterfaceEntry<CThing> kInterfaces[] = {
//         {IID_IUnknown, as<CThing, IThingInternal>}, ...};
//     explicit CThing(Module* module);
//   };
//   HRESULT hr = create<CThing>(module, outer, iid, result);
#include <windows.h>
#include <ole2.h>
#include <type_traits>
#include <utility>

#include "kzcore.h"
#include "module/com_object.h"
#include "module/module.h"
#include "module/interface_description.h"
#include "module/ref.h"
#include "module/type_info.h"

namespace kz {

// State shared by every object of the module: the module it belongs to and its slot.
class ObjectBase {
 public:
  ObjectBase(const ObjectBase&) = delete;
  ObjectBase& operator=(const ObjectBase&) = delete;
  Module* module() const { return module_; }

 protected:
  explicit ObjectBase(Module* module) : module_(module) { module_->AddRef(); }
  virtual ~ObjectBase() {
    if (slot_ != ModuleSlot::None) module_->set_slot(slot_, nullptr);
    module_->Release();
  }

 public:
  // Called once by create_object for single-per-module classes.
  void remember_in_slot(ModuleSlot slot, IUnknown* self) {
    slot_ = slot;
    module_->set_slot(slot, self);
  }

 private:
  Module* module_;
  ModuleSlot slot_ = ModuleSlot::None;
};

// Makes a new object (or finds the module's single one) and queries it for iid.
// A failed query destroys a new object, which also clears the module's slot.
template <class Impl, class... Args>
HRESULT create_object(Module* module, IUnknown* outer, REFIID iid, void** result, Args&&... args) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  if (Impl::kSlot != ModuleSlot::None) {
    if (IUnknown* existing = module->slot(Impl::kSlot)) return existing->QueryInterface(iid, result);
  }
  Ref<Impl> object = make_self<Impl>(module, std::forward<Args>(args)...);
  if (!object) return E_OUTOFMEMORY;
  if (Impl::kSlot != ModuleSlot::None) object->remember_in_slot(Impl::kSlot, unknown_of(object.get()));
  return unknown_of(object.get())->QueryInterface(iid, result);
}

// The creator of the class table.
template <class Impl>
HRESULT create(Module* module, IUnknown* outer, REFIID iid, void** result) {
  return create_object<Impl>(module, outer, iid, result);
}

// ITypeInfo::Invoke, after turning by-reference variants of script engines into
// the typed references that the member declares.
HRESULT dispatch_invoke(ITypeInfo* info, const InterfaceDescription* description, void* self, DISPID member, WORD flags,
                        DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception, UINT* argError);

// IDispatch for the automation interface Automation, answered from its type information.
template <class Automation>
class Dispatch : public Automation {
 protected:
  Dispatch() : type_info_(type_info_of(__uuidof(Automation))) {}
  virtual ~Dispatch() {
    if (type_info_) type_info_->Release();
  }

 public:
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = type_info_ ? 1 : 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** result) override {
    if (!result) return E_POINTER;
    *result = nullptr;
    if (!type_info_ || index != 0) return TYPE_E_ELEMENTNOTFOUND;
    type_info_->AddRef();
    *result = type_info_;
    return S_OK;
  }
  // Script engines ask before every call; a member's name alone (no named arguments) is
  // answered from the interface's description.
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (!type_info_) return DISP_E_UNKNOWNNAME;
    if (count == 1 && names && names[0] && ids && description() && description()->find_id(names[0], ids)) return S_OK;
    return type_info_->GetIDsOfNames(names, count, ids);
  }
  STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT* argError) override {
    if (!type_info_) return DISP_E_UNKNOWNINTERFACE;
    return dispatch_invoke(type_info_, description(), static_cast<Automation*>(this), member, flags, params, result,
                           exception, argError);
  }

 private:
  static const InterfaceDescription* description() {
    static const InterfaceDescription* const described = description_of(__uuidof(Automation));
    return described;
  }
  ITypeInfo* type_info_;
};

// ISupportErrorInfo: only the class's newest automation interface supports error information.
template <class Newest>
class ErrorSupport : public ISupportErrorInfo {
 public:
  STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override {
    return IsEqualIID(iid, __uuidof(Newest)) ? S_OK : S_FALSE;
  }
};

// IClassInformation: the address of the internal interface, for other classes of the
// module that received only an automation pointer.
template <class Derived, class InternalInterface>
class ClassInformation : public IClassInformation {
 public:
  using Internal = InternalInterface;
  STDMETHODIMP GetThis(long* result) override {
    // The identity the object pattern states: IUnknown answers the internal interface, which
    // is no automation interface (a class without one has no IClassInformation either).
    static_assert(!std::is_base_of_v<IDispatch, Internal>, "IClassInformation names the internal interface");
    if constexpr (HasInterfaceTable<Derived>::value) {
      static_assert(Derived::kInterfaces[0].get == &as<Derived, Internal>, "IUnknown answers the internal interface");
    }
    if (!result) return E_POINTER;
    *result = static_cast<long>(reinterpret_cast<INT_PTR>(static_cast<Internal*>(static_cast<Derived*>(this))));
    return S_OK;
  }
};

// The object of class Self behind a pointer of this module, or null when it is no Self.
// Self's internal interface (the one its ClassInformation names) is answered only by Self and
// the classes derived from it, so the query also tells a canvas from an image passed for it.
template <class Self>
Self* self_of(IUnknown* object) {
  // The caller holds object, so the object outlives the reference the query took.
  return static_cast<Self*>(query<typename Self::Internal>(object).get());
}

// The same for a pointer that already is Self's internal interface.
template <class Self>
Self* self_of(typename Self::Internal* internal) {
  return static_cast<Self*>(internal);
}

}  // namespace kz
