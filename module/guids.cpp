// Defines the identifiers that the interface header declares with DEFINE_GUID.
#include <initguid.h>
#include "kzcore.h"
