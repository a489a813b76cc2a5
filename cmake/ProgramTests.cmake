# add_program_test(NAME PLATFORM offscreen|xcb|windows SOURCES ... [LIBRARIES ...] [TIMEOUT s])
# A QtTest executable registered with ctest. offscreen tests need no display; xcb tests run
# against the X server in DISPLAY (./test starts Xvfb) and skip themselves without one.
# A Windows build runs its tests through CMAKE_CROSSCOMPILING_EMULATOR (wine): there the tests
# of real windows use the windows platform, which wine shows on the X server in DISPLAY.
if(WIN32)
    set(WINDOW_SYSTEM_PLATFORM windows)
else()
    set(WINDOW_SYSTEM_PLATFORM xcb)
endif()

function(add_program_test name)
    cmake_parse_arguments(ARG "" "PLATFORM;TIMEOUT" "SOURCES;LIBRARIES" ${ARGN})
    if(NOT BUILD_TESTING)
        return()
    endif()
    if(NOT ARG_PLATFORM)
        set(ARG_PLATFORM offscreen)
    endif()
    if(WIN32 AND ARG_PLATFORM STREQUAL "xcb")
        message(FATAL_ERROR "${name} needs X11: leave it out of the Windows build and say why")
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBRARIES})
    if(ARG_PLATFORM STREQUAL "offscreen")
        add_test(NAME ${name} COMMAND ${name})
    else()
        add_test(NAME ${name}
                 COMMAND sh -c "[ -n \"$DISPLAY\" ] || { echo 'no X display: skipped'; exit 77; }; exec \"$0\" \"$@\""
                         ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}>)
        set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 RUN_SERIAL ON)
    endif()
    set(environment "QT_QPA_PLATFORM=${ARG_PLATFORM}"
        "SHARED_TESTDATA=${PROJECT_SOURCE_DIR}/../shared/testdata")
    if(WIN32)
        # Qt's offscreen platform on Windows reads font files from one folder instead of asking
        # the system: give it the Japanese proportional face the programs substitute.
        list(APPEND environment "QT_QPA_FONTDIR=/usr/share/fonts/opentype/ipafont-gothic")
    endif()
    set_tests_properties(${name} PROPERTIES
        LABELS ${ARG_PLATFORM}
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "${environment}")
endfunction()
