# Fails when the generator's output differs from the list of generated sources.
file(GLOB actual RELATIVE "${GEN_DIR}" "${GEN_DIR}/*.cpp")
string(REPLACE "," ";" expected "${EXPECTED}")
list(SORT actual)
list(SORT expected)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "shiboken output differs from the generated sources\n"
                      "  generated: ${actual}\n  listed:    ${expected}")
endif()
