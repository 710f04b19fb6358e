# Warnings and sanitizers for the project's own targets. Link `tessalo_warnings` privately.
add_library(tessalo_warnings INTERFACE)
target_compile_options(tessalo_warnings INTERFACE -Wall -Wextra -Werror)

# Every Qt test links the whole client statically; with debug info inside each executable the
# build folder grows past 9 GB, more than a small machine has free. Split DWARF keeps the debug
# info once, beside each object, and leaves only a skeleton in what links it; the name tables
# that GCC adds to that skeleton are compressed, as is the rest.
if(NOT TESSALO_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-gsplit-dwarf> $<$<CONFIG:Debug,RelWithDebInfo>:-gz>)
  add_link_options($<$<CONFIG:Debug,RelWithDebInfo>:-gz>)
endif()

# The debug info names the checkout's folders relative to it (the build folder inside it too), so
# an object the compiler cache keeps for a clone elsewhere (scripts/build) is right in this one. A
# debugger started in the checkout finds the sources and each object's split debug info.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-fdebug-prefix-map=${PROJECT_SOURCE_DIR}=.)
endif()

if(TESSALO_SANITIZE)
  list(JOIN TESSALO_SANITIZE "," _tessalo_sanitizers)
  add_compile_options(-fsanitize=${_tessalo_sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${_tessalo_sanitizers})
endif()

if(TESSALO_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "TESSALO_FUZZ needs clang: configure with CC=clang CXX=clang++")
endif()

# tessalo_add_fuzzer(name source LIBS...): one libFuzzer executable, built only with TESSALO_FUZZ.
# CI runs every target registered here for a bounded time (see .ci/run).
function(tessalo_add_fuzzer name source)
  if(NOT TESSALO_FUZZ)
    return()
  endif()
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARGN} tessalo_warnings)
  set_property(GLOBAL APPEND PROPERTY TESSALO_FUZZERS ${name})
endfunction()
