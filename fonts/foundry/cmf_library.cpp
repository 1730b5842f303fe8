/*
 * Builds the process's font list on demand: the first count or lookup runs a scan, which takes the
 * .cmf files from disk and then the module's numbered resources. Both sources end in add, which
 * keeps a font only if its data parses. A handle is a position in the list, so the order of the
 * scan decides which font it names.
 */
#include "fonts/foundry/cmf_library.h"

#include "module/module.h"
#include "module/runtime_key.h"

namespace kz {

CmfLibrary& CmfLibrary::instance() {
  static CmfLibrary library;
  return library;
}

size_t CmfLibrary::count() {
  if (!scanned_) scan();
  return fonts_.size();
}

// The index is compared with count() so that a lookup can itself start the first scan. The mask
// drops a tag in the high byte: 0x1000002 finds index 2.
const LoadedCmf* CmfLibrary::font(long handle) {
  size_t index = static_cast<size_t>(handle & 0xFFFFFF);
  return index < count() ? fonts_[index].get() : nullptr;
}

// Clearing destroys the loaded fonts, so a pointer got from font() must not be kept across this
// call.
void CmfLibrary::rescan() {
  fonts_.clear();
  scan();
}

std::wstring installation_folder() {
  return runtime_key_text(L"ROOTDIR", RegistryText::Plain, MAX_PATH * sizeof(WCHAR)).value_or(std::wstring());
}

void CmfLibrary::scan() {
  // Set before the work, so that a scan that finds nothing is not repeated by the next count().
  scanned_ = true;
  std::wstring folder = installation_folder();
  if (!folder.empty()) {
    std::wstring fonts = folder + L"\\fonts\\";
    WIN32_FIND_DATAW found;
    UniqueFindHandle search(FindFirstFileW((fonts + L"*.cmf").c_str(), &found));
    if (search) {
      do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) add_file(fonts + found.cFileName);
      } while (FindNextFileW(search.get(), &found));
    }
  }
  // Ids must run from 1 without a gap: with 1, 2 and 4 present, the loop ends at 3 and 4 is not
  // loaded.
  for (int id = 1;; ++id) {
    HRSRC resource = FindResourceW(module_instance(), MAKEINTRESOURCEW(id), L"TCMF");
    HGLOBAL loaded = resource ? LoadResource(module_instance(), resource) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) break;
    auto font = std::make_unique<LoadedCmf>();
    font->from_resource = true;
    add(std::move(font), static_cast<const uint8_t*>(data), SizeofResource(module_instance(), resource));
  }
}

void CmfLibrary::add_file(const std::wstring& path) {
  auto font = std::make_unique<LoadedCmf>();
  font->file = FileHandle::open(path, FileAccess::ReadOnly, FileDisposition::MustExist);
  if (!font->file.is_open() || !font->mapping.map(font->file) || !font->mapping.view()) return;  // no view: empty
  const uint8_t* data = static_cast<const uint8_t*>(font->mapping.view());
  add(std::move(font), data, static_cast<size_t>(font->mapping.size()));
}

// A font whose data does not hold together is dropped (the file closed with it).
void CmfLibrary::add(std::unique_ptr<LoadedCmf> font, const uint8_t* data, size_t size) {
  if (!cmf::Font::parse(data, size, &font->font)) return;
  cmf::build_ink(font->font, &font->ink);
  // Only the owning pointer moves, so a font keeps its address while the vector grows.
  fonts_.push_back(std::move(font));
}

}  // namespace kz
