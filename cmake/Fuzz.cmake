# One libFuzzer program per src/<layer>/.../*_fuzz.cc, linked with the library
# of its layer. Built only with -DMIRALUX_FUZZ=ON and clang; scripts/run-fuzzers
# builds and runs them.
file(GLOB_RECURSE fuzz_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*_fuzz.cc)
set(MIRALUX_FUZZERS "" CACHE INTERNAL "libFuzzer programs")
set(fuzzers)
foreach(src IN LISTS fuzz_sources)
  get_filename_component(name ${src} NAME_WE)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/src ${src})
  string(REGEX REPLACE "/.*" "" layer ${rel})
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE miralux_${layer})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  list(APPEND fuzzers ${name})
endforeach()
set(MIRALUX_FUZZERS "${fuzzers}" CACHE INTERNAL "libFuzzer programs")
add_custom_target(fuzzers DEPENDS ${fuzzers})
