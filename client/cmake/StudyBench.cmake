# The study session's benchmark over the large fixture (a plain program that prints its figures).
# Included from client/CMakeLists.txt after Shots.cmake.
if(TESSALO_BUILD_BENCH AND TARGET tessalo_fixtures)
  add_executable(tessalo_study_bench ${PROJECT_SOURCE_DIR}/bench/client/study_bench.cpp)
  tessalo_link_views(tessalo_study_bench)
  target_link_libraries(tessalo_study_bench PRIVATE tessalo_fixtures)
  target_include_directories(tessalo_study_bench PRIVATE ${PROJECT_SOURCE_DIR})
endif()
