# The deterministic fixtures (testing/fixtures) and tessalo-shots (testing/shots), which renders
# each registered screen state to a PNG. Every testing/shots/rows/*.cpp adds its rows through a
# static registrar and is compiled into the program, so a new screen family needs no CMake edit.
# Included from client/CMakeLists.txt after Views.cmake.

add_library(tessalo_fixtures STATIC ${PROJECT_SOURCE_DIR}/testing/fixtures/collections.cpp)
target_include_directories(tessalo_fixtures PUBLIC ${PROJECT_SOURCE_DIR}/testing/fixtures)
target_link_libraries(tessalo_fixtures PUBLIC tessalo_client Qt6::Gui PRIVATE tessalo_warnings)
target_compile_definitions(tessalo_fixtures PRIVATE QT_NO_CAST_FROM_ASCII)

# Card faces and styled text over the large fixture (a plain program that prints its figures).
if(TESSALO_BUILD_BENCH)
  add_executable(tessalo_kit_bench ${PROJECT_SOURCE_DIR}/bench/client/kit_bench.cpp)
  target_link_libraries(tessalo_kit_bench PRIVATE tessalo_fixtures tessalo_views tessalo_warnings)
  target_compile_definitions(tessalo_kit_bench PRIVATE QT_NO_CAST_FROM_ASCII)
endif()

if(NOT TARGET tessalo_standin)
  return()
endif()
file(GLOB shots_rows CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/testing/shots/rows/*.cpp)
qt_add_executable(tessalo-shots
  ${PROJECT_SOURCE_DIR}/testing/shots/main.cpp
  ${PROJECT_SOURCE_DIR}/testing/shots/Quiet.cpp
  ${PROJECT_SOURCE_DIR}/testing/shots/Quiet.h
  ${PROJECT_SOURCE_DIR}/testing/shots/Runner.cpp
  ${PROJECT_SOURCE_DIR}/testing/shots/Runner.h
  ${PROJECT_SOURCE_DIR}/testing/shots/Shot.cpp
  ${PROJECT_SOURCE_DIR}/testing/shots/Shot.h
  ${PROJECT_SOURCE_DIR}/testing/shots/ShotRow.cpp
  ${PROJECT_SOURCE_DIR}/testing/shots/ShotRow.h
  ${shots_rows})
qt_add_resources(tessalo-shots tessalo_shots_qml PREFIX /shots
  BASE ${PROJECT_SOURCE_DIR}/testing/shots
  FILES ${PROJECT_SOURCE_DIR}/testing/shots/Placeholder.qml ${PROJECT_SOURCE_DIR}/testing/shots/CardFaces.qml
  ${PROJECT_SOURCE_DIR}/testing/shots/KitAlert.qml ${PROJECT_SOURCE_DIR}/testing/shots/SettingsPaneHost.qml
  ${PROJECT_SOURCE_DIR}/testing/shots/SettingsPageHost.qml)
tessalo_link_views(tessalo-shots)
# The rows compile in batches (each file's helpers sit in a namespace named after it); the harness
# beside them compiles file by file.
tessalo_unity_build(tessalo-shots)
tessalo_test_code(tessalo-shots)
foreach(part main Quiet Runner Shot ShotRow)
  set_source_files_properties(${PROJECT_SOURCE_DIR}/testing/shots/${part}.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()
target_link_libraries(tessalo-shots PRIVATE tessalo_fixtures tessalo_standin)
target_include_directories(tessalo-shots PRIVATE ${PROJECT_SOURCE_DIR}/testing/shots ${CMAKE_CURRENT_SOURCE_DIR})

# One entry a rows file: its rows, light and dark, each drawn twice by two processes that must
# agree to the byte. Then one check over them all: every row drawn, at its size and not flat,
# light and dark with the same items, and no two rows with the same picture unless one says why.
set(shots_out ${CMAKE_BINARY_DIR}/shots)
set(shots_jobs 2)
foreach(rows_file ${shots_rows})
  get_filename_component(rows_name ${rows_file} NAME_WE)
  add_test(NAME shots.${rows_name} COMMAND tessalo-shots --all ${shots_out} --file ${rows_name} --jobs ${shots_jobs})
  set_tests_properties(shots.${rows_name} PROPERTIES LABELS shots FIXTURES_SETUP shots PROCESSORS ${shots_jobs})
endforeach()
add_test(NAME shots.check COMMAND tessalo-shots --check ${shots_out})
set_tests_properties(shots.check PROPERTIES LABELS shots FIXTURES_REQUIRED shots)
# The import rows choose one of the package reader's own fixtures.
tessalo_build_paths(tessalo-shots core_test_data ${PROJECT_SOURCE_DIR}/core/tests/data)
