# Renders a manual page as plain text (no bold or underline overstrikes)
# with CR LF line ends: cmake -DGROFF=... -DINPUT=page.1 -DOUTPUT=page.txt -P
execute_process(
  COMMAND ${GROFF} -t -man -Tascii -P-c -P-b -P-u -P-o ${INPUT}
  OUTPUT_VARIABLE text
  RESULT_VARIABLE status
  ERROR_VARIABLE messages)
if(NOT status EQUAL 0 OR NOT messages STREQUAL "")
  message(FATAL_ERROR "groff failed on ${INPUT}: ${messages}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
