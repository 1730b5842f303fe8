#pragma once
// The CMF fonts of the process: the files of the installation's fonts folder,
// mapped and never copied, then the module's built-in "TCMF" resources. Every font
// object of the module reads this one list, so handles (indices into it) are the
// same for all of them until the next rescan.
#include <windows.h>
#include <memory>
#include <string>
#include <vector>

#include "fonts/cmf/cmf_font.h"
#include "storage/files/file_handle.h"
#include "storage/files/file_mapping.h"

namespace kz {

struct LoadedCmf {
  cmf::Font font;
  cmf::GlyphInk ink;  // empty when the font has too many glyph pixels for one
  bool from_resource = false;
  FileHandle file;
  FileMapping mapping;  // after the file: unmapped before the file is closed
};

class CmfLibrary {
 public:
  static CmfLibrary& instance();
  // Scans on first use.
  size_t count();
  // The font of a handle (its low 24 bits), or null.
  const LoadedCmf* font(long handle);
  void rescan();
  ~CmfLibrary() = default;

 private:
  void scan();
  void add(std::unique_ptr<LoadedCmf> font, const uint8_t* data, size_t size);
  void add_file(const std::wstring& path);
  bool scanned_ = false;
  std::vector<std::unique_ptr<LoadedCmf>> fonts_;
};

// The installation folder named by the registry (empty when there is none).
std::wstring installation_folder();

}  // namespace kz
