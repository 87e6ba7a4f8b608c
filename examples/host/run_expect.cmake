# ctest helper: runs CMD and checks both its exit status (RC) and that its
# output matches OUTPUT. The environment comes from the test's properties.
execute_process(COMMAND ${CMD} RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
message("${_out}")
if(NOT "${_rc}" STREQUAL "${RC}")
  message(FATAL_ERROR "exit status ${_rc}, expected ${RC}")
endif()
if(NOT _out MATCHES "${OUTPUT}")
  message(FATAL_ERROR "output does not match: ${OUTPUT}")
endif()
