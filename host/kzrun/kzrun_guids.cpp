// Defines the identifiers that the runner's interface header declares.
#include <initguid.h>
#include "kzrun.h"
