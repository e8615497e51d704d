# Turns a text file into a C++ source holding it as a byte array, so large built-in data costs
# one cheap array initialiser instead of a string literal past the compilers' length limits.
#   cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DSYMBOL=<name> -DNAMESPACE=<ns> [-DNOTICE=<file>] -P EmbedText.cmake
# NOTICE, when given, is copied into the output's header comment (source and licence of the data).

foreach(var INPUT OUTPUT SYMBOL NAMESPACE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "EmbedText.cmake: ${var} is required")
  endif()
endforeach()

file(READ "${INPUT}" _hex HEX)
string(LENGTH "${_hex}" _hex_len)
math(EXPR _size "${_hex_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
# CMake's regular expressions have no {n}: spell out 20 bytes per line.
string(REPEAT "0x[0-9a-f][0-9a-f]," 20 _line_pattern)
string(REGEX REPLACE "(${_line_pattern})" "\\1\n" _bytes "${_bytes}")

get_filename_component(_input_name "${INPUT}" NAME)
set(_header "// Generated from ${_input_name} by EmbedText.cmake at build time; do not edit.\n")
if(DEFINED NOTICE)
  file(STRINGS "${NOTICE}" _notice_lines)
  foreach(_line IN LISTS _notice_lines)
    string(APPEND _header "// ${_line}\n")
  endforeach()
endif()

file(WRITE "${OUTPUT}.tmp" "${_header}
#include <cstddef>

namespace ${NAMESPACE} {
extern const unsigned char ${SYMBOL}[];
extern const std::size_t ${SYMBOL}Size;
// One extra zero byte keeps the array non-empty for an empty input.
const unsigned char ${SYMBOL}[] = {
${_bytes}0x00};
const std::size_t ${SYMBOL}Size = ${_size};
}  // namespace ${NAMESPACE}
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
