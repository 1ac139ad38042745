# cmake -DOBJECT=compiled_limits.o -DOUTPUT=compiled_limits.json -P read_limits.cmake
# Writes the "orvela-limit NAME=VALUE" lines of the object file as one JSON object.
file(STRINGS "${OBJECT}" lines REGEX "^orvela-limit [a-z_]+=[0-9]+$")
list(REMOVE_DUPLICATES lines)
if(NOT lines)
  message(FATAL_ERROR "no limits in ${OBJECT}")
endif()
set(members)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^orvela-limit ([a-z_]+)=([0-9]+)$" "  \"\\1\": \\2" member "${line}")
  list(APPEND members "${member}")
endforeach()
list(JOIN members ",\n" body)
file(WRITE "${OUTPUT}" "{\n${body}\n}\n")
