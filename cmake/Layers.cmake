# One static library per source folder, plus a GoogleTest binary made of the
# folder's *_test.cc files. New files are picked up without editing CMake.

function(miralux_glob_sources out dir)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cc)
  list(FILTER all EXCLUDE REGEX "_(test|bench|fuzz)\\.cc$")
  set(${out} ${all} PARENT_SCOPE)
endfunction()

function(miralux_tests name dir)
  cmake_parse_arguments(T "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*_test.cc)
  if(NOT tests)
    return()
  endif()
  add_executable(${name}_tests ${tests})
  target_link_libraries(${name}_tests PRIVATE ${T_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name}_tests PRIVATE
    MIRALUX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    MIRALUX_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
    MIRALUX_FIXTURE_DIR="${MIRALUX_FIXTURE_DIR}"
    MIRALUX_SHARED_DATA_DIR="${CMAKE_SOURCE_DIR}/../shared/data"
    MIRALUX_DATA_DIR="${MIRALUX_BUILD_DATA_DIR}")
  gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()

function(miralux_layer name dir)
  cmake_parse_arguments(L "" "" "DEPENDS;EXCLUDE" ${ARGN})
  miralux_glob_sources(sources ${dir})
  foreach(ex IN LISTS L_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${ex}$")
  endforeach()
  if(sources)
    add_library(miralux_${name} STATIC ${sources})
    target_include_directories(miralux_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(miralux_${name} PUBLIC ${L_DEPENDS})
  else()
    add_library(miralux_${name} INTERFACE)
    target_include_directories(miralux_${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(miralux_${name} INTERFACE ${L_DEPENDS})
  endif()
  miralux_tests(${name} ${dir} DEPENDS miralux_${name})
endfunction()
