# Picture intake in tessalo_client: Qt Gui for QImage and the image format plugins, and libheif
# (where installed) for HEIC and AVIF, which no Qt plugin here decodes. The client tests make
# pictures of their own and fetch them from a small HTTP host on 127.0.0.1 (cpp-httplib). Included
# from client/CMakeLists.txt after tessalo_client and its tests are defined.

find_package(Qt6 REQUIRED COMPONENTS Gui)
target_link_libraries(tessalo_client PUBLIC Qt6::Gui)

find_package(PkgConfig REQUIRED)
pkg_check_modules(HEIF IMPORTED_TARGET libheif)
if(HEIF_FOUND)
  # Public so that tests can make HEIC and AVIF pictures with the same library.
  target_link_libraries(tessalo_client PUBLIC PkgConfig::HEIF)
  target_compile_definitions(tessalo_client PUBLIC TESSALO_HAVE_HEIF)
else()
  message(STATUS "libheif not found: HEIC and AVIF pictures will be refused")
endif()

if(TARGET tessalo_client_tests)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  target_sources(tessalo_client_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../tests/TestPictures.cpp)
  target_link_libraries(tessalo_client_tests PRIVATE PkgConfig::HTTPLIB)
endif()
