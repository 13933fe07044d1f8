# GoogleTest is compiled from the sources that Debian's googletest package
# installs, so the native and the cross build use the very same framework.
set(Q418_GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources")
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${Q418_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
include(GoogleTest)

# Tests run in one fixed locale, whatever the developer's or CI's LANG is
# (the number format, upper-casing and code page follow the locale); the
# locale tests set their own.
set(Q418_TEST_LOCALE "C.UTF-8")

# q418_add_gtest(<name> SOURCES ... [LIBS ...] [SLOW pattern])
# Under Wine a new prefix needs many seconds, so discovery runs before the
# tests (PRE_TEST) with a long timeout instead of while building.
# SLOW: a gtest filter of the tests that take seconds; they carry the label
# "slow", so that `ctest -LE slow` is the quick loop.
function(q418_add_gtest name)
  cmake_parse_arguments(ARG "" "SLOW" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main q418_warnings)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  set(common DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)
  set(env ENVIRONMENT "LC_ALL=${Q418_TEST_LOCALE}")
  if(ARG_SLOW)
    gtest_discover_tests(${name} ${common} TEST_FILTER "-${ARG_SLOW}" PROPERTIES TIMEOUT 600 ${env})
    gtest_discover_tests(${name} ${common} TEST_FILTER "${ARG_SLOW}"
      PROPERTIES TIMEOUT 600 LABELS slow ${env})
  else()
    gtest_discover_tests(${name} ${common} PROPERTIES TIMEOUT 600 ${env})
  endif()
endfunction()
