#include "storage/files/process_error_report.h"

#include <cwchar>

#include "kzcore.h"
#include "module/ref.h"
#include "module/unique.h"

namespace kz {

namespace {

Ref<IProcessErrorReporter> published_reporter() {
  UniqueHandle block(OpenFileMappingW(FILE_MAP_READ, FALSE, error_reporter_block_name(GetCurrentProcessId()).c_str()));
  if (!block) return {};
  UniqueView view(MapViewOfFile(block.get(), FILE_MAP_READ, 0, 0, sizeof(IProcessErrorReporter*)));
  Ref<IProcessErrorReporter> reporter;
  if (view) reporter.assign(*static_cast<IProcessErrorReporter* const*>(view.get()));
  return reporter;
}

}  // namespace

std::wstring error_reporter_block_name(DWORD processId) {
  WCHAR name[16] = {};
  // Process id 4660 gives "1234"; the longest id takes 8 digits, well within 16 characters.
  swprintf(name, 16, L"%x", static_cast<unsigned>(processId));
  return name;
}

void report_process_error(const WCHAR* source, HRESULT code, const std::wstring& description) {
  Ref<IProcessErrorReporter> reporter = published_reporter();
  if (reporter) reporter->Report(source, code, description.c_str(), 0);
}

}  // namespace kz
