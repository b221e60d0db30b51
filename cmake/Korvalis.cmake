set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

# A subsystem library: every .cpp of the calling folder (not its subfolders).
function(korvalis_library name)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# One test program per folder of tests/unit or tests/gui. Each test becomes a ctest
# entry carrying the label, so `ctest -L unit` runs everything display-free.
# FILTER (a gtest filter) registers only the matching tests.
function(korvalis_test_program name label dir)
  cmake_parse_arguments(A "" "FILTER" "LINK;ENVIRONMENT" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_LINK})
  target_compile_definitions(${name} PRIVATE
    KORVALIS_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KORVALIS_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(filter)
  if(A_FILTER)
    set(filter TEST_FILTER ${A_FILTER})
  endif()
  set(environment)
  if(A_ENVIRONMENT)
    set(environment ENVIRONMENT "${A_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name}
    ${filter}
    PROPERTIES LABELS ${label} ${environment}
    DISCOVERY_TIMEOUT 120
    DISCOVERY_MODE PRE_TEST)
endfunction()
