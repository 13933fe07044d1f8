# Runs the built q418-cli (under Wine for the Windows build) on one file in
# locales whose decimal separator is a point (C.UTF-8) and a comma
# (de_DE.UTF-8, fr_FR.UTF-8): the numbers it writes always have the point,
# the only one its reader takes, so every output is the same bytes.
#   cmake -DCLI=<exe> -DEMULATOR=<emulator or empty> -DWORK=<folder> -P cli_numbers.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(host "lg1\r\nly2\r\n0.5 -0.25 1234567.875 1.5E-7\r\nci 2.5 3.75 0.125\r\nch 0.5 0.5 1.5 0 \"abc\r\n")
string(ASCII 239 187 191 bom)
file(WRITE "${WORK}/ansi.txt" "${host}")
file(WRITE "${WORK}/utf8.txt" "${bom}${host}")

foreach(input ansi utf8)
  set(first "")
  foreach(locale C.UTF-8 de_DE.UTF-8 fr_FR.UTF-8)
    set(out "${input}-${locale}.txt")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=${locale} ${EMULATOR} "${CLI}"
                            --find abc --replace x --output ${out} ${input}.txt
      WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${input} under ${locale}: status ${rc}\n${err}")
    endif()
    # file(READ) drops carriage returns: the bytes are compared as hex.
    file(READ "${WORK}/${out}" hex HEX)
    string(HEX "0.5 -0.25 1234567.875 1.5E-7\r\nci 2.5 3.75 0.125\r\n" want)
    string(FIND "${hex}" "${want}" at)
    if(at EQUAL -1)
      file(READ "${WORK}/${out}" content)
      message(FATAL_ERROR "${input} under ${locale}: the numbers are not written with a point:\n${content}")
    endif()
    if(first STREQUAL "")
      set(first "${hex}")
    elseif(NOT hex STREQUAL first)
      file(READ "${WORK}/${out}" content)
      message(FATAL_ERROR "${input} under ${locale}: not the bytes written under C.UTF-8:\n${content}")
    endif()
  endforeach()
endforeach()
