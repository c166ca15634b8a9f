# Registers one test per GoogleTest suite of a test program: `Folder.Suite`, which runs every case
# of the suite in one process. Run after the program is built.
#   -DPROGRAM=<test program> -DPREFIX=<its folder> -DOUTPUT=<ctest file> -DWORKDIR=<folder> -DTIMEOUT=<s>
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} could not list its tests: ${result}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
foreach(line IN LISTS lines)
  # A suite's line starts at the margin and ends its name with a dot; its cases are indented.
  if(line MATCHES "^([^ ]+)\\.")
    set(name "${PREFIX}.${CMAKE_MATCH_1}")
    string(APPEND script
      "add_test([=[${name}]=] [=[${PROGRAM}]=] [=[--gtest_filter=${CMAKE_MATCH_1}.*]=] --gtest_also_run_disabled_tests)\n"
      "set_tests_properties([=[${name}]=] PROPERTIES WORKING_DIRECTORY [=[${WORKDIR}]=] TIMEOUT ${TIMEOUT})\n")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${script}")
