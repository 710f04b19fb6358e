# The tessalo executable (build/client/tessalo). Included from client/CMakeLists.txt.
add_executable(tessalo ${CMAKE_CURRENT_SOURCE_DIR}/app/main.cpp)
tessalo_link_views(tessalo)

# The module's type registrations include each C++ type's header by its bare name.
target_include_directories(tessalo_views PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/app ${CMAKE_CURRENT_SOURCE_DIR}/settings ${CMAKE_CURRENT_SOURCE_DIR}/settings/updater)
