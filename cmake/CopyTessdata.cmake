# Places the OCR engine's language data in the built resource bundle
# (Resources.bundle/QVPDFOCR.bundle/tessdata): every *.traineddata file that Debian's
# tesseract-ocr-* packages installed (eng and osd at least). Nothing is downloaded.
#
# Included from the top CMakeLists.txt: defines the target vc_tessdata.
# Run with -P (SRC, DEST set): does the copying.

if(CMAKE_SCRIPT_MODE_FILE)
  file(GLOB models "${SRC}/*.traineddata")
  foreach(required eng osd)
    if(NOT EXISTS "${SRC}/${required}.traineddata")
      message(FATAL_ERROR "Missing OCR language data ${SRC}/${required}.traineddata "
                          "(install tesseract-ocr-${required})")
    endif()
  endforeach()
  file(MAKE_DIRECTORY "${DEST}")
  foreach(model IN LISTS models)
    # copy_if_different keeps the time stamps of unchanged models: later builds copy nothing.
    get_filename_component(name "${model}" NAME)
    execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${model}" "${DEST}/${name}"
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "Cannot copy ${model} to ${DEST}")
    endif()
  endforeach()
  return()
endif()

set(VC_TESSDATA_DIR "/usr/share/tesseract-ocr/5/tessdata" CACHE PATH
    "Where Debian's tesseract-ocr-* packages installed the OCR language data")
if(NOT EXISTS "${VC_TESSDATA_DIR}/eng.traineddata")
  message(FATAL_ERROR "No OCR language data in ${VC_TESSDATA_DIR} (install tesseract-ocr-eng)")
endif()

add_custom_target(vc_tessdata ALL
  COMMAND ${CMAKE_COMMAND}
          -DSRC=${VC_TESSDATA_DIR}
          -DDEST=${VC_LIB_DIR}/Resources.bundle/QVPDFOCR.bundle/tessdata
          -P ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Placing the OCR language data in Resources.bundle"
  VERBATIM)
add_dependencies(vc_tessdata vc_resources)
add_dependencies(vellumcore vc_tessdata)
