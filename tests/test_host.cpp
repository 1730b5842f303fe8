/*
 * Starts COM as a single-threaded apartment and loads kzcore.dll from the test program's folder,
 * then releases the runtime before COM is closed.
 */
#include "tests/test_host.h"

namespace kztest {

ModuleHost::ModuleHost() : runtime_(kzhost::Runtime::Create()) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  status_ = runtime_ ? runtime_->load_module((program_folder() + L"kzcore.dll").c_str()) : E_OUTOFMEMORY;
}

ModuleHost::~ModuleHost() {
  if (runtime_) runtime_->Release();
  CoUninitialize();
}

IKZModule* ModuleHost::module() const {
  return runtime_->libraries().empty() ? nullptr : runtime_->libraries().front().module;
}

}  // namespace kztest
