# The Python interpreter that tests start as a child process, found once here. A version manager's
# shim in PATH would put a shell script and a version lookup in front of every start (0.4 s where
# the interpreter itself needs 0.05 s), so the program it resolves to is taken instead.
# `tessalo_python`: link it to have TESSALO_PYTHON defined as that program's path.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
execute_process(COMMAND ${Python3_EXECUTABLE} -c "import sys; print(sys.executable)"
  OUTPUT_VARIABLE TESSALO_PYTHON OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE python_status)
if(NOT python_status EQUAL 0 OR NOT EXISTS "${TESSALO_PYTHON}")
  set(TESSALO_PYTHON ${Python3_EXECUTABLE})
endif()
add_library(tessalo_python INTERFACE)
target_compile_definitions(tessalo_python INTERFACE TESSALO_PYTHON="${TESSALO_PYTHON}")
