# The collection store's pieces in tessalo_client: the keyring (QtKeychain, Secret Service), the
# systemd journal when libsystemd is there, and the build stamp resource; with them the keyring
# integration test. Included at the end of client/CMakeLists.txt.

find_package(Qt6Keychain REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SYSTEMD IMPORTED_TARGET libsystemd)
target_link_libraries(tessalo_client PRIVATE qt6keychain)
if(SYSTEMD_FOUND)
  target_link_libraries(tessalo_client PRIVATE PkgConfig::SYSTEMD)
  target_compile_definitions(tessalo_client PRIVATE TESSALO_HAVE_JOURNAL)
endif()

# The stamp is rewritten at every build when the revision changed, not only at configure time.
set(tessalo_stamp_dir ${CMAKE_CURRENT_BINARY_DIR}/stamp)
set(tessalo_stamp ${tessalo_stamp_dir}/build-stamp.json)
add_custom_target(tessalo_build_stamp
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUTPUT=${tessalo_stamp}
          -P ${CMAKE_CURRENT_LIST_DIR}/WriteBuildStamp.cmake
  BYPRODUCTS ${tessalo_stamp}
  COMMENT "Writing the build stamp")
set_source_files_properties(${tessalo_stamp} PROPERTIES GENERATED TRUE)
qt_add_resources(tessalo_client tessalo_build_stamp_resource
  PREFIX /Stamp BASE ${tessalo_stamp_dir} FILES ${tessalo_stamp})
add_dependencies(tessalo_client tessalo_build_stamp)

if(TARGET GTest::gtest)
  add_executable(tessalo_keyring_test ${CMAKE_CURRENT_SOURCE_DIR}/tests/keyring_integration.cpp)
  target_link_libraries(tessalo_keyring_test PRIVATE tessalo_client GTest::gtest tessalo_warnings)
  tessalo_test_code(tessalo_keyring_test)
  add_test(NAME client.keyring
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/keyring.sh $<TARGET_FILE:tessalo_keyring_test>)
  set_tests_properties(client.keyring PROPERTIES LABELS client SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
