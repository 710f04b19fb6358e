# The review log's benchmark over the large fixture (a plain program that prints its figures).
# Included from client/CMakeLists.txt after Shots.cmake.
if(TESSALO_BUILD_BENCH AND TARGET tessalo_fixtures)
  add_executable(tessalo_review_log_bench ${PROJECT_SOURCE_DIR}/bench/client/review_log_bench.cpp)
  tessalo_link_views(tessalo_review_log_bench)
  target_link_libraries(tessalo_review_log_bench PRIVATE tessalo_fixtures)
  target_include_directories(tessalo_review_log_bench PRIVATE ${PROJECT_SOURCE_DIR})
endif()
