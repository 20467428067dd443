# Writes a C++ source that holds a text file as a constant, so window definitions live as plain
# files in the repo and still travel inside the programs. Run as:
#   cmake -DIN=<file> -DOUT=<source> -DNAME=<symbol> -P embed_text.cmake
file(READ "${IN}" content)
string(FIND "${content}" ")tarnwick\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${IN} holds the raw string's closing sequence")
endif()
file(WRITE "${OUT}.tmp" "// Generated from ${IN}; edit that file.\nnamespace tarnwick {\nextern const char* const ${NAME};\nconst char* const ${NAME} = R\"tarnwick(${content})tarnwick\";\n}  // namespace tarnwick\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
