# The tessalo executable (build/client/tessalo). Included from client/CMakeLists.txt.
add_executable(tessalo ${CMAKE_CURRENT_SOURCE_DIR}/app/main.cpp)
tessalo_link_views(tessalo)
