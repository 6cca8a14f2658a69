# The tools some tests need besides GoogleTest, one line each. Each is looked for once here and
# the configure output names it found or missing; the tests that need a missing one are left out.
#
#   vek_test_tool(VARIABLE NAME DEBIAN_PACKAGE "THE TESTS IT RUNS" PROGRAM name... | HEADER path)
#
# sets VARIABLE to the program's or the include directory's path, or to VARIABLE-NOTFOUND.
function(vek_test_tool variable name package tests kind)
  if(kind STREQUAL "PROGRAM")
    find_program(${variable} NAMES ${ARGN})
  elseif(kind STREQUAL "HEADER")
    find_path(${variable} NAMES ${ARGN})
  else()
    message(FATAL_ERROR "vek_test_tool(${name}): PROGRAM or HEADER, not ${kind}")
  endif()
  if(${variable})
    message(STATUS "VEK test tool ${name}: found ${${variable}}")
  else()
    message(STATUS "VEK test tool ${name}: missing; left out: ${tests} (Debian: apt-get install "
                   "${package})")
  endif()
endfunction()

vek_test_tool(VEK_PYTHON3 python3 python3
              "the layering, map example, dump round trip, static program and map render checks"
              PROGRAM python3)
vek_test_tool(VEK_MANDOC mandoc mandoc "the manual page check" PROGRAM mandoc)
vek_test_tool(VEK_CHROMIUM chromium chromium "the map render check"
              PROGRAM chromium chromium-browser)
vek_test_tool(VEK_MAKE make make "the example make file's batch build" PROGRAM make gmake)
vek_test_tool(VEK_NINJA ninja ninja-build "the example build.ninja's batch build"
              PROGRAM ninja ninja-build)
if(nlohmann_json_FOUND)
  message(STATUS "VEK test tool nlohmann-json: found ${nlohmann_json_DIR}")
else()
  message(STATUS "VEK test tool nlohmann-json: missing; left out: vek-lsp, its tests and its "
                 "fuzz target (Debian: apt-get install nlohmann-json3-dev)")
endif()
vek_test_tool(VEK_NVIM neovim neovim "the editor test of vek-lsp" PROGRAM nvim)
