#pragma once
// Loading a picture file with the module's own loaders (BMP, RGX, PNG), as the
// shell's LoadImage does for those extensions.
#include <windows.h>

#include "kzcore.h"

namespace kz {

class Module;

enum class PictureFormat { none, bmp, rgx, png };

// The format of a picture file that the module's own loaders read, by the extension of
// its path (letters in any case); none for every other file.
PictureFormat picture_format_of(const WCHAR* path);

// Maps the file through the file manager and reads it with the loader of its extension
// straight into the pixel store of a new image. path is a full path ending in .bmp, .rgx or .png.
HRESULT load_picture_file(Module* module, const WCHAR* path, IImage** result);

}  // namespace kz
