# Shared compile settings for the project's own targets: warnings are errors
# in our code, never in Qt's or other third-party headers. -Wshadow: a local
# that hides a member or an outer local is a classic source of wrong results.
function(qgt_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Werror
    -Wno-error=deprecated-declarations)
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER)
endfunction()

# qgt_add_tests(<name> SOURCES ... LIBS ... [E2E <filter>] [SLOW <filter>]):
# one GoogleTest executable per component folder, registered with CTest.
# Every test runs offscreen with its own temporary registry folder (the
# fixture sets QGT_REGISTRY_DIR); the shared test main points the user's
# data and configuration folders into the build tree, so no test ever
# writes into the real home folder.
#
# Each test carries one CTest label: "e2e" for the GoogleTest filter E2E
# (tests that run whole programs: the IDE host with the add-in, SS, reg),
# "slow" for the filter SLOW, "unit" for the rest; `ctest -L unit` is the
# quick run for daily work.
function(qgt_add_tests name)
  cmake_parse_arguments(ARG "" "E2E;SLOW" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  qgt_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} qgt_testsupport GTest::gtest GTest::gmock)
  # Each group is discovered with its own GoogleTest filter; the unit group
  # is whatever neither of the others takes.
  set(taken)
  if(ARG_E2E)
    set(filter "${ARG_E2E}")
    if(ARG_SLOW)
      set(filter "${ARG_E2E}-${ARG_SLOW}")
    endif()
    qgt_discover_tests(${name} e2e "${filter}")
    list(APPEND taken "${ARG_E2E}")
  endif()
  if(ARG_SLOW)
    qgt_discover_tests(${name} slow "${ARG_SLOW}")
    list(APPEND taken "${ARG_SLOW}")
  endif()
  list(JOIN taken ":" taken)
  if(taken)
    qgt_discover_tests(${name} unit "*-${taken}")
  else()
    qgt_discover_tests(${name} unit "*")
  endif()
endfunction()

function(qgt_discover_tests name label filter)
  gtest_discover_tests(${name}
    TEST_FILTER "${filter}"
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    PROPERTIES LABELS ${label} TIMEOUT 300)
endfunction()
