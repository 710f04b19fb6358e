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

# lld links where it is installed (scripts/setup installs it): the links of the client's programs
# took a twentieth of a fresh build with the default linker, three to four times what lld takes.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld TESSALO_HAVE_LLD)
if(TESSALO_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# The debug info and __FILE__ name the checkout's folders relative to it (the build folder inside it
# too), so an object the compiler cache keeps for a clone elsewhere (scripts/build) is right in this
# one; the tests' assertions name their files through __FILE__, and with the whole path in it their
# batches missed the cache in every other folder. A debugger started in the checkout finds the
# sources and each object's split debug info.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-fdebug-prefix-map=${PROJECT_SOURCE_DIR}=. -fmacro-prefix-map=${PROJECT_SOURCE_DIR}=.)
endif()

# tessalo_unity_build(target): the target's sources compile in batches, one compiler run a batch.
# Most of a client source's compile goes to the standard library, Qt and the templates they share,
# so a batch pays for those once where its sources each paid: a fresh build of the client takes
# about half the processor time. An edit recompiles its whole batch; configure with
# -DTESSALO_UNITY_BUILD=OFF for a loop over one file. GCC takes the batch's included sources for
# headers and warns of every coroutine frame that holds a type of a source's own, which in a batch
# means nothing.
option(TESSALO_UNITY_BUILD "Compile the client's largest targets in batches of sources" ON)
function(tessalo_unity_build target)
  if(TESSALO_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
    endif()
  endif()
endfunction()

# tessalo_test_code(target): the target is tests, or a harness or stand-in they run. Its own code
# compiles at -Og with line tables only, as their work runs in the optimised libraries they link;
# at -O2 with full debug info a test batch took two to three times as long to compile, and the
# tests were most of the build. Line tables still give a crash's backtrace its files and lines; a
# Debug build keeps its own flags, for a debugger that shows every local.
function(tessalo_test_code target)
  target_compile_options(${target} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:-Og;-g1>")
endfunction()

# tessalo_build_paths(target NAME VALUE ...): gives the target the names of testing/paths/build_paths.h
# it uses (NAME without its "tessalo_" prefix), each set to VALUE (generator expressions allowed),
# in one generated C source of the target's own and nowhere else; see that header for why.
function(tessalo_build_paths target)
  set(body "#include \"build_paths.h\"\n")
  while(ARGN)
    list(POP_FRONT ARGN name value)
    string(APPEND body "const char tessalo_${name}[] = \"${value}\";\n")
  endwhile()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_build_paths.c)
  file(GENERATE OUTPUT ${source} CONTENT "${body}")
  target_sources(${target} PRIVATE ${source})
  set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/testing/paths)
endfunction()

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
