#pragma once
// What every open file offers: its handle, size and position.
#include <climits>
#include <string>
#include <utility>

#include "storage/files/file_handle.h"
#include "storage/files/path_properties.h"

namespace kz {

template <class Internal, class Automation>
class FileObject : public PathProperties<Internal, Automation> {
 public:
  STDMETHODIMP get_Size(LONG* result) override {
    LONGLONG size = 0;
    bool ok = file_.size(&size);
    return to_long(ok, size, result);
  }
  STDMETHODIMP get_Position(LONG* result) override {
    LONGLONG position = 0;
    bool ok = file_.position(&position);
    return to_long(ok, position, result);
  }
  STDMETHODIMP put_Position(LONG position) override {
    // A seek before the start fails like any failing seek.
    if (position < 0) return E_FAIL;
    return file_.seek(position, FILE_BEGIN) ? S_OK : E_FAIL;
  }
  STDMETHODIMP Seek(LONG offset, KZFileSeekOriginConstants seekOrigin) override {
    if (seekOrigin != kzFileSeekBegin && seekOrigin != kzFileSeekCurrent && seekOrigin != kzFileSeekEnd) {
      return E_INVALIDARG;
    }
    return file_.seek(offset, static_cast<DWORD>(seekOrigin)) ? S_OK : E_FAIL;
  }
  STDMETHODIMP SetSize(LONG newSize) override {
    if (newSize < 0) return E_FAIL;  // a failing size change, as the seek to it would be
    return file_.set_size(newSize) && file_.seek(0, FILE_BEGIN) ? S_OK : E_FAIL;
  }

 protected:
  FileObject(Module* module, FileHandle file, std::wstring path)
      : PathProperties<Internal, Automation>(module, std::move(path)), file_(std::move(file)) {}

  const FileHandle& file() const { return file_; }

 private:
  // Sizes and positions travel as 32-bit values; a larger one is a failure, not a wrap.
  static HRESULT to_long(bool ok, LONGLONG value, LONG* result) {
    if (!result) return E_POINTER;
    *result = 0;
    if (!ok || value > LONG_MAX) return E_FAIL;
    *result = static_cast<LONG>(value);
    return S_OK;
  }

  FileHandle file_;
};

}  // namespace kz
