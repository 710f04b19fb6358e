# What the client library's locale and speech-language helpers need: ICU for language names and
# date skeletons, Qt TextToSpeech for the installed voices. Included from client/CMakeLists.txt.
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(Qt6 REQUIRED COMPONENTS TextToSpeech)
target_link_libraries(tessalo_client PUBLIC ICU::uc ICU::i18n Qt6::TextToSpeech)
