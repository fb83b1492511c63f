# What cmake --install BUILD --prefix P puts where:
#   P/bin/            vellumcore-cli, pdf-inspect, gridmason
#   P/lib/            libvellumcore.so, libvellumcore-ocr.so (loaded for OCR), and
#                     cmake/Vellumcore/ for find_package(Vellumcore)
#   P/share/vellumcore/Resources.bundle   the built resource bundle (CMaps, OCR data included)
#   P/include/vellumcore/                 the public headers (cmake/InstallHeaders.cmake)
# Nothing in the installed tree names the prefix: the programs find the library through a run
# path relative to themselves, the library finds its resources relative to its own folder.
#
# Included from the top CMakeLists.txt after every target is defined.

set(VC_INSTALL_RESOURCE_DIR ${CMAKE_INSTALL_DATADIR}/vellumcore)
set(VC_INSTALL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Vellumcore)

# The library looks here, from its own folder, when no Resources.bundle lies beside it (the
# build tree's layout). Only the lookup's source carries it, so no other source recompiles.
file(RELATIVE_PATH vc_resources_from_lib ${CMAKE_INSTALL_FULL_LIBDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/vellumcore)
set_source_files_properties(${CMAKE_SOURCE_DIR}/platform/paths/QVPlatformPaths.cpp PROPERTIES
  COMPILE_DEFINITIONS VC_INSTALLED_RESOURCE_PATH="${vc_resources_from_lib}")

set(vc_installed_programs vellumcore-cli pdf-inspect gridmason)
file(RELATIVE_PATH vc_lib_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
# The build tree keeps the same relative run path (bin/ and lib/ lie side by side there too):
# a build run path beside an install one would be padded with an empty entry, which the loader
# reads as the current folder, searched for every library a program needs.
set_target_properties(${vc_installed_programs} PROPERTIES INSTALL_RPATH "$ORIGIN/${vc_lib_from_bin}"
  BUILD_WITH_INSTALL_RPATH ON)

install(TARGETS vellumcore EXPORT VellumcoreTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS ${vc_installed_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The OCR library lies beside the engine library, which loads it from its own folder.
set_target_properties(vellumcore_ocr PROPERTIES INSTALL_RPATH "$ORIGIN" BUILD_WITH_INSTALL_RPATH ON)
install(TARGETS vellumcore_ocr LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${VC_RESOURCE_ROOT}/Resources.bundle DESTINATION ${VC_INSTALL_RESOURCE_DIR})

# A sanitized library needs its runtime linked into every program that loads it.
if(VC_SANITIZE)
  target_link_options(vellumcore INTERFACE $<INSTALL_INTERFACE:-fsanitize=address$<COMMA>undefined>)
endif()

# The public headers: these and every header they include from this tree, found when installing
# so that the set follows the includes as they are then.
set(VC_PUBLIC_HEADERS
  facade/QVPDF2AllConverter.h
  facade/QVPDF2AllConverterWrapper.h
  converter/base/options/QVPDFOptions.h
  converter/base/driver/QVPDFDocument.h
  platform/mainqueue/QVMainQueue.h
  platform/paths/QVPlatformPaths.h
  foundation/files/QVFileManager.h
  foundation/text/QVString.h)
install(CODE "
  set(VC_SOURCE_DIR [[${CMAKE_SOURCE_DIR}]])
  set(VC_PUBLIC_HEADERS [[${VC_PUBLIC_HEADERS}]])
  set(VC_HEADER_DESTINATION [[${CMAKE_INSTALL_INCLUDEDIR}/vellumcore]])
  include([[${CMAKE_CURRENT_LIST_DIR}/InstallHeaders.cmake]])")

include(CMakePackageConfigHelpers)
install(EXPORT VellumcoreTargets NAMESPACE Vellumcore:: DESTINATION ${VC_INSTALL_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/VellumcoreConfig.cmake.in
  ${CMAKE_BINARY_DIR}/cmake/VellumcoreConfig.cmake
  INSTALL_DESTINATION ${VC_INSTALL_CMAKE_DIR})
# Until 1.0 a minor version may change the interface.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/cmake/VellumcoreConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/cmake/VellumcoreConfig.cmake
              ${CMAKE_BINARY_DIR}/cmake/VellumcoreConfigVersion.cmake
        DESTINATION ${VC_INSTALL_CMAKE_DIR})
