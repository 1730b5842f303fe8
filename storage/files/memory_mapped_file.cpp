#include "storage/files/memory_mapped_file.h"

#include <utility>

namespace kz {

CMemoryMappedFile::CMemoryMappedFile(Module* module, FileHandle file, FileMapping mapping)
    : ObjectBase(module), file_(std::move(file)), mapping_(std::move(mapping)) {}

STDMETHODIMP CMemoryMappedFile::get_ptr(LONG* result) {
  if (!result) return E_POINTER;
  *result = static_cast<LONG>(reinterpret_cast<INT_PTR>(mapping_.view()));
  return S_OK;
}

STDMETHODIMP CMemoryMappedFile::get_Size(LONG* result) {
  if (!result) return E_POINTER;
  *result = mapping_.size();
  return S_OK;
}

STDMETHODIMP CMemoryMappedFile::GetView(const void** data, LONG* size) {
  if (!data || !size) return E_POINTER;
  *data = mapping_.view();
  *size = mapping_.size();
  return S_OK;
}

}  // namespace kz
