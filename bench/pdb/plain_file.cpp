/*
 * Times one whole-file write or read through the operating system's own calls, with a Win32 and a
 * POSIX body for each, chosen at compile time. Both functions start the clock before opening the
 * file and stop it after closing, so the cost of the handle is included. A call that reports
 * failure on opening, sizing, moving or flushing aborts the process, so no time comes back for it.
 */
#include "bench/pdb/plain_file.h"

#include <chrono>
#include <cstdlib>
#include <memory>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kzbench {

namespace {

double since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

#ifdef _WIN32

double plain_write_and_flush_ms(const std::string& path, const std::vector<uint8_t>& bytes) {
  auto start = std::chrono::steady_clock::now();
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD done = 0;
  // The flush belongs to the timed span: without it the clock could stop while the bytes were
  // still in the system's cache.
  if (file == INVALID_HANDLE_VALUE || !WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) ||
      !FlushFileBuffers(file))
    std::abort();
  CloseHandle(file);
  return since(start);
}

double plain_read_ms(const std::string& path) {
  auto start = std::chrono::steady_clock::now();
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  LARGE_INTEGER size;
  if (file == INVALID_HANDLE_VALUE || !GetFileSizeEx(file, &size)) std::abort();
  // Allocation is timed too, but new without an initializer leaves the bytes unset, so no
  // zero-filling is added.
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[static_cast<size_t>(size.QuadPart)]);
  DWORD done = 0;
  if (!ReadFile(file, buffer.get(), static_cast<DWORD>(size.QuadPart), &done, nullptr)) std::abort();
  CloseHandle(file);
  double ms = since(start);
  // The volatile store gives the buffer's contents a use the optimizer must keep; it comes after
  // the clock is read.
  volatile uint8_t last = buffer[done - 1];
  (void)last;
  return ms;
}

#else

double plain_write_and_flush_ms(const std::string& path, const std::vector<uint8_t>& bytes) {
  auto start = std::chrono::steady_clock::now();
  int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // A short count from write is treated as failure, not continued.
  if (file < 0 || ::write(file, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(file) != 0)
    std::abort();
  ::close(file);
  return since(start);
}

double plain_read_ms(const std::string& path) {
  auto start = std::chrono::steady_clock::now();
  int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (file < 0 || ::fstat(file, &status) != 0) std::abort();
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[static_cast<size_t>(status.st_size)]);
  if (::read(file, buffer.get(), static_cast<size_t>(status.st_size)) != status.st_size) std::abort();
  ::close(file);
  double ms = since(start);
  volatile uint8_t last = buffer[static_cast<size_t>(status.st_size) - 1];
  (void)last;
  return ms;
}

#endif

}  // namespace kzbench
