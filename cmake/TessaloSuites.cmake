# tessalo_gtest_suites(target [PROPERTIES name value ...]): ctest entries that each run a suite of a
# gtest program in one process, named after the suite ("Orientations/RotatedPictures"). A process
# per case paid the program's start for every case; a failing case is still named in the entry's
# output. A suite of more than TESSALO_SUITE_CASES cases is split into entries of that many
# ("Suite#2" is its second), so that no entry runs long. An entry whose every case skipped shows as
# skipped. The suites are listed from the program after every link, as gtest_discover_tests does.
#
# Run with -P, this file is that listing step: TEST_EXECUTABLE, OUTPUT and CASES in.

if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
    OUTPUT_VARIABLE listing ERROR_VARIABLE listing_error RESULT_VARIABLE status TIMEOUT 60)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${status}):\n${listing}${listing_error}")
  endif()
  string(REPLACE ";" "," listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(script "")
  set(suites "")
  foreach(line IN LISTS lines)
    # A suite starts at the margin ("Suite." or "Prefix/Suite.", perhaps with a type comment); its
    # cases are indented, perhaps with a comment on the parameter.
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      string(MAKE_C_IDENTIFIER "${suite}" key)
      list(APPEND suites "${suite}")
      set(cases_${key} "")
    elseif(line MATCHES "^  ([^ ]+)" AND DEFINED suite)
      list(APPEND cases_${key} "${suite}.${CMAKE_MATCH_1}")
    endif()
  endforeach()
  foreach(suite IN LISTS suites)
    string(MAKE_C_IDENTIFIER "${suite}" key)
    list(LENGTH cases_${key} count)
    if(count LESS_EQUAL CASES)
      set(entries "${suite}")
      set(filter_${key}_0 "${suite}.*")
    else()
      set(entries "")
      set(part 0)
      set(first 0)
      while(first LESS count)
        math(EXPR part "${part} + 1")
        list(SUBLIST cases_${key} ${first} ${CASES} chunk)
        math(EXPR first "${first} + ${CASES}")
        list(JOIN chunk ":" filter)
        list(APPEND entries "${suite}#${part}")
        set(filter_${key}_${part} "${filter}")
      endwhile()
    endif()
    set(part 0)
    foreach(entry IN LISTS entries)
      if(NOT entry STREQUAL suite)
        math(EXPR part "${part} + 1")
      endif()
      string(APPEND script
        "add_test([=[${entry}]=] [==[${TEST_EXECUTABLE}]==] [=[--gtest_filter=${filter_${key}_${part}}]=])\n"
        "set_tests_properties([=[${entry}]=] PROPERTIES \${suite_properties}\n"
        "  SKIP_REGULAR_EXPRESSION [=[\\[  PASSED  \\] 0 tests\\.]=])\n")
    endforeach()
  endforeach()
  file(WRITE "${OUTPUT}" "${script}")
  return()
endif()

set(TESSALO_SUITE_CASES 16 CACHE STRING "Most gtest cases one ctest entry runs")

set(TESSALO_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})
function(tessalo_gtest_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PROPERTIES")
  set(listed ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D TEST_EXECUTABLE=$<TARGET_FILE:${target}> -D OUTPUT=${listed}
            -D CASES=${TESSALO_SUITE_CASES}
            -P ${TESSALO_SUITES_SCRIPT}
    BYPRODUCTS ${listed}
    VERBATIM)
  set(properties "")
  foreach(item IN LISTS arg_PROPERTIES)
    string(APPEND properties " [==[${item}]==]")
  endforeach()
  file(WRITE ${include_file}
    "set(suite_properties${properties})\n"
    "if(EXISTS [==[${listed}]==])\n  include([==[${listed}]==])\nelse()\n"
    "  add_test([=[${target}_NOT_BUILT]=] [=[${target}_NOT_BUILT]=])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
