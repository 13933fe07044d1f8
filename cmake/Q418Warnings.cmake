# Warning flags for the project's own targets (not for third-party code).
add_library(q418_warnings INTERFACE)
target_compile_options(q418_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wcast-qual -Wnon-virtual-dtor
  -Wimplicit-fallthrough -Wmissing-declarations -Wundef)
if(Q418_WERROR)
  target_compile_options(q418_warnings INTERFACE -Werror)
endif()
