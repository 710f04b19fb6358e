# The store on top of the client library: the engine it links, the moc for its QObjects, and the
# command-line driver that shell tests run. Included at the end of client/CMakeLists.txt.

set_target_properties(tessalo_client PROPERTIES AUTOMOC ON)
target_link_libraries(tessalo_client PUBLIC tessalo_engine_interface)

add_executable(tessalo-driver ${PROJECT_SOURCE_DIR}/testing/driver/main.cpp)
target_link_libraries(tessalo-driver PRIVATE tessalo_client tessalo_warnings)
tessalo_test_code(tessalo-driver)
target_compile_definitions(tessalo-driver PRIVATE QT_NO_CAST_FROM_ASCII)

if(TARGET tessalo-standin)
  add_test(NAME client.driver
    COMMAND ${PROJECT_SOURCE_DIR}/testing/driver/driver_test.sh
            $<TARGET_FILE:tessalo-driver> $<TARGET_FILE:tessalo-standin>)
  set_tests_properties(client.driver PROPERTIES LABELS client TIMEOUT 120)
endif()

# The store's tests share one fixture; the export source test reads the document back with the
# engine's own reader.
if(TARGET tessalo_client_tests)
  target_sources(tessalo_client_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests/StoreFixture.cpp)
  target_link_libraries(tessalo_client_tests PRIVATE tessalo_core)
endif()
