// Document model and lifecycle of TJGdata.
#include "DazGaibu.h"
