# Whole-application walks: every testing/walks/<name>.sh except lib.sh is the ctest entry
# "walk.<name>" (label "walk"). Each runs under Xvfb with a session bus and a throwaway keyring
# (lib.sh); screenshots land in build/walks/. Included from client/CMakeLists.txt.
file(GLOB walk_scripts CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/testing/walks/*.sh)
list(FILTER walk_scripts EXCLUDE REGEX "/lib\\.sh$")
foreach(script IN LISTS walk_scripts)
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME walk.${name} COMMAND bash ${script})
  # 77: the walk needs something this build does not have, and says what.
  # Each wait inside a walk has its own limit, so this only ends a walk whose harness hangs. The
  # keyboard walks take about a minute on a quiet machine and over four with every core busy
  # several times over (the whole suite at one entry a core, beside other builds).
  set_tests_properties(walk.${name} PROPERTIES LABELS walk TIMEOUT 900 SKIP_RETURN_CODE 77
    ENVIRONMENT "TESSALO_BUILD_DIR=${CMAKE_BINARY_DIR};TESSALO_SOURCE_DIR=${PROJECT_SOURCE_DIR};TESSALO_PYTHON=${TESSALO_PYTHON}")
endforeach()

# The stand-in desktop portal that answers the walks' file choosers on their private bus.
add_executable(tessalo-portal-standin ${PROJECT_SOURCE_DIR}/testing/portal/main.cpp)
set_target_properties(tessalo-portal-standin PROPERTIES AUTOMOC ON)
target_link_libraries(tessalo-portal-standin PRIVATE Qt6::Core Qt6::DBus tessalo_warnings)
tessalo_test_code(tessalo-portal-standin)
