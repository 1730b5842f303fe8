#pragma once
// The picture at the end of a run: --capture writes the frame, --expect-capture compares it
// with a golden picture, so that a UI test fails when the frame changed.
#include "host/kzrun/object_catalog.h"
#include "host/kzrun/script_command.h"

namespace kzrun {

enum class LastPicture {
  taken,    // written where asked, and the same as the golden picture when one was given
  failed,   // no picture could be taken or written
  differs,  // taken, and not the golden picture (or the golden picture cannot be read)
};

// Says on standard error what went wrong and where the pictures are. Without --capture the
// frame goes beside the golden picture ("golden.bmp" -> "golden.actual.bmp"), and stays
// only when it differs.
LastPicture take_last_picture(ObjectCatalog& catalog, const ScriptCommand& command);

}  // namespace kzrun
