# What `cmake --install` puts in place, and so what the Debian package
# (debian/) and the RPM package (packaging/morvik.spec) hold: the program, its
# desktop entry, AppStream data, icons and manual page. The desktop entry, the
# AppStream component, the icons and the window's own X11 class and Wayland
# app_id all carry the identifier, so that the desktop ties the window to its
# entry. Stripping, compressing and the licence and changelog files are each
# package format's own business.
include(GNUInstallDirs)

set(MORVIK_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(MORVIK_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
# The AppStream screenshot is docs/demo.png as the project's site serves it;
# its size is read from the picture's PNG header.
file(READ ${CMAKE_SOURCE_DIR}/docs/demo.png MORVIK_SCREENSHOT_SIZE OFFSET 16 LIMIT 8 HEX)
string(SUBSTRING ${MORVIK_SCREENSHOT_SIZE} 0 8 width)
string(SUBSTRING ${MORVIK_SCREENSHOT_SIZE} 8 8 height)
math(EXPR MORVIK_SCREENSHOT_WIDTH "0x${width}")
math(EXPR MORVIK_SCREENSHOT_HEIGHT "0x${height}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/demo.png)
# The desktop entry and the AppStream data carry every language's words,
# filled in from po/ at build time (msgfmt --desktop, --xml).
foreach(template IN ITEMS app.desktop app.metainfo.xml)
    string(REPLACE "app." "${MORVIK_IDENTIFIER}." output ${template})
    if(template STREQUAL "app.desktop")
        set(kind --desktop)
    else()
        set(kind --xml)
    endif()
    configure_file(${MORVIK_PACKAGING}/${template}.in ${MORVIK_PACKAGING_OUT}/${output}.in @ONLY)
    add_custom_command(
        OUTPUT ${MORVIK_PACKAGING_OUT}/${output}
        COMMAND ${MORVIK_MSGFMT} ${kind} --template=${MORVIK_PACKAGING_OUT}/${output}.in
                -d ${MORVIK_PO} -o ${MORVIK_PACKAGING_OUT}/${output}
        DEPENDS ${MORVIK_PACKAGING_OUT}/${output}.in ${MORVIK_PO}/LINGUAS ${MORVIK_PO_FILES}
        COMMENT "Translating ${output}"
        VERBATIM)
    list(APPEND MORVIK_TRANSLATED_DATA ${MORVIK_PACKAGING_OUT}/${output})
endforeach()
add_custom_target(morvik_translated_data ALL DEPENDS ${MORVIK_TRANSLATED_DATA})
configure_file(${MORVIK_PACKAGING}/morvik.1.in ${MORVIK_PACKAGING_OUT}/morvik.1 @ONLY)

install(TARGETS morvik RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${MORVIK_PACKAGING_OUT}/${MORVIK_IDENTIFIER}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${MORVIK_PACKAGING_OUT}/${MORVIK_IDENTIFIER}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${MORVIK_PACKAGING_OUT}/morvik.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(MORVIK_ICONS ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
foreach(size 32 64 128 256 512)
    install(FILES ${CMAKE_SOURCE_DIR}/icons/${size}x${size}.png
            DESTINATION ${MORVIK_ICONS}/${size}x${size}/apps RENAME ${MORVIK_IDENTIFIER}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/icons/icon.svg
        DESTINATION ${MORVIK_ICONS}/scalable/apps RENAME ${MORVIK_IDENTIFIER}.svg)
install(FILES ${CMAKE_SOURCE_DIR}/icons/symbolic.svg
        DESTINATION ${MORVIK_ICONS}/symbolic/apps RENAME ${MORVIK_IDENTIFIER}-symbolic.svg)
