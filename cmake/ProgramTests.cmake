# add_program_test(NAME [PLATFORM offscreen|xcb|windows] SOURCES ... [LIBRARIES ...] [TIMEOUT s]
#                  [ENVIRONMENT VAR=value ...])
# A QtTest executable registered with ctest as PROGRAM_NAME, where PROGRAM is set by the
# program's own CMakeLists.txt, so that the two programs' tests never clash and each program's
# can be picked out (ctest -R '^spellduel_' or -L spellduel). offscreen tests need no display;
# xcb tests run against the X server in DISPLAY (./test starts Xvfb) and skip themselves
# without one.
# A Windows build runs its tests through CMAKE_CROSSCOMPILING_EMULATOR (wine): there the tests
# of real windows use the windows platform, which wine shows on the X server in DISPLAY.
if(WIN32)
    set(WINDOW_SYSTEM_PLATFORM windows)
    # Qt's offscreen platform on Windows reads the font files of one folder instead of asking the
    # system: a folder of the Japanese faces the programs may substitute for their own.
    set(OFFSCREEN_FONT_FOLDER ${CMAKE_BINARY_DIR}/offscreen-fonts)
    file(GLOB offscreenFonts /usr/share/fonts/opentype/ipafont-gothic/*.ttf
         /usr/share/fonts/opentype/noto/NotoSansCJK-*.ttc)
    file(MAKE_DIRECTORY ${OFFSCREEN_FONT_FOLDER})
    foreach(font ${offscreenFonts})
        get_filename_component(fontName ${font} NAME)
        file(CREATE_LINK ${font} ${OFFSCREEN_FONT_FOLDER}/${fontName} SYMBOLIC)
    endforeach()
else()
    set(WINDOW_SYSTEM_PLATFORM xcb)
endif()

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
    if(WIN32 AND ARG_PLATFORM STREQUAL "xcb")
        message(FATAL_ERROR "${name} needs X11: leave it out of the Windows build and say why")
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set(test ${PROGRAM}_${name})
    add_executable(${test} ${ARG_SOURCES})
    target_link_libraries(${test} PRIVATE Qt6::Test ${ARG_LIBRARIES})
    if(ARG_PLATFORM STREQUAL "offscreen")
        add_test(NAME ${test} COMMAND ${test})
    else()
        add_test(NAME ${test}
                 COMMAND sh -c "[ -n \"$DISPLAY\" ] || { echo 'no X display: skipped'; exit 77; }; exec \"$0\" \"$@\""
                         ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${test}>)
        set_tests_properties(${test} PROPERTIES SKIP_RETURN_CODE 77 RUN_SERIAL ON)
    endif()
    set(environment "QT_QPA_PLATFORM=${ARG_PLATFORM}"
        "SHARED_TESTDATA=${PROJECT_SOURCE_DIR}/../shared/testdata" ${ARG_ENVIRONMENT})
    if(WIN32)
        list(APPEND environment "QT_QPA_FONTDIR=${OFFSCREEN_FONT_FOLDER}")
    endif()
    set_tests_properties(${test} PROPERTIES
        LABELS "${ARG_PLATFORM};${PROGRAM}"
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "${environment}")
endfunction()
