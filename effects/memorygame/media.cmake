# The sample card faces, drawn at build time by tools/cardfaces (ours, under the project's licence).
set(_faces)
foreach(_i 1 2 3 4 5 6 7 8)
  list(APPEND _faces ${_templates}/card${_i}.png)
endforeach()
add_custom_command(OUTPUT ${_faces}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_templates}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:cardfaces> ${_templates}
  DEPENDS cardfaces
  COMMENT "Effect ${_name}: sample card faces")
list(APPEND _inputs ${_faces})
