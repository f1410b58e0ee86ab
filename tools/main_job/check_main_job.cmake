# Runs the main job's chain and checks the decoder example's texts against lines worked out by hand
# from the sample description: the time stamp of 1000 ticks (10 microseconds at 100 MHz), the time
# counts of 20, 30 and 50 ticks after it, the loop's instructions with their symbol and disassembly
# (IPI 6 from 0x80000100 runs the NOP and the ADD, IPI 4 the NOP at 0x106 and the call at 0x108, a
# listing of two lines), the SPB write (sideband 0x3FF: privileged), the FIFO overrun of program
# trace and the end of trace, and the load's result.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(zeptc ${WORK_DIR}/main_job.zeptc)
set(zept ${WORK_DIR}/main_job.zept)


execute_process(COMMAND ${CONFIGURATOR_EXAMPLE} ${CONFIGURATOR_LIB} ${zeptc} RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configurator example failed (${rc}):\n${out}")
endif()
execute_process(COMMAND ${SAMPLE_MAKER} ${zeptc} ${DESCRIPTION} ${zept} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "sample maker failed (${rc}): ${err}")
endif()
execute_process(COMMAND ${DECODER_EXAMPLE} ${DECODER_LIB} ${zept} RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "decoder example failed (${rc}):\n${out}")
endif()

set(expected
  "${zept}: 8 messages"
  "    0  0.000.010.000 1000   ZEPT   Time stamp"
  "    1  0.000.010.200 1020   CPU0   IP        80000100          main_loop+0  NOP"
  "    3  0.000.010.500 1050   SPB    W8 SV     F0000010 12       counter+0"
  "    4  0.000.011.000 1100   CPU0   IP        80000106          main_loop+6  NOP"
  "    6  0.000.011.000 1100          IP ERR msg                     ZEPT message fifo overrun in observation block (PTU)"
  "    7  0.000.011.000 1100   ZEPT   EndOfTrace"
  "return code 0x10000 (Trace file decodes with errors)"
  "error counters: sum_of_all=1 wced=0 eiaa=0 eitm=0 edem=0 etfo=0 etfop=1 ecthg=0")
# The second listing line of message 4 (the call; its disassembly text follows "CALL").
set(expected_prefixes
  "\n                                   IP CALL   80000108          main_loop+8  CALL")
foreach(line IN LISTS expected)
  string(FIND "${out}" "${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing line:\n${line}\nin the decoder example's output:\n${out}")
  endif()
endforeach()
foreach(prefix IN LISTS expected_prefixes)
  string(FIND "${out}" "${prefix}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing line beginning:\n${prefix}\nin the decoder example's output:\n${out}")
  endif()
endforeach()
message(STATUS "main job listing as expected")
