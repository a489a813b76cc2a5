# Installs both programs the way a Linux desktop expects them (executables, desktop entries,
# icons in the hicolor theme, AppStream metainfo) and packs them into one Debian package.
include(GNUInstallDirs)

set(PACKAGING_ID_PREFIX "example.twoprograms")

function(install_desktop_program program)
    set(id "${PACKAGING_ID_PREFIX}.${program}")
    set(source "${PROJECT_SOURCE_DIR}/${program}")
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES "${source}/dist/${id}.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES "${source}/dist/${id}.metainfo.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(FILES "${source}/assets/${program}.png"
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps
            RENAME "${id}.png")
endfunction()

install_desktop_program(spellduel)
install_desktop_program(dualpad)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME "spellduel-dualpad")
set(CPACK_PACKAGE_VENDOR "Two Programs")
set(CPACK_PACKAGE_CONTACT "Two Programs maintainers <maintainers@twoprograms.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Japanese spell battle game and two-pane text editor")
set(CPACK_PACKAGE_DESCRIPTION
    "Two small desktop programs with Japanese user interfaces.

spellduel (ソルベリカ) is a turn-based battle game against the opponent
イルイル: spells are drawn at random into slots and fused into stronger ones.

dualpad (ミルフェア) is a plain-text editor with two panes side by side,
commands that act on both panes, copy and move between the panes, and a
joined save of both texts as one file.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_STRIP_FILES ON)
# Qt libraries and the C++ run time come from the binaries themselves; the programs also need a
# font with Japanese glyphs (their whole interface is Japanese) and Qt's Japanese translations
# for the texts of the standard dialogs and boxes, neither of which a library link shows.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic | fonts-noto-cjk, qt6-translations-l10n")
include(CPack)
