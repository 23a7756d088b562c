# The installed tree as a user meets it: installs the build into a scratch
# prefix, runs the program from there, and asks man for the page there.
#
#   cmake -DBUILD_DIR=<build> -DPREFIX=<scratch> -DBINDIR=bin -DMANDIR=share/man
#         -DEXAMPLES=<examples> -DVERSION=<x.y.z> [-DMAN=<man>] [-DGROFF=<groff>]
#         -P install_test.cmake
#
# MAN and GROFF may be empty (not installed): the checks that need them are
# then left out, and the page is only looked for where it should be.
foreach(variable BUILD_DIR PREFIX BINDIR MANDIR EXAMPLES VERSION)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "install_test.cmake: ${variable} is not set")
  endif()
endforeach()

# Runs a command; fails the test unless it exits with status 0 and writes
# nothing to standard error. Its standard output goes into out_variable.
function(run_checked out_variable)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "${ARGN}\nexit status ${status}\nstandard error:\n${err}")
  endif()
  set(${out_variable} "${out}" PARENT_SCOPE)
endfunction()

# Fails the test unless got is expected.
function(expect_equal what got expected)
  if(NOT got STREQUAL expected)
    message(FATAL_ERROR "${what}: got\n[${got}]\nexpected\n[${expected}]")
  endif()
endfunction()

file(REMOVE_RECURSE "${PREFIX}")
run_checked(log "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}")

set(program "${PREFIX}/${BINDIR}/hueweaver")
set(page "${PREFIX}/${MANDIR}/man1/hueweaver.1")

run_checked(report "${program}" "${EXAMPLES}/path.txt")
string(CONCAT expected
  "loading data ... done\nNumber of nodes: 4\nSolving problem ... please wait\n\nNumber of colors: 3\n"
  "Nodes with common color: 1 4\nNodes with common color: 2\nNodes with common color: 3\n")
expect_equal("the report of the installed program" "${report}" "${expected}")
run_checked(version "${program}" --version)
expect_equal("the installed program's version" "${version}" "hueweaver ${VERSION}\n")

if(NOT EXISTS "${page}")
  message(FATAL_ERROR "no manual page at ${page}")
endif()
if(MAN)
  set(ENV{MANPATH} "${PREFIX}/${MANDIR}")
  run_checked(found "${MAN}" -w hueweaver)
  expect_equal("where man finds the page" "${found}" "${page}\n")
endif()
if(GROFF)
  # The page formats without a single warning.
  run_checked(ignored "${GROFF}" -man -ww -z "${page}")
endif()
