// A storage header that reaches up into the shell: the layer check must refuse it.
#include "shell/shell/shell.h"
