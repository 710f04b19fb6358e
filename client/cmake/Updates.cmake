# The updater and the release notes: OpenSSL for the Ed25519 signatures, libarchive for the
# guarded unpacking, libxml2 (for the notes) for reading HTML, Qt Concurrent to
# verify and unpack away from the main thread. The feed's address and the public key its
# signatures are checked against are settings of the build; without both the updater does not
# start. Included from client/CMakeLists.txt after Views.cmake.

set(TESSALO_UPDATE_FEED_URL "" CACHE STRING "Address of the signed update feed (https)")
set(TESSALO_UPDATE_PUBLIC_KEY "" CACHE STRING "Base64 of the raw Ed25519 public key the feed and archives are signed with")
option(TESSALO_UPDATE_AUTOMATIC "Download and install updates automatically unless the user says otherwise" OFF)

find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(Qt6 REQUIRED COMPONENTS Concurrent)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBARCHIVE REQUIRED IMPORTED_TARGET libarchive)
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)

target_link_libraries(tessalo_views PUBLIC PkgConfig::LIBXML2 OpenSSL::Crypto PkgConfig::LIBARCHIVE Qt6::Concurrent)
if(TESSALO_UPDATE_AUTOMATIC)
  set(update_automatic 1)
else()
  set(update_automatic 0)
endif()
target_compile_definitions(tessalo_views PRIVATE
  TESSALO_UPDATE_FEED_URL="${TESSALO_UPDATE_FEED_URL}"
  TESSALO_UPDATE_PUBLIC_KEY="${TESSALO_UPDATE_PUBLIC_KEY}"
  TESSALO_UPDATE_AUTOMATIC=${update_automatic})
# The version the application reports and compares the feed's versions with.
target_compile_definitions(tessalo_client PUBLIC TESSALO_VERSION="${PROJECT_VERSION}")
if(TARGET tessalo_views_tests)
  target_link_libraries(tessalo_views_tests PRIVATE tessalo_update_kit)
endif()
if(TESSALO_BUILD_BENCH)
  add_executable(tessalo_update_bench ${PROJECT_SOURCE_DIR}/bench/client/update_bench.cpp)
  target_link_libraries(tessalo_update_bench PRIVATE tessalo_views tessalo_update_kit tessalo_warnings)
  target_include_directories(tessalo_update_bench PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(tessalo_update_bench PRIVATE QT_NO_CAST_FROM_ASCII)
endif()
