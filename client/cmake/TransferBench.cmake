# Choosing a large package for import and saving a large export over an existing file (a plain
# program that prints its figures). Included from client/CMakeLists.txt.
if(TESSALO_BUILD_BENCH)
  find_package(SQLite3 REQUIRED)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(TRANSFER_BENCH_LIBZIP REQUIRED IMPORTED_TARGET libzip)
  add_executable(tessalo_transfer_bench ${PROJECT_SOURCE_DIR}/bench/client/transfer_bench.cpp)
  target_link_libraries(tessalo_transfer_bench PRIVATE tessalo_client SQLite::SQLite3
    PkgConfig::TRANSFER_BENCH_LIBZIP tessalo_warnings)
  target_include_directories(tessalo_transfer_bench PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(tessalo_transfer_bench PRIVATE QT_NO_CAST_FROM_ASCII)
endif()
