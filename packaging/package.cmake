# The Debian package, built by "cpack -G DEB" in a build configured with -DVEK_STATIC=OFF: a
# Debian package links dynamically and takes its library dependencies from dpkg-shlibdeps.
set(VEK_PACKAGE_MAINTAINER "The VEK authors <vek@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vek)
set(CPACK_PACKAGE_VERSION ${VEK_VERSION})
set(CPACK_PACKAGE_VENDOR "The VEK authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "VEK carries out the instructions of a command file against one source
scenery file of a flight simulator. It writes a report file listing every
element and a created scenery file with the changes applied, and never writes
the source. It recolours lines by time of day, turns lines into taxiway
lights, recolours polygons, sets ranges, deletes, exports and imports
elements, builds ATIS, COM, VOR and NDB records, finds an ILS and places
library objects. It runs unattended from scripts with byte-exact, repeatable
output.
.
vek-map draws a scenery file as an SVG map; vek-dump prints it as text for
review and diff, and assembles such a text back into the scenery file;
vek-lsp is the language server of command files for editors.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git" "/build[^/]*/" "\\.RPT$" "/vek\\.xxx$")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VEK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Read by package_options.cmake when cpack runs.
set(CPACK_VEK_STATIC_PIE ${VEK_STATIC_PIE})
set(CPACK_VEK_BINARY_DIR ${PROJECT_BINARY_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package_options.cmake)

# What only the package carries: Debian's copyright file and changelog, in the "debian"
# component that a plain install leaves out. The copyright file is the machine-readable form of
# LICENSE: its copyright line, then the licence text, indented, a blank line written " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE VEK_LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" VEK_COPYRIGHT "${VEK_LICENSE}")
set(VEK_COPYRIGHT "${CMAKE_MATCH_1}")
string(FIND "${VEK_LICENSE}" "Permission is hereby granted" VEK_LICENSE_START)
if(NOT VEK_COPYRIGHT OR VEK_LICENSE_START EQUAL -1)
  message(FATAL_ERROR "LICENSE holds no \"Copyright (c)\" line or no MIT licence text")
endif()
string(SUBSTRING "${VEK_LICENSE}" ${VEK_LICENSE_START} -1 VEK_LICENSE_TEXT)
string(STRIP "${VEK_LICENSE_TEXT}" VEK_LICENSE_TEXT)
string(REPLACE "\n" "\n " VEK_LICENSE_TEXT " ${VEK_LICENSE_TEXT}")
string(REPLACE "\n \n" "\n .\n" VEK_LICENSE_TEXT "${VEK_LICENSE_TEXT}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${PROJECT_BINARY_DIR}/debian/copyright
               @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
if(VEK_GZIP)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/debian/changelog.gz
                     COMMAND ${VEK_GZIP} -9 -n -k -f ${PROJECT_BINARY_DIR}/debian/changelog
                     DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog VERBATIM)
  add_custom_target(debian-changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.gz)
  install(FILES ${PROJECT_BINARY_DIR}/debian/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
          COMPONENT debian EXCLUDE_FROM_ALL)
endif()
install(FILES ${PROJECT_BINARY_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT debian EXCLUDE_FROM_ALL)

include(CPack)
