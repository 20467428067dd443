# The button gallery (Windows builds only): every style and look of the command button.
if(WIN32)
  add_executable(tarnwick-gallery WIN32 ${CMAKE_CURRENT_SOURCE_DIR}/gallery_main.cpp)
  target_link_options(tarnwick-gallery PRIVATE -municode)
  target_link_libraries(tarnwick-gallery PRIVATE tarnwick_controls tarnwick_memory)
endif()
