// Platform code shared by Windows and POSIX.
#include "Platform.h"
