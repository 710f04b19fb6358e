# libFuzzer targets over the client's parsers of outside bytes: every client/fuzz/<name>_fuzz.cpp
# becomes one program. Built in the fuzz build (clang, TESSALO_FUZZ), which leaves the application
# out: only the sources the parsers need are compiled here, with the fuzzer's coverage
# instrumentation, against the system's Qt.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Network)
find_package(QCoro6 REQUIRED COMPONENTS Core Network)
find_package(PkgConfig REQUIRED)

set(client_dir ${CMAKE_CURRENT_LIST_DIR}/..)
add_library(tessalo_client_parsers STATIC
  ${client_dir}/foundation/CompactId.cpp
  ${client_dir}/foundation/JsonCoding.cpp
  ${client_dir}/foundation/Network.cpp
  ${client_dir}/records/ServerRecords.cpp
  ${client_dir}/service/HttpStatus.cpp
  ${client_dir}/service/MultipartUpload.cpp
  ${client_dir}/service/Server.cpp
  ${client_dir}/pictures/ExifOrientation.cpp
  ${client_dir}/pictures/HeifPicture.cpp
  ${client_dir}/pictures/PictureIntake.cpp
  ${client_dir}/updates/ReleaseNotes.cpp)
target_include_directories(tessalo_client_parsers PUBLIC ${client_dir})
target_link_libraries(tessalo_client_parsers
  PUBLIC Qt6::Core Qt6::Gui Qt6::Network QCoro6::Core QCoro6::Network
  PRIVATE tessalo_warnings)
target_compile_definitions(tessalo_client_parsers PRIVATE QT_NO_CAST_FROM_ASCII)
target_compile_options(tessalo_client_parsers PRIVATE -fsanitize=fuzzer-no-link)
set_target_properties(tessalo_client_parsers PROPERTIES AUTOMOC ON)
# The request code is there only for its error type. Clang 14 cannot instrument its coroutines
# for the fuzzer ("Cannot represent a difference across sections"), and no parser lives there.
set_source_files_properties(${client_dir}/service/Server.cpp ${client_dir}/foundation/Network.cpp
  TARGET_DIRECTORY tessalo_client_parsers PROPERTIES COMPILE_OPTIONS -fno-sanitize=fuzzer-no-link)
pkg_check_modules(FUZZ_XML REQUIRED IMPORTED_TARGET libxml-2.0)
target_link_libraries(tessalo_client_parsers PUBLIC PkgConfig::FUZZ_XML)
pkg_check_modules(FUZZ_HEIF IMPORTED_TARGET libheif)
if(FUZZ_HEIF_FOUND)
  target_link_libraries(tessalo_client_parsers PUBLIC PkgConfig::FUZZ_HEIF)
  target_compile_definitions(tessalo_client_parsers PUBLIC TESSALO_HAVE_HEIF)
endif()

file(GLOB client_fuzzers CONFIGURE_DEPENDS ${client_dir}/fuzz/*_fuzz.cpp)
foreach(source ${client_fuzzers})
  get_filename_component(name ${source} NAME_WE)
  tessalo_add_fuzzer(${name} ${source} tessalo_client_parsers)
  target_compile_definitions(${name} PRIVATE QT_NO_CAST_FROM_ASCII)
endforeach()
