# Places the character-map data that the engine configuration file names (CID-to-Unicode files,
# CMap folders, Unicode maps) beside it in the built resource bundle. The data is Adobe's public
# character-collection data as Debian's poppler-data package installs it; nothing is downloaded.
#
# Included from the top CMakeLists.txt: defines the target vc_poppler_data.
# Run with -P (CMAPFILE, SRC, DEST set): does the copying.

set(VC_CMAP_DATA_FOLDERS
  "CIDToUnicode=cidToUnicode"
  "CMap=cMap"
  "UnicodeMap=unicodeMap"
  "NameToUnicode=nameToUnicode")

if(CMAKE_SCRIPT_MODE_FILE)
  file(STRINGS "${CMAPFILE}" lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*(cidToUnicode|unicodeToUnicode|unicodeMap|cMapDir)[ \t]+[^ \t]+[ \t]+([^ \t]+)[ \t]*$")
      set(path "${CMAKE_MATCH_2}")
    elseif(line MATCHES "^[ \t]*(nameToUnicode|toUnicodeDir)[ \t]+([^ \t]+)[ \t]*$")
      set(path "${CMAKE_MATCH_2}")
    else()
      continue()
    endif()
    string(REGEX REPLACE "^/" "" path "${path}")
    if(path MATCHES "(^|/)\\.\\.(/|$)")
      message(FATAL_ERROR "cmapfile: path leaves the data folder: ${path}")
    endif()
    string(REGEX MATCH "^[^/]+" top "${path}")
    string(REGEX REPLACE "^[^/]+" "" rest "${path}")
    set(srcTop "")
    foreach(pair IN LISTS VC_CMAP_DATA_FOLDERS)
      string(REPLACE "=" ";" pair "${pair}")
      list(GET pair 0 bundleName)
      list(GET pair 1 dataName)
      if(top STREQUAL bundleName)
        set(srcTop "${dataName}")
      endif()
    endforeach()
    if(NOT srcTop)
      message(FATAL_ERROR "cmapfile names ${path}, which is not in a known data folder")
    endif()
    set(src "${SRC}/${srcTop}${rest}")
    if(NOT EXISTS "${src}")
      message(FATAL_ERROR "Missing character-map data ${src} (install the poppler-data package)")
    endif()
    get_filename_component(destParent "${DEST}/${path}" DIRECTORY)
    file(COPY "${src}" DESTINATION "${destParent}")
  endforeach()
  return()
endif()

set(VC_POPPLER_DATA_DIR "/usr/share/poppler" CACHE PATH "Where poppler-data installed its files")
if(NOT EXISTS "${VC_POPPLER_DATA_DIR}/cMap")
  message(FATAL_ERROR "No character-map data in ${VC_POPPLER_DATA_DIR} (install the poppler-data package)")
endif()

set(VC_CMAPFILE "${CMAKE_SOURCE_DIR}/Resources.bundle/REVAZOduder.bundle/PDFCMap/cmapfile")
add_custom_target(vc_poppler_data ALL
  COMMAND ${CMAKE_COMMAND}
          -DCMAPFILE=${VC_CMAPFILE}
          -DSRC=${VC_POPPLER_DATA_DIR}
          -DDEST=${VC_LIB_DIR}/Resources.bundle/REVAZOduder.bundle/PDFCMap
          -P ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Placing the character-map data named by the cmapfile in Resources.bundle"
  VERBATIM)
add_dependencies(vc_poppler_data vc_resources)
add_dependencies(vellumcore vc_poppler_data)
