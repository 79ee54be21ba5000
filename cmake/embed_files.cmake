# Writes OUT, a C++ source that defines NAME and NAME_count (declared in
# HEADER): a table of the files in DIR, each its name and its content:
#   cmake -DOUT=... -DNAME=... -DHEADER=... -DDIR=... -P embed_files.cmake
# Each byte is written as an escape, so no content can end a literal early.
file(GLOB files LIST_DIRECTORIES false ${DIR}/*)
list(SORT files)
set(body "// Made at build time from the files in ${DIR}; edit those instead.\n")
string(APPEND body "#include \"${HEADER}\"\n\nconst EmbeddedFile ${NAME}[] = {\n")
set(count 0)
foreach(file IN LISTS files)
  get_filename_component(name ${file} NAME)
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
  # A line of the source for each line of the file.
  string(REPLACE "\\x0a" "\\x0a\"\n     \"" escaped "${escaped}")
  string(APPEND body "    {\"${name}\",\n     \"${escaped}\",\n     ${size}},\n")
  math(EXPR count "${count} + 1")
endforeach()
string(APPEND body "};\nconst size_t ${NAME}_count = ${count};\n")
file(WRITE ${OUT}.new "${body}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
