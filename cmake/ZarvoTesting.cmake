# zarvo_add_test(<target> [DISPLAY])
# Natively every test case is its own ctest entry. For Windows the whole executable is one
# entry run under Wine (one Wine start per executable keeps the suite fast). DISPLAY runs the
# program under a virtual X server of its own (xvfb-run -a), for tests that open windows: under
# Wine once per executable, in a Wine prefix of its own (the programs of one prefix share one
# wineserver and its desktop, and a desktop started by a test without a display can't show
# windows); natively once per test case. xvfb-run -a picks its display number by looking for a
# free one, which two starting at once can both pick, so native DISPLAY cases never run in
# parallel with each other.
include(GoogleTest)

if(CMAKE_CROSSCOMPILING AND WIN32)
  set(ZARVO_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
  configure_file("${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in" "${CMAKE_BINARY_DIR}/wine-run.sh"
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE @ONLY)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_BINARY_DIR}/wine-run.sh")
endif()

function(zarvo_add_test target)
  cmake_parse_arguments(ARG "DISPLAY" "" "" ${ARGN})
  if(CMAKE_CROSSCOMPILING AND WIN32)
    if(ARG_DISPLAY)
      add_test(NAME ${target}
               COMMAND ${CMAKE_COMMAND} -E env
                       "ZARVO_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix-display"
                       xvfb-run -a "${CMAKE_BINARY_DIR}/wine-run.sh" $<TARGET_FILE:${target}>)
    else()
      add_test(NAME ${target} COMMAND ${target})
    endif()
    set_tests_properties(${target} PROPERTIES TIMEOUT 600)
  elseif(ARG_DISPLAY)
    # gtest_discover_tests runs the listing and every case through this property's command.
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "xvfb-run;-a")
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES RESOURCE_LOCK xvfb)
  else()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
