# Install rules and the .deb and .rpm packages made from them. The desktop
# entry, AppStream component, icon and the window's own X11 class and Wayland
# app_id all use one name, so that the desktop ties the window to its entry.
include(GNUInstallDirs)

set(MORVIK_DESKTOP_ID com.morvik.app)
set(MORVIK_MAINTAINER "Morvik developers <developers@morvik.app>")
set(MORVIK_PROJECT_URL "https://morvik.app/")
set(MORVIK_SUMMARY "Desktop window for the Morvik web dashboard")
set(MORVIK_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(MORVIK_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)

install(TARGETS morvik RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped binary still carries the compilers' notes; Debian's own packages
# drop them too.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/morvik\"
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
install(FILES ${MORVIK_PACKAGING}/${MORVIK_DESKTOP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${MORVIK_PACKAGING}/${MORVIK_DESKTOP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 32 64 128 256 512)
    install(FILES ${CMAKE_SOURCE_DIR}/icons/${size}x${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${MORVIK_DESKTOP_ID}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/icons/icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${MORVIK_DESKTOP_ID}.svg)

# Debian wants the manual page and the changelog compressed, without a time
# stamp in the gzip header.
foreach(file morvik.1 changelog)
    add_custom_command(
        OUTPUT ${MORVIK_PACKAGING_OUT}/${file}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${MORVIK_PACKAGING_OUT}
        COMMAND gzip -9nc ${MORVIK_PACKAGING}/${file} > ${MORVIK_PACKAGING_OUT}/${file}.gz
        DEPENDS ${MORVIK_PACKAGING}/${file}
        VERBATIM)
endforeach()
add_custom_target(morvik_packaging_files ALL
                  DEPENDS ${MORVIK_PACKAGING_OUT}/morvik.1.gz ${MORVIK_PACKAGING_OUT}/changelog.gz)
install(FILES ${MORVIK_PACKAGING_OUT}/morvik.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The licence, in Debian's machine-readable form for the .deb and as the plain
# text where RPM systems keep licences. Each goes into its own package only.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE MORVIK_LICENSE_BODY)
string(FIND "${MORVIK_LICENSE_BODY}" "Permission" permission_at)
string(SUBSTRING "${MORVIK_LICENSE_BODY}" ${permission_at} -1 MORVIK_LICENSE_BODY)
string(STRIP "${MORVIK_LICENSE_BODY}" MORVIK_LICENSE_BODY)
string(REPLACE "\n\n" "\n.\n" MORVIK_LICENSE_BODY "${MORVIK_LICENSE_BODY}")
string(REPLACE "\n" "\n " MORVIK_LICENSE_BODY " ${MORVIK_LICENSE_BODY}")
configure_file(${MORVIK_PACKAGING}/copyright.in ${MORVIK_PACKAGING_OUT}/copyright @ONLY)
set(MORVIK_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/morvik)
install(FILES ${MORVIK_PACKAGING_OUT}/copyright ${MORVIK_PACKAGING_OUT}/changelog.gz
        DESTINATION ${MORVIK_DOCDIR} COMPONENT deb)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/licenses/morvik
        COMPONENT rpm)

set(CPACK_GENERATOR DEB RPM)
set(CPACK_PACKAGE_NAME morvik)
set(CPACK_PACKAGE_VENDOR "The Morvik developers")
set(CPACK_PACKAGE_CONTACT ${MORVIK_MAINTAINER})
set(CPACK_PACKAGE_HOMEPAGE_URL ${MORVIK_PROJECT_URL})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${MORVIK_SUMMARY})
set(CPACK_PACKAGE_DESCRIPTION
    "Morvik shows the Morvik web dashboard in a native GTK window, with its own
entry in the application menu. Website data and cookies are kept between runs.
Every start opens its own window, and closing the window ends the program.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Which install components each generator takes (see PackagingPerGenerator.cmake).
set(MORVIK_BUILD_DIR ${CMAKE_BINARY_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${MORVIK_PACKAGING_OUT}/PerGenerator.cmake)
configure_file(${CMAKE_SOURCE_DIR}/cmake/PackagingPerGenerator.cmake.in
               ${MORVIK_PACKAGING_OUT}/PerGenerator.cmake @ONLY)

# The web process's sandbox needs bubblewrap and xdg-dbus-proxy at run time;
# the libraries come from the binary's own dependencies.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "bubblewrap, xdg-dbus-proxy")

set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP "Applications/Internet")
set(CPACK_RPM_PACKAGE_URL ${MORVIK_PROJECT_URL})
set(CPACK_RPM_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_RELOCATABLE OFF)
set(CPACK_RPM_PACKAGE_REQUIRES "bubblewrap, xdg-dbus-proxy")
# Shared folders belong to the system's own packages, not to this one.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/applications /usr/share/metainfo /usr/share/man /usr/share/man/man1
    /usr/share/licenses /usr/share/icons /usr/share/icons/hicolor)
foreach(size 32x32 64x64 128x128 256x256 512x512 scalable)
    list(APPEND CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
         /usr/share/icons/hicolor/${size} /usr/share/icons/hicolor/${size}/apps)
endforeach()

include(CPack)
