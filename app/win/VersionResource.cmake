# q418_version_resource(<target> <description>): gives a Windows executable
# a version resource with the project's version.
function(q418_version_resource target description)
  set(Q418_RC_NAME ${target})
  set(Q418_RC_DESCRIPTION "${description}")
  set(Q418_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
