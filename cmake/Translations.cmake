# Morvik's texts in other languages: po/LINGUAS names the languages, po/<lang>.po
# holds each one's translations, and msgfmt makes the catalogue the program
# reads, share/locale/<lang>/LC_MESSAGES/morvik.mo. The build tree keeps them
# in MORVIK_LOCALE_BUILD_DIR for the programs that run from it.
# `cmake --build build --target morvik-pot` makes po/morvik.pot from the
# sources again and merges it into every language's file.
include(GNUInstallDirs)

find_program(MORVIK_MSGFMT msgfmt REQUIRED)
find_program(MORVIK_XGETTEXT xgettext)
find_program(MORVIK_MSGMERGE msgmerge)

set(MORVIK_PO ${CMAKE_SOURCE_DIR}/po)
set(MORVIK_LOCALE_BUILD_DIR ${CMAKE_BINARY_DIR}/locale)
file(STRINGS ${MORVIK_PO}/LINGUAS MORVIK_LANGUAGES REGEX "^[^#]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${MORVIK_PO}/LINGUAS)

set(catalogues)
set(MORVIK_PO_FILES)
foreach(language IN LISTS MORVIK_LANGUAGES)
    list(APPEND MORVIK_PO_FILES ${MORVIK_PO}/${language}.po)
    set(folder ${MORVIK_LOCALE_BUILD_DIR}/${language}/LC_MESSAGES)
    add_custom_command(
        OUTPUT ${folder}/morvik.mo
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${MORVIK_MSGFMT} --check -o ${folder}/morvik.mo ${MORVIK_PO}/${language}.po
        DEPENDS ${MORVIK_PO}/${language}.po
        COMMENT "Making the ${language} catalogue"
        VERBATIM)
    list(APPEND catalogues ${folder}/morvik.mo)
    install(FILES ${folder}/morvik.mo
            DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
endforeach()
add_custom_target(morvik_translations ALL DEPENDS ${catalogues})

if(MORVIK_XGETTEXT AND MORVIK_MSGMERGE)
    add_custom_target(morvik-pot
        COMMAND ${CMAKE_SOURCE_DIR}/po/update ${MORVIK_XGETTEXT} ${MORVIK_MSGMERGE}
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
        COMMENT "Making po/morvik.pot from the sources and merging it into each language"
        VERBATIM)
endif()
