# The button gallery (Windows builds only): every style and look of the command button.
if(WIN32)
  add_executable(tarnwick-gallery WIN32 ${CMAKE_CURRENT_SOURCE_DIR}/gallery_main.cpp)
  target_link_options(tarnwick-gallery PRIVATE -municode)
  target_link_libraries(tarnwick-gallery PRIVATE tarnwick_core)
endif()

# Painting cost on GDI under the real platform (the native benchmarks cover the raster surface).
if(WIN32)
  add_executable(tarnwick-paint-bench ${CMAKE_CURRENT_SOURCE_DIR}/paint_bench_win.cpp)
  target_link_options(tarnwick-paint-bench PRIVATE -municode)
  target_link_libraries(tarnwick-paint-bench PRIVATE tarnwick_core)
endif()
