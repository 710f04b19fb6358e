# The screens: one static QML module (URI "Tessalo", qrc:/Tessalo/), its C++ view models and
# items, the embedded fonts (":/Fonts") and icons (":/Icons"), and the Qt tests over them.
# Every .qml, .cpp and .h in the module's folders (layers.txt, below its "module:" line) belongs to
# the module, except app/main.cpp, which is the executable's; a new screen or control needs no
# CMake edit. A QML file that opens with "pragma Singleton" is registered as a singleton.
# Included from client/CMakeLists.txt.

find_package(Qt6 REQUIRED COMPONENTS Gui Qml Quick QuickControls2 QuickTemplates2 Svg DBus
  Test QuickTest TextToSpeech Multimedia)

set(views_qml "")
set(views_sources "")
foreach(folder IN LISTS tessalo_module_folders)
  file(GLOB_RECURSE folder_qml CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${folder}/*.qml)
  file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
    ${folder}/*.cpp ${folder}/*.h)
  list(APPEND views_qml ${folder_qml})
  list(APPEND views_sources ${folder_sources})
endforeach()
list(REMOVE_ITEM views_sources app/main.cpp)
foreach(qml IN LISTS views_qml)
  file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/${qml} singleton REGEX "^pragma Singleton")
  if(singleton)
    set_source_files_properties(${qml} PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
  endif()
endforeach()

qt_add_library(tessalo_views STATIC)
set_target_properties(tessalo_views PROPERTIES AUTOMOC ON)
tessalo_unity_build(tessalo_views)
# Automoc re-runs only when a header it already knows changes, so a new QML type would never be
# registered: when the module's list of sources changes, its stamp is dropped.
string(JOIN "\n" views_source_list ${views_sources})
set(views_source_list_file ${CMAKE_CURRENT_BINARY_DIR}/tessalo_views_sources.txt)
if(EXISTS ${views_source_list_file})
  file(READ ${views_source_list_file} views_source_list_before)
  if(NOT views_source_list_before STREQUAL views_source_list)
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/tessalo_views_autogen/timestamp)
  endif()
endif()
file(WRITE ${views_source_list_file} "${views_source_list}")
qt_add_qml_module(tessalo_views
  URI Tessalo
  VERSION 1.0
  RESOURCE_PREFIX /
  OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/Tessalo
  QML_FILES ${views_qml}
  SOURCES ${views_sources}
  NO_LINT)
# The QML is compiled to bytecode, not to C++: the C++ that qmlcachegen writes for a module this size
# took a tenth of a fresh build, and it is written anew in another order on every run, so the
# compiler cache never served it.
set_target_properties(tessalo_views PROPERTIES QT_QMLCACHEGEN_ARGUMENTS --only-bytecode)
target_include_directories(tessalo_views PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# The generated type registrations include each QML type's header by its bare file name.
set(views_source_dirs "")
foreach(source IN LISTS views_sources)
  get_filename_component(dir ${CMAKE_CURRENT_SOURCE_DIR}/${source} DIRECTORY)
  list(APPEND views_source_dirs ${dir})
endforeach()
list(REMOVE_DUPLICATES views_source_dirs)
target_include_directories(tessalo_views PRIVATE ${views_source_dirs})
target_link_libraries(tessalo_views
  PUBLIC tessalo_client Qt6::Gui Qt6::Qml Qt6::Quick Qt6::QuickControls2 Qt6::QuickTemplates2
         Qt6::Svg Qt6::DBus Qt6::TextToSpeech Qt6::Multimedia
  PRIVATE tessalo_warnings)
target_compile_definitions(tessalo_views PRIVATE QT_NO_CAST_FROM_ASCII)

file(GLOB views_fonts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/resources/fonts/*.ttf)
if(views_fonts)
  qt_add_resources(tessalo_views tessalo_fonts PREFIX /Fonts
    BASE ${CMAKE_CURRENT_SOURCE_DIR}/resources/fonts
    FILES ${views_fonts})
endif()
file(GLOB views_icons CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/resources/icons/*.svg)
if(views_icons)
  qt_add_resources(tessalo_views tessalo_icons PREFIX /Icons
    BASE ${CMAKE_CURRENT_SOURCE_DIR}/resources/icons
    FILES ${views_icons})
endif()

# The gtest suite checks text rules that live with the screens (card text, bold markers, the study
# and review-log texts).
if(TARGET tessalo_client_tests)
  target_link_libraries(tessalo_client_tests PRIVATE tessalo_views)
endif()

# tessalo_link_views(target): a program or test that loads the module's QML. The module is
# static, so its plugin is linked and imported with Q_IMPORT_QML_PLUGIN(TessaloPlugin).
function(tessalo_link_views target)
  target_link_libraries(${target} PRIVATE tessalo_views tessalo_viewsplugin tessalo_warnings)
  target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII)
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
endfunction()

# Qt Test: each tests/qt/<name>_test.cpp is one test (TESSALO_QT_TEST in QtTestPrograms.h) and one
# ctest entry, "views.<name>", which runs `tessalo_views_tests <name>`. They build into one program
# that links the client once and compiles in batches; shared test helpers sit beside them without
# the suffix, in a library of their own.
file(GLOB views_test_helpers CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/qt/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/qt/*.h)
list(FILTER views_test_helpers EXCLUDE REGEX "(_test|/main)\\.cpp$")
add_library(tessalo_views_test_helpers STATIC ${views_test_helpers})
target_link_libraries(tessalo_views_test_helpers PUBLIC tessalo_views Qt6::Test PRIVATE tessalo_warnings)
if(TARGET tessalo_standin)
  target_link_libraries(tessalo_views_test_helpers PUBLIC tessalo_standin)
endif()
target_include_directories(tessalo_views_test_helpers PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tests/qt
  ${PROJECT_SOURCE_DIR})
target_compile_definitions(tessalo_views_test_helpers PRIVATE QT_NO_CAST_FROM_ASCII)
set_target_properties(tessalo_views_test_helpers PROPERTIES AUTOMOC ON)
tessalo_test_code(tessalo_views_test_helpers)
file(GLOB views_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/qt/*_test.cpp)
add_executable(tessalo_views_tests ${views_tests} ${CMAKE_CURRENT_SOURCE_DIR}/tests/qt/main.cpp)
tessalo_link_views(tessalo_views_tests)
target_link_libraries(tessalo_views_tests PRIVATE tessalo_views_test_helpers)
tessalo_unity_build(tessalo_views_tests)
tessalo_test_code(tessalo_views_tests)
tessalo_build_paths(tessalo_views_tests client_dir ${CMAKE_CURRENT_SOURCE_DIR})
foreach(test_source IN LISTS views_tests)
  get_filename_component(name ${test_source} NAME_WE)
  string(REGEX REPLACE "_test$" "" short ${name})
  add_test(NAME views.${short} COMMAND tessalo_views_tests ${short})
  set_tests_properties(views.${short} PROPERTIES LABELS views
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;LC_ALL=C.UTF-8")
endforeach()

# Qt Quick Test: every tests/quick/tst_*.qml runs in one executable, "views.quick".
file(GLOB views_quick_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/quick/tst_*.qml)
if(views_quick_tests)
  add_executable(tessalo_quick_tests ${CMAKE_CURRENT_SOURCE_DIR}/tests/quick/main.cpp)
  tessalo_link_views(tessalo_quick_tests)
  tessalo_test_code(tessalo_quick_tests)
  target_link_libraries(tessalo_quick_tests PRIVATE Qt6::QuickTest)
  add_test(NAME views.quick
    COMMAND tessalo_quick_tests -input ${CMAKE_CURRENT_SOURCE_DIR}/tests/quick)
  set_tests_properties(views.quick PROPERTIES LABELS views
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;LC_ALL=C.UTF-8")
endif()
