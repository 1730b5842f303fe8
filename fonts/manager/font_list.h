/*
 * Holds font handles that are put in through add and read through IFontList's enumeration calls.
 */
#pragma once
// CFontList: tagged font handles in the order they were added.
#include <vector>

#include "module/object.h"

namespace kz {

class CFontList : public ObjectBase, public Dispatch<IFontList>, public ErrorSupport<IFontList> {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  // IUnknown is answered through the IFontList base, since ISupportErrorInfo brings a second
  // IUnknown and COM wants one identity pointer per object.
  static constexpr InterfaceEntry<CFontList> kInterfaces[] = {
      {IID_IUnknown, as<CFontList, IFontList>},
      {IID_IDispatch, as<CFontList, IFontList>},
      {IID_IFontList, as<CFontList, IFontList>},
      {IID_ISupportErrorInfo, as<CFontList, ISupportErrorInfo>},
  };
  explicit CFontList(Module* module) : ObjectBase(module) {}

  void add(long handle) { handles_.push_back(handle); }

  STDMETHODIMP EnumFirstFont(long* cookie, long* handle) override;
  STDMETHODIMP EnumNextFont(long* cookie, long* handle) override;

 private:
  std::vector<long> handles_;
};

}  // namespace kz
