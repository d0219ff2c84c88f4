# cmake -DIN=file -DOUT=file.cpp -DFUNCTION=ns::name -DHEADER=header.h -P embed_file.cmake
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
# Sixteen bytes a line keeps the generated file readable and the compiler quick.
string(REGEX REPLACE "([0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f])" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX MATCH "^(.*)::([^:]+)$" _ "${FUNCTION}")
set(ns ${CMAKE_MATCH_1})
set(name ${CMAKE_MATCH_2})
file(WRITE ${OUT}.tmp
"// Generated from ${IN}; do not edit.
#include \"${HEADER}\"

namespace {
alignas(16) const unsigned char k_bytes[${size}] = {
${bytes}
};
}  // namespace

namespace ${ns} {
std::span<const unsigned char> ${name}() { return {k_bytes, sizeof k_bytes}; }
}  // namespace ${ns}
")
file(RENAME ${OUT}.tmp ${OUT})
