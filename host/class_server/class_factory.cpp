/*
 * Forwards creation and server locks to the process-wide HostedModules.
 */
#include "host/class_server/class_factory.h"

#include "host/class_server/hosted_modules.h"

namespace kzhost {

// Passes the path each time, as the module may have been unloaded since.
STDMETHODIMP ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** result) {
  return HostedModules::instance().create(module_path_, clsid_, outer, iid, result);
}

STDMETHODIMP ClassFactory::LockServer(BOOL lock) { return HostedModules::instance().lock_server(lock != FALSE); }

}  // namespace kzhost
