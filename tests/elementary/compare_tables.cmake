# Runs a table generator for the tables TABLES and fails unless its output is
# byte for byte the committed file (EXPECTED).
execute_process(COMMAND ${GENERATOR} ${TABLES} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "table generator failed: ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${EXPECTED} RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "${EXPECTED} differs from the generator's output ${OUTPUT}")
endif()
