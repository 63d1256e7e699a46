# Writes a C++ source whose function FUNCTION (in namespace korvel) returns the text of INPUT,
# so the binary carries a file that stays the one source of truth in the repository.
# Usage: cmake -DINPUT=... -DOUTPUT=... -DHEADER=... -DFUNCTION=... -P embed_text.cmake
file(READ "${INPUT}" text)
get_filename_component(input_name "${INPUT}" NAME)
set(delimiter "korvel_embedded")
string(FIND "${text}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the raw-string delimiter ${delimiter}")
endif()
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${input_name} by cmake/embed_text.cmake; edit that file instead.\n"
  "#include \"${HEADER}\"\n\n"
  "namespace korvel {\n\n"
  "std::string_view ${FUNCTION}() {\n"
  "    return R\"${delimiter}(${text})${delimiter}\";\n"
  "}\n\n"
  "}  // namespace korvel\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
