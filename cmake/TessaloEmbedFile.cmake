# Script mode: writes OUTPUT, a C++ source defining SYMBOL() over the bytes of INPUT.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT} "// Generated from ${INPUT}; do not edit.\n#include <string_view>\n\n"
  "namespace {\nconstexpr unsigned char bytes[] = {\n${bytes}0};\n}\n\n"
  "std::string_view ${SYMBOL}() {\n  return {reinterpret_cast<const char*>(bytes), ${size}};\n}\n")
