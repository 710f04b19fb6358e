# The store's benchmark over a large collection kept on this computer (a plain program that
# prints its figures). Included at the end of client/CMakeLists.txt.
if(TESSALO_BUILD_BENCH)
  add_executable(tessalo_client_bench ${PROJECT_SOURCE_DIR}/bench/client/store_bench.cpp)
  target_link_libraries(tessalo_client_bench PRIVATE tessalo_client tessalo_fixtures tessalo_warnings)
  target_compile_definitions(tessalo_client_bench PRIVATE QT_NO_CAST_FROM_ASCII)
endif()

# Start-up over the same collection, step by step.
if(TESSALO_BUILD_BENCH)
  add_executable(tessalo_startup_bench ${PROJECT_SOURCE_DIR}/bench/client/startup_bench.cpp)
  target_link_libraries(tessalo_startup_bench PRIVATE tessalo_client tessalo_fixtures tessalo_warnings)
  target_include_directories(tessalo_startup_bench PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(tessalo_startup_bench PRIVATE QT_NO_CAST_FROM_ASCII)
endif()
