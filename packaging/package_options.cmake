# Read by cpack for each generator.
if(CPACK_GENERATOR STREQUAL "DEB")
  if(CPACK_VEK_STATIC_PIE)
    message(FATAL_ERROR "A Debian package links its programs dynamically: build it in a build "
                        "directory configured with -DVEK_STATIC=OFF")
  endif()
  # The programs and files of the plain install, then the package's own.
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_VEK_BINARY_DIR}" vek debian /)
endif()
