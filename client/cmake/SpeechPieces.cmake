# What the client library's speech needs: Qt Multimedia for word recordings and libexttextcat
# (n-gram fingerprints of about 170 languages) to tell which language a card's text is in.
# Included from client/CMakeLists.txt.
find_package(Qt6 REQUIRED COMPONENTS Multimedia)
find_package(PkgConfig REQUIRED)
pkg_check_modules(EXTTEXTCAT REQUIRED IMPORTED_TARGET libexttextcat)
target_link_libraries(tessalo_client PUBLIC Qt6::Multimedia PRIVATE PkgConfig::EXTTEXTCAT)

# The voice choice's benchmark (a plain program that prints its figures).
if(TESSALO_BUILD_BENCH)
  add_executable(tessalo_voice_bench ${PROJECT_SOURCE_DIR}/bench/client/voice_bench.cpp)
  target_link_libraries(tessalo_voice_bench PRIVATE tessalo_client tessalo_warnings)
  target_compile_definitions(tessalo_voice_bench PRIVATE QT_NO_CAST_FROM_ASCII)
endif()
