// Folders and programs that tests and tools find at run time, as absolute paths of this checkout
// and build. A program's build compiles the ones it uses into one small generated source of its
// own (tessalo_build_paths in cmake/TessaloOptions.cmake): the paths differ from clone to clone,
// and kept out of every other source they leave the compiler cache able to serve a clone in
// another folder. A program that uses a name its build did not give fails to link.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

extern const char tessalo_core_test_data[];    // core/tests/data
extern const char tessalo_client_test_data[];  // client/tests/data
extern const char tessalo_client_dir[];        // client
extern const char tessalo_testing_dir[];       // testing
extern const char tessalo_standin_data[];      // testing/service/data
extern const char tessalo_fit_dir[];           // bench/fit
extern const char tessalo_id_hash_probe[];     // the id hash probe program

#ifdef __cplusplus
}
#endif
