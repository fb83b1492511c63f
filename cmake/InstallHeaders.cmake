# Installs the public headers with every header of this tree that they include, each under its
# path from the repository root (the programs include "facade/...": so do their users).
# Run at install time by cmake/Install.cmake with VC_SOURCE_DIR, VC_PUBLIC_HEADERS (paths from
# the repository root) and VC_HEADER_DESTINATION set.

# An install script starts with no policies set.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)

set(vc_pending ${VC_PUBLIC_HEADERS})
set(vc_found)
while(vc_pending)
  list(POP_FRONT vc_pending header)
  if(header IN_LIST vc_found)
    continue()
  endif()
  if(NOT EXISTS "${VC_SOURCE_DIR}/${header}")
    message(FATAL_ERROR "A public header includes ${header}, which does not exist")
  endif()
  list(APPEND vc_found ${header})
  # Only quoted includes are this tree's; <...> ones are the system's and its packages'.
  file(STRINGS "${VC_SOURCE_DIR}/${header}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
    list(APPEND vc_pending ${included})
  endforeach()
endwhile()

if(IS_ABSOLUTE "${VC_HEADER_DESTINATION}")
  set(vc_destination "${VC_HEADER_DESTINATION}")
else()
  set(vc_destination "${CMAKE_INSTALL_PREFIX}/${VC_HEADER_DESTINATION}")
endif()
list(SORT vc_found)
foreach(header IN LISTS vc_found)
  get_filename_component(folder "${header}" DIRECTORY)
  file(INSTALL DESTINATION "${vc_destination}/${folder}" TYPE FILE FILES "${VC_SOURCE_DIR}/${header}")
endforeach()
cmake_policy(POP)
