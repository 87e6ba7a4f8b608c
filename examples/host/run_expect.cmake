# ctest helper: runs CMD and checks both its exit status (RC) and that its
# output matches OUTPUT. The environment comes from the test's properties.
# EMU, with | between its words, is the cross build's emulator (or the
# valgrind launcher of scripts/leaks.sh) that the program runs under; CMD
# has | between its words too. LINES, when given, is the number of lines the
# output must have; FILE and FILE_OUTPUT, a file the run writes and what it
# must then match.
string(REPLACE "|" ";" _emu "${EMU}")
string(REPLACE "|" ";" _cmd "${CMD}")
if(DEFINED FILE)
  file(REMOVE "${FILE}")
endif()
execute_process(COMMAND ${_emu} ${_cmd} RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
message("${_out}")
if(NOT "${_rc}" STREQUAL "${RC}")
  message(FATAL_ERROR "exit status ${_rc}, expected ${RC}")
endif()
if(NOT _out MATCHES "${OUTPUT}")
  message(FATAL_ERROR "output does not match: ${OUTPUT}")
endif()
if(DEFINED LINES)
  string(REGEX MATCHALL "\n" _newlines "${_out}")
  list(LENGTH _newlines _count)
  if(NOT _count EQUAL LINES)
    message(FATAL_ERROR "${_count} lines of output, expected ${LINES}")
  endif()
endif()
if(DEFINED FILE)
  file(READ "${FILE}" _written)
  if(NOT _written MATCHES "${FILE_OUTPUT}")
    message(FATAL_ERROR "${FILE} does not match: ${FILE_OUTPUT}")
  endif()
endif()
