# Shared compile settings for the project's own targets: warnings are errors
# in our code, never in Qt's or other third-party headers.
function(qgt_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
    -Wno-error=deprecated-declarations)
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER)
endfunction()

# qgt_add_tests(<name> SOURCES ... LIBS ...): one GoogleTest executable per
# component folder, registered with CTest. Every test runs offscreen with its
# own temporary registry folder (the fixture sets QGT_REGISTRY_DIR); the
# user's data and configuration folders point into the build tree, so no test
# ever writes into the real home folder.
function(qgt_add_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  qgt_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} qgt_testsupport GTest::gtest GTest::gmock)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QGT_BIN_DIR=${CMAKE_BINARY_DIR}/bin;QGT_TESTDATA_DIR=${CMAKE_SOURCE_DIR}/../shared/testdata;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-home/config;XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-home/cache"
               TIMEOUT 300)
endfunction()
