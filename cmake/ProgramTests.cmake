# add_program_test(NAME [PLATFORM offscreen|xcb] SOURCES ... [LIBRARIES ...] [TIMEOUT s]
#                  [ENVIRONMENT VAR=value ...])
# A QtTest executable registered with ctest as PROGRAM_NAME, where PROGRAM is set by the
# program's own CMakeLists.txt, so that the two programs' tests never clash and each program's
# can be picked out (ctest -R '^spellduel_' or -L spellduel). offscreen tests need no display;
# xcb tests run against the X server in DISPLAY (./test starts Xvfb) and skip themselves
# without one.
function(add_program_test name)
    cmake_parse_arguments(ARG "" "PLATFORM;TIMEOUT" "SOURCES;LIBRARIES;ENVIRONMENT" ${ARGN})
    if(NOT BUILD_TESTING)
        return()
    endif()
    if(NOT PROGRAM)
        message(FATAL_ERROR "add_program_test(${name}): set PROGRAM in the program's CMakeLists.txt")
    endif()
    if(NOT ARG_PLATFORM)
        set(ARG_PLATFORM offscreen)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set(test ${PROGRAM}_${name})
    add_executable(${test} ${ARG_SOURCES})
    target_link_libraries(${test} PRIVATE Qt6::Test ${ARG_LIBRARIES})
    if(ARG_PLATFORM STREQUAL "xcb")
        add_test(NAME ${test}
                 COMMAND sh -c "[ -n \"$DISPLAY\" ] || { echo 'no X display: skipped'; exit 77; }; exec \"$0\"" $<TARGET_FILE:${test}>)
        set_tests_properties(${test} PROPERTIES SKIP_RETURN_CODE 77 RUN_SERIAL ON)
    else()
        add_test(NAME ${test} COMMAND ${test})
    endif()
    set_tests_properties(${test} PROPERTIES
        LABELS "${ARG_PLATFORM};${PROGRAM}"
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=${ARG_PLATFORM};SHARED_TESTDATA=${PROJECT_SOURCE_DIR}/../shared/testdata;${ARG_ENVIRONMENT}")
endfunction()
