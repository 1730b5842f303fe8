#pragma once
// Hands out the installed locales, counted once when it is made; one per module.
#include <windows.h>
#include <vector>

#include "module/object.h"

namespace kz {

class CLocalizationManager : public ObjectBase,
                             public Dispatch<ILocalizationManager>,
                             public ErrorSupport<ILocalizationManager> {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::LocalizationManager;
  static constexpr InterfaceEntry<CLocalizationManager> kInterfaces[] = {
      {IID_IUnknown, as<CLocalizationManager, ILocalizationManager>},
      {IID_IDispatch, as<CLocalizationManager, ILocalizationManager>},
      {IID_ILocalizationManager, as<CLocalizationManager, ILocalizationManager>},
      {IID_ISupportErrorInfo, as<CLocalizationManager, ISupportErrorInfo>},
  };
  explicit CLocalizationManager(Module* module);

  STDMETHODIMP GetCurrentLocale(ILocale** result) override;
  STDMETHODIMP GetNumLocales(long* result) override;
  STDMETHODIMP GetLocale(long index, ILocale** result) override;

 private:
  std::vector<LCID> locales_;  // in the system's enumeration order
};

}  // namespace kz
