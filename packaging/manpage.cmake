# Makes the manual page of PROGRAM with HELP2MAN from its --help and --version; for a program with
# commands ("COMMAND --help" describes a command), every command's --help follows in a section of
# its own.
# cmake -DPROGRAM=... -DHELP2MAN=... -DOUTPUT=page.1 -DDESCRIPTION=... -DSEE_ALSO=... -P manpage.cmake
get_filename_component(name "${PROGRAM}" NAME)
execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE help RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed: ${result}")
endif()

# Text as roff: backslashes escaped, and no line may start with a control character.
function(as_roff text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(include_text "[NAME]\n${name} \\- ${DESCRIPTION}\n[SEE ALSO]\n${SEE_ALSO}\n")
string(REGEX MATCHALL "\n  [a-z][a-z-]*  " command_lines "${help}")
if(command_lines)
  string(APPEND include_text "[COMMANDS IN DETAIL]\n")
  foreach(line ${command_lines})
    string(STRIP "${line}" command)
    execute_process(COMMAND "${PROGRAM}" ${command} --help OUTPUT_VARIABLE command_help RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${PROGRAM} ${command} --help failed: ${result}")
    endif()
    as_roff("${command_help}" command_help)
    string(APPEND include_text ".SS ${command}\n.nf\n${command_help}.fi\n")
  endforeach()
endif()
get_filename_component(folder "${OUTPUT}" DIRECTORY)
file(WRITE "${folder}/${name}.h2m" "${include_text}")
execute_process(COMMAND "${HELP2MAN}" --no-info --section=1 --include=${folder}/${name}.h2m
                        --output=${OUTPUT} "${PROGRAM}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "help2man failed on ${PROGRAM}: ${result}")
endif()
