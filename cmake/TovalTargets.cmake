# Helpers that give every target of ours the same standard, include root and warnings.
set(TOVAL_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Wno-missing-field-initializers)
# Errors in CI and scripts/test only: a user's build with another compiler or build type should
# still give a program when a new warning appears.
if(TOVAL_WERROR)
  list(APPEND TOVAL_WARNINGS -Werror)
endif()
if(TOVAL_SANITIZE OR TOVAL_TSAN)
  # GCC's flow analysis under sanitizer instrumentation reports variants' members as maybe
  # uninitialized where the plain build proves them set.
  list(APPEND TOVAL_WARNINGS -Wno-maybe-uninitialized)
endif()

function(toval_apply_settings target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE ${TOVAL_WARNINGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# toval_library(<name> SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# Creates toval_<name> with the alias toval::<name>.
function(toval_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(toval_${name} STATIC ${ARG_SOURCES})
  add_library(toval::${name} ALIAS toval_${name})
  toval_apply_settings(toval_${name})
  target_link_libraries(toval_${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# Test code is built at -Og whatever the build type (the libraries under test keep theirs): at -O2
# code generation was most of a test unit's compile time (snapshot_gate_test.cpp: 29.8 s at -O2,
# 15.0 s at -Og, both with -g). Debug stays unoptimised.
function(toval_test_settings target)
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Og>)
endfunction()

# GoogleTest, precompiled once for every test program: parsing it was a third to a half of a small
# test unit's compile (stack_layout_test.cpp: 6.6 s, 4.0 s with it; command_line_test.cpp 16.9 s,
# 15.2 s). Only GoogleTest: a larger header costs the units that do not use it more to load than
# it saves (with nlohmann JSON too, stack_layout_test.cpp took 4.7 s). The programs reuse it from
# this target, whose flags are theirs (-fPIE, not a library's -fPIC, or GCC ignores it).
add_library(toval_test_pch OBJECT ${PROJECT_SOURCE_DIR}/tests/support/precompiled_gtest.cpp)
toval_apply_settings(toval_test_pch)
toval_test_settings(toval_test_pch)
set_target_properties(toval_test_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
target_compile_options(toval_test_pch PRIVATE -fPIE)
target_link_libraries(toval_test_pch PRIVATE GTest::gtest)
target_precompile_headers(toval_test_pch PRIVATE <gtest/gtest.h>)

# ccache caches a unit built with a precompiled header only with this sloppiness, which is safe here:
# the header comes from the system, and none of ours reads __TIME__ or __DATE__. A header made in
# the same build is otherwise never cached from (the mtime and ctime parts).
function(toval_pch_launcher target)
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set(sloppiness pch_defines,time_macros,include_file_mtime,include_file_ctime)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=${sloppiness};${CMAKE_CXX_COMPILER_LAUNCHER}")
  endif()
endfunction()
toval_pch_launcher(toval_test_pch)

function(toval_use_test_pch target)
  target_precompile_headers(${target} REUSE_FROM toval_test_pch)
  toval_pch_launcher(${target})
endfunction()

# The main a test program links, by the engines it uses in its own process (tests/support): none,
# internationalization (ICU) or drawing (ICU, Pango and Cairo). Asking for an engine the program
# was not handed stops it with a broken invariant that names the call to make.
function(toval_test_main_of engines out)
  if(NOT engines)
    set(${out} GTest::gtest_main PARENT_SCOPE)
  elseif(engines MATCHES "^(internationalization|drawing)$")
    set(${out} toval::test_main_${engines} PARENT_SCOPE)
  else()
    message(FATAL_ERROR "ENGINES ${engines}: expected internationalization or drawing")
  endif()
endfunction()

# toval_test(<name> SOURCES ... DEPS ... [ENGINES internationalization|drawing]): a GoogleTest
# program registered with CTest. Its main hands the platform the engines named, linked in (the
# executable loads them instead); a program that names none links none.
# NO_PRETTY_VALUES: a parameterised case is named by its table's name generator alone; otherwise
# CMake appends the printed parameter to the name and CTest pads every line of its output to the
# longest of them.
function(toval_test name)
  cmake_parse_arguments(ARG "" "ENGINES" "SOURCES;DEPS" ${ARGN})
  toval_test_main_of("${ARG_ENGINES}" main)
  add_executable(${name} ${ARG_SOURCES})
  toval_apply_settings(${name})
  toval_test_settings(${name})
  toval_use_test_pch(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} ${main} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE TOVAL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES PROPERTIES TIMEOUT 300)
endfunction()

# toval_folder_library(<name> [PUBLIC_DEPS ...] [PRIVATE_DEPS ...]): the library of the calling folder,
# made of every .cpp in it.
function(toval_folder_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    toval_library(${name} SOURCES ${sources} PUBLIC_DEPS ${ARG_PUBLIC_DEPS} PRIVATE_DEPS ${ARG_PRIVATE_DEPS})
  else()
    add_library(toval_${name} INTERFACE)
    add_library(toval::${name} ALIAS toval_${name})
    target_include_directories(toval_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(toval_${name} INTERFACE ${ARG_PUBLIC_DEPS})
  endif()
endfunction()

# toval_folder_tests(<name> DEPS ... [ENGINES ...]): one test program of every *_test.cpp in the
# calling folder.
function(toval_folder_tests name)
  cmake_parse_arguments(ARG "" "ENGINES" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(sources)
    toval_test(${name} SOURCES ${sources} DEPS ${ARG_DEPS} ENGINES ${ARG_ENGINES})
  endif()
endfunction()

# toval_concurrency_test(<name> SOURCES ... DEPS ... [ENGINES ...]): a test program of threads
# racing, labelled `concurrency` and built by the `concurrency_tests` target, which CI builds and
# runs under ThreadSanitizer.
if(NOT TARGET concurrency_tests)
  add_custom_target(concurrency_tests)
endif()
function(toval_concurrency_test name)
  cmake_parse_arguments(ARG "" "ENGINES" "SOURCES;DEPS" ${ARGN})
  toval_test_main_of("${ARG_ENGINES}" main)
  find_package(Threads REQUIRED)
  add_executable(${name} ${ARG_SOURCES}
    ${PROJECT_SOURCE_DIR}/tests/support/library_race_suppressions.cpp)
  toval_apply_settings(${name})
  toval_test_settings(${name})
  toval_use_test_pch(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} ${main} GTest::gtest Threads::Threads)
  target_compile_definitions(${name} PRIVATE TOVAL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES PROPERTIES TIMEOUT 300 LABELS concurrency)
  add_dependencies(concurrency_tests ${name})
endfunction()

# toval_runs_executable(<test target>): the test runs the built toval-widgets, named by
# TOVAL_WIDGETS_EXE.
function(toval_runs_executable target)
  if(TARGET ${target})
    add_dependencies(${target} toval-widgets)
    target_compile_definitions(${target} PRIVATE TOVAL_WIDGETS_EXE="$<TARGET_FILE:toval-widgets>")
  endif()
endfunction()
