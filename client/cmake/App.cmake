# The tessalo executable (build/client/tessalo), its desktop entry and icon, and where
# `cmake --install` puts them: the program in bin/, the engine library beside it in lib/tessalo/,
# the entry (which registers the link scheme) in share/applications/, the icon in the hicolor
# theme. Included from client/CMakeLists.txt.
include(GNUInstallDirs)

add_library(tessalo_main OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/app/main.cpp)
tessalo_link_views(tessalo_main)
add_executable(tessalo)
target_link_libraries(tessalo PRIVATE tessalo_main)
tessalo_link_views(tessalo)
set_target_properties(tessalo PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}/tessalo")

# The update-test flavour (walk.update-install), the one program that takes its update feed and key
# from the environment: the same objects under another application id, which its own copy of
# ApplicationId.cpp gives it ahead of the library's.
set(tessalo_updatetest_id ${CMAKE_CURRENT_BINARY_DIR}/updatetest/ApplicationId.cpp)
file(CONFIGURE OUTPUT ${tessalo_updatetest_id} CONTENT
  "#define TESSALO_APP_ID \"${TESSALO_APP_ID}.updatetest\"\n#include \"foundation/ApplicationId.cpp\"\n")
add_executable(tessalo-updatetest ${tessalo_updatetest_id})
target_link_libraries(tessalo-updatetest PRIVATE tessalo_main)
tessalo_link_views(tessalo-updatetest)

# An installation that updates itself keeps its versions side by side and starts the current one:
# install with CMAKE_INSTALL_PREFIX=<root>/versions/<version> and set this to
# <root>/current/bin/tessalo, with <root>/current a link to versions/<version>.
set(TESSALO_DESKTOP_EXEC "tessalo" CACHE STRING "The program the desktop entry starts")
set(tessalo_desktop_entry ${CMAKE_CURRENT_BINARY_DIR}/${TESSALO_APP_ID}.desktop)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/app/tessalo.desktop.in ${tessalo_desktop_entry} @ONLY)

install(TARGETS tessalo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tessalo_engine LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/tessalo)
install(FILES ${tessalo_desktop_entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/app/tessalo-icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${TESSALO_APP_ID}.svg)

# The entry must pass the desktop's own checker and name the link scheme.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  add_test(NAME app.desktop_entry
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/app/check-desktop-entry.sh ${tessalo_desktop_entry} ${TESSALO_URL_SCHEME}
            ${TESSALO_DESKTOP_EXEC})
  set_tests_properties(app.desktop_entry PROPERTIES LABELS app)
endif()
