// The classes the socket bench's own module object makes: the shell, its timers and the
// socket manager, linked into the bench so that it can run the manager's poll itself.
#include "devices/sockets/socket_manager.h"
#include "module/class_table.h"
#include "shell/shell/shell.h"
#include "shell/timer/timer_manager.h"

namespace kz {

namespace {
const ClassEntry kClasses[] = {
    {CLSID_CShell, L"CShell", create<CShell>},
    {CLSID_CTimerManager, L"CTimerManager", create<CTimerManager>},
    {CLSID_CSocketManager, L"CSocketManager", create<CSocketManager>},
};
}  // namespace

const ClassEntry* class_table(size_t* count) {
  *count = sizeof(kClasses) / sizeof(kClasses[0]);
  return kClasses;
}

const ClassEntry* find_class(REFCLSID clsid) {
  for (const ClassEntry& entry : kClasses) {
    if (IsEqualCLSID(entry.clsid, clsid)) return &entry;
  }
  return nullptr;
}

}  // namespace kz
