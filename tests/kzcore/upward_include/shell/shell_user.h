// A shell header that includes the storage below it: allowed.
#include "storage/files/file_handle.h"
