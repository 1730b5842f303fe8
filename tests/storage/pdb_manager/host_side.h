#pragma once
// What a test needs done on the machine under Wine that no Windows call can
// do: symbolic links, mounts, permission bits, and looking at files without
// Wine in between. Commands run with the host's /bin/sh; the folders they touch
// are on drive Z:, which Wine maps to the host's root.
#include <string>

namespace pdbtest {

// A fresh folder under Z:\tmp, removed (and unmounted) with the object.
class HostFolder {
 public:
  HostFolder();
  ~HostFolder();
  HostFolder(const HostFolder&) = delete;
  HostFolder& operator=(const HostFolder&) = delete;
  // The Windows path, and the host's path of something in it.
  const std::wstring& path() const { return path_; }
  std::wstring path(const std::wstring& name) const { return path_ + L"\\" + name; }
  std::string host(const std::string& name = "") const { return name.empty() ? host_ : host_ + "/" + name; }

 private:
  std::wstring path_;
  std::string host_;
};

// Runs `script` with the host's shell and waits for it: its exit status, and
// what it printed; -1 when it could not be run.
int run_on_host(const std::string& script, std::string* output = nullptr);

}  // namespace pdbtest
