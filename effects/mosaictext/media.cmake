# The sample picture, drawn by tools/sampleimages (a sunset landscape at the movie's size).
add_custom_command(OUTPUT ${_templates}/mosaicsample.jpg
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_templates}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:sampleimages> ${_templates}/mosaicsample.jpg 550 200
  DEPENDS sampleimages
  COMMENT "Effect ${_name}: sample picture")
list(APPEND _inputs ${_templates}/mosaicsample.jpg)
