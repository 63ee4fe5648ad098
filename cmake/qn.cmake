# Shared build rules. Each folder is one library whose sources are found by glob, so that
# several people can add files to one folder without touching its CMakeLists.txt.

set(QN_COMPILE_OPTIONS -Wall -Wextra -Wno-unused-parameter)
if(QN_WERROR)
  list(APPEND QN_COMPILE_OPTIONS -Werror)
endif()
set(QN_COMPILE_DEFINITIONS QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_KEYWORDS
    QT_NO_URL_CAST_FROM_STRING QT_USE_QSTRINGBUILDER)

if(QN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

set(QN_LSAN_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/tests/lsan.supp)
set(QN_TEST_ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "LSAN_OPTIONS=suppressions=${QN_LSAN_SUPPRESSIONS}:print_suppressions=0")

# Sources of the current folder that are neither tests nor a program's main.cpp.
# Files ending in _posix / _win are picked by platform.
function(qn_folder_sources out)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER srcs EXCLUDE REGEX "_test\\.cpp$|/main\\.cpp$")
  if(WIN32)
    list(FILTER srcs EXCLUDE REGEX "_posix\\.(cpp|h)$")
  else()
    list(FILTER srcs EXCLUDE REGEX "_win\\.(cpp|h)$")
  endif()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

function(qn_apply_options target)
  target_compile_options(${target} PRIVATE ${QN_COMPILE_OPTIONS})
  target_compile_definitions(${target} PRIVATE ${QN_COMPILE_DEFINITIONS})
endfunction()

# qn_library(<name> [DEPS <targets...>]): the folder's library. Folders with no
# sources yet become interface libraries so that dependents still configure.
function(qn_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  qn_folder_sources(srcs)
  set(cpp ${srcs})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(cpp)
    add_library(${name} STATIC ${srcs})
    # Moc's stamp lists only the headers of its last run: a header added since (the globs
    # re-ran configure) would miss moc in an incremental build.
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp)
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    qn_apply_options(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# qn_program(<name> LIBS <targets...>): a program built from the folder's main.cpp.
function(qn_program name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
    return()
  endif()
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  qn_apply_options(${name})
  set_property(GLOBAL APPEND PROPERTY QN_PROGRAMS ${name})
endfunction()

# qn_tests(<name> [GUI] [TIMEOUT <seconds>] LIBS <targets...>): all *_test.cpp of the folder in one GoogleTest
# binary, each test case registered with CTest. The main creates a QCoreApplication, or a
# QApplication with GUI.
function(qn_tests name)
  cmake_parse_arguments(ARG "GUI" "TIMEOUT" "LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT tests)
    return()
  endif()
  add_executable(${name} ${tests})
  file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp) # as in qn_library
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} qn_testsupport GTest::gtest GTest::gmock Qt6::Test)
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE qn_testmain_gui)
  else()
    target_link_libraries(${name} PRIVATE qn_testmain_core)
  endif()
  qn_apply_options(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${QN_TEST_ENVIRONMENT}" TIMEOUT ${ARG_TIMEOUT})
endfunction()
