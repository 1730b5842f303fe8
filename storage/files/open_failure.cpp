/*
 * Turns a failed open into E_FAIL after passing the path to the process's error reporter; for
 * mapped files, a message box comes first in the development environment.
 */
#include "storage/files/open_failure.h"

#include "module/module.h"
#include "module/ref.h"
#include "storage/files/process_error_report.h"

namespace kz {

namespace {

constexpr WCHAR kSource[] = L"KZCore";
constexpr WCHAR kDescription[] = L"Could not open file: ";
constexpr WCHAR kDependencyAdvice[] =
    L"\n\nPlease ensure this file is set as a User Dependency in your Vexilon Project";

// The execution context answers 2 or 4 when the application runs inside the
// development environment.
bool runs_in_development_environment(Module* module) {
  Ref<IExecutionContext> context;
  // If the context cannot be created, the answer is false and the user sees no box.
  if (FAILED(module->create_object(CLSID_ExecutionContext, IID_IExecutionContext, context.put_void())) || !context) {
    return false;
  }
  long mode = 0;
  return SUCCEEDED(context->GetMode(&mode)) && (mode == 2 || mode == 4);
}

}  // namespace

HRESULT open_failed(const std::wstring& path) {
  report_process_error(kSource, E_FAIL, kDescription + path);
  return E_FAIL;
}

HRESULT mapped_open_failed(Module* module, const std::wstring& path) {
  if (runs_in_development_environment(module)) {
    // The box is modal, so the report below waits until the user closes it.
    MessageBoxW(nullptr, (path + kDependencyAdvice).c_str(), kCannotOpenTitle, MB_OK | MB_ICONEXCLAMATION);
  }
  return open_failed(path);
}

}  // namespace kz
