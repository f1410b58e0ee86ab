# Helpers shared by the folders' CMakeLists.

# zept_internal_library(NAME [RECURSIVE] [EXCLUDE regex ...] [DEPS ...])
# An internal static library from every .cpp of the calling folder except the *_exports.cpp files,
# which hold a deliverable's C exports and go into its shared object only. Each shared library that
# links the static library gets its own copy of its globals (hidden visibility, no export).
# RECURSIVE takes the sources of every subfolder too.
# The include path holds the public headers (include/) and the project's root only: a header is
# included by its bare file name from its own folder and by its path from the root elsewhere
# ("trace_decoding/raw_message.h"), so every include says where its header lies.
# EXCLUDE drops the sources whose path matches one of the regular expressions (e.g. build-time
# generators that live beside the library's sources).
function(zept_internal_library name)
  cmake_parse_arguments(ARG "RECURSIVE" "" "DEPS;EXCLUDE" ${ARGN})
  if(ARG_RECURSIVE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  list(FILTER sources EXCLUDE REGEX "_exports\\.cpp$")
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    set(scope PUBLIC)
  else()
    # A folder whose sources do not exist yet still offers its headers.
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${name} ${scope} ${ARG_DEPS})
  endif()
endfunction()

# zept_link_no_undefined(TARGET)
# A shared object must resolve every symbol it uses at its own link, except under clang's
# sanitizers: clang links their runtimes into programs only, and a shared object takes them from
# the program that loads it.
function(zept_link_no_undefined target)
  if(NOT (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (ZEPT_SANITIZE OR ZEPT_FUZZ)))
    target_link_options(${target} PRIVATE "-Wl,--no-undefined")
  endif()
endfunction()

# zept_shared_library(NAME EXPORT_PREFIX SOURCES ... DEPS ...)
# A deliverable shared object. A linker version script keeps every symbol local except the
# functions whose names start with EXPORT_PREFIX, so no C++ symbol (including standard-library
# template instances) is visible to callers.
function(zept_shared_library name prefix)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
  file(WRITE ${script} "{\n  global:\n    ${prefix}*;\n  local:\n    *;\n};\n")
  add_library(${name} SHARED ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/include)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE "-Wl,--version-script=${script}")
  zept_link_no_undefined(${name})
  set_target_properties(${name} PROPERTIES LINK_DEPENDS ${script}
                        LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
endfunction()

# zept_gtest(DIR [DEPS ...])
# One test executable per test source in the calling folder: test_<file>.cpp becomes the
# executable <folder>_<file>, registered with CTest. A test file in progress therefore never
# breaks the build of another.
function(zept_gtests prefix)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  find_package(GTest REQUIRED)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  foreach(src IN LISTS tests)
    get_filename_component(stem ${src} NAME_WE)
    set(exe ${prefix}_${stem})
    add_executable(${exe} ${src})
    target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR})
    target_link_libraries(${exe} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${exe} PRIVATE ZEPT_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                              ZEPT_BINARY_DIR="${PROJECT_BINARY_DIR}")
    add_test(NAME ${exe} COMMAND ${exe})
  endforeach()
endfunction()

# zept_fuzz_target(NAME SOURCES ... [DEPS ...] [DEFINITIONS ...])
# A libFuzzer program fuzz_NAME in the build's fuzz/ folder (ZEPT_FUZZ=ON builds, called from
# fuzz/CMakeLists.txt), part of the target zept_fuzz. The sources define LLVMFuzzerTestOneInput;
# scripts/fuzz.sh runs every fuzz_* program from the seeds zept_fuzz_seeds writes for NAME.
function(zept_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;DEFINITIONS" ${ARGN})
  set(exe fuzz_${name})
  add_executable(${exe} ${ARG_SOURCES})
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR})
  target_link_libraries(${exe} PRIVATE ${ARG_DEPS})
  if(ARG_DEFINITIONS)
    target_compile_definitions(${exe} PRIVATE ${ARG_DEFINITIONS})
  endif()
  target_link_options(${exe} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  add_dependencies(zept_fuzz ${exe})
endfunction()
