# Runs the main job's chain and checks the decoder example's listing against lines worked out by
# hand from the sample description: the time stamp of 1000 ticks, the time counts of 20, 30 and 50
# ticks after it, the loop's instructions (IPI 6 from 0x80000100 runs the NOP and the ADD, IPI 4 the
# NOP at 0x106 and the call at 0x108), the two SPB writes, the FIFO overrun of program trace and
# the end of trace, and the load's result.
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
  "    0    1000      16  TIME                time=1000 tsa=0"
  "    1    1020     192  PTU                 subtype=1 first=0x80000100 last=0x80000100 start_of_trace"
  "    2    1050     192  PTU                 subtype=1 first=0x80000102 last=0x80000102"
  "    3    1050     176  DATA                write addr=0xF0000010 data=0x12 bytes=1"
  "    4    1100     192  PTU                 subtype=1 first=0x80000106 last=0x80000108"
  "    5    1100     176  DATA                write addr=0xF0000014 data=0x3456 bytes=2"
  "    6    1100       0  ERROR_MSG_FIFO_PTU  "
  "    7    1100      16  ENDOFTRACE          "
  "return code 0x10000 (Trace file decodes with errors)"
  "error counters: sum_of_all=1 wced=0 eiaa=0 eitm=0 edem=0 etfo=0 etfop=1 ecthg=0")
foreach(line IN LISTS expected)
  string(FIND "${out}" "${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing line:\n${line}\nin the decoder example's output:\n${out}")
  endif()
endforeach()
message(STATUS "main job listing as expected")
