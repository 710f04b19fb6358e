# The settings page's benchmark over the large fixture (a plain program that prints its figures).
if(TESSALO_BUILD_BENCH AND TARGET tessalo_fixtures)
  add_executable(tessalo_settings_bench ${PROJECT_SOURCE_DIR}/bench/client/settings_bench.cpp)
  tessalo_link_views(tessalo_settings_bench)
  target_link_libraries(tessalo_settings_bench PRIVATE tessalo_fixtures)
  target_include_directories(tessalo_settings_bench PRIVATE ${PROJECT_SOURCE_DIR})
endif()
