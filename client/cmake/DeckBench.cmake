# The deck browser's benchmark over the large fixture (a plain program that prints its figures).
# Included from client/CMakeLists.txt after Shots.cmake.
if(TESSALO_BUILD_BENCH AND TARGET tessalo_fixtures)
  add_executable(tessalo_deck_browser_bench ${PROJECT_SOURCE_DIR}/bench/client/deck_browser_bench.cpp)
  tessalo_link_views(tessalo_deck_browser_bench)
  target_link_libraries(tessalo_deck_browser_bench PRIVATE tessalo_fixtures)
  target_include_directories(tessalo_deck_browser_bench PRIVATE ${PROJECT_SOURCE_DIR})
endif()

# The picture-box canvas's drag and the local picture cache (a plain program that prints figures).
if(TESSALO_BUILD_BENCH)
  add_executable(tessalo_occlusion_bench ${PROJECT_SOURCE_DIR}/bench/client/occlusion_bench.cpp)
  tessalo_link_views(tessalo_occlusion_bench)
endif()
