# Runs one decoding case through the main job's chain and compares the decoder example's whole
# output with the case's expected listing: the sample maker writes a .zept trace file for the
# case's configuration and description, and the decoder example prints its rows. The trace file is
# loaded by its bare name from the work folder, so the listing holds no path of this machine, and
# the example's first line (the library's version) is left out, so a new version changes no case.
#
# When the listings differ the test fails with a unified diff and keeps the actual listing in the
# work folder; once it has been reviewed, copying it over the case's expected.txt accepts it.
#
#   cmake -DSAMPLE_MAKER=... -DDECODER_EXAMPLE=... -DDECODER_LIB=... -DCASE_DIR=... -DWORK_DIR=...
#         -P check_case.cmake
foreach(var IN ITEMS SAMPLE_MAKER DECODER_EXAMPLE DECODER_LIB CASE_DIR WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(expected_file ${CASE_DIR}/expected.txt)
set(actual_file ${WORK_DIR}/actual.txt)

execute_process(COMMAND ${SAMPLE_MAKER} ${CASE_DIR}/configuration.zeptc ${CASE_DIR}/description.txt
                        ${WORK_DIR}/case.zept
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "sample maker failed (${rc}): ${err}")
endif()
execute_process(COMMAND ${DECODER_EXAMPLE} ${DECODER_LIB} case.zept
                WORKING_DIRECTORY ${WORK_DIR}
                RESULT_VARIABLE rc OUTPUT_VARIABLE actual ERROR_VARIABLE err)
string(REGEX REPLACE "^zept_decoder [^\n]*\n" "" actual "${actual}")
file(WRITE ${actual_file} "${actual}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "decoder example failed (${rc}): ${err}\n${actual}")
endif()

file(READ ${expected_file} expected)
if(actual STREQUAL expected)
  message(STATUS "listing as expected")
  return()
endif()

# The diff goes to the output as it is (error messages would be rewrapped).
find_program(DIFF diff)
if(DIFF)
  execute_process(COMMAND ${DIFF} -u --label expected.txt --label actual.txt ${expected_file}
                          ${actual_file})
else()
  message(NOTICE "--- expected.txt\n${expected}\n+++ actual.txt\n${actual}")
endif()
message(NOTICE "actual listing: ${actual_file}\n"
               "after reviewing it, accept it with: cp ${actual_file} ${expected_file}")
message(FATAL_ERROR "the listing differs from ${expected_file}")
