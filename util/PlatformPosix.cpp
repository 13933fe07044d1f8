// POSIX implementation of the platform layer.
#include "Platform.h"
