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

# q418_add_gtest(<name> SOURCES ... [LIBS ...])
# Under Wine a new prefix needs many seconds, so discovery runs before the
# tests (PRE_TEST) with a long timeout instead of while building.
function(q418_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main q418_warnings)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 600 ENVIRONMENT "LC_ALL=${Q418_TEST_LOCALE}")
endfunction()
