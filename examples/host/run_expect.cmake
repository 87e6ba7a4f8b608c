# ctest helper: runs CMD and checks both its exit status (RC) and that its
# output matches OUTPUT. The environment comes from the test's properties.
# EMU, with | between its words, is the cross build's emulator (or the
# valgrind launcher of scripts/leaks.sh) that the program runs under.
string(REPLACE "|" ";" _emu "${EMU}")
execute_process(COMMAND ${_emu} ${CMD} RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
message("${_out}")
if(NOT "${_rc}" STREQUAL "${RC}")
  message(FATAL_ERROR "exit status ${_rc}, expected ${RC}")
endif()
if(NOT _out MATCHES "${OUTPUT}")
  message(FATAL_ERROR "output does not match: ${OUTPUT}")
endif()
