# Turns text files into a C++ header of std::string_view constants, so page
# scripts stay real .js files in the tree and still ship inside the binary.
#   cmake -DOUTPUT=<header> -DNAMESPACE=<ns> -DINPUTS=<a.js;b.js> -P EmbedText.cmake
set(body "// Generated from the files beside it at build time; do not edit.\n#pragma once\n#include <string_view>\n\nnamespace ${NAMESPACE} {\n")
foreach(input IN LISTS INPUTS)
    get_filename_component(stem "${input}" NAME_WE)
    string(MAKE_C_IDENTIFIER "${stem}" ident)
    file(READ "${input}" text)
    string(FIND "${text}" ")morvik\"" clash)
    if(NOT clash EQUAL -1)
        message(FATAL_ERROR "${input} contains the raw-string delimiter")
    endif()
    string(APPEND body "inline constexpr std::string_view ${ident} = R\"morvik(${text})morvik\";\n")
endforeach()
string(APPEND body "}  // namespace ${NAMESPACE}\n")
file(WRITE "${OUTPUT}.tmp" "${body}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
