# A repair of 10,000 rows against the bare deletions of the same values, on the real registry
# (Windows builds only; run under Wine by scripts/bench).
if(WIN32)
  add_executable(tarnwick-repair-bench ${CMAKE_CURRENT_SOURCE_DIR}/repair_bench_win.cpp)
  target_link_options(tarnwick-repair-bench PRIVATE -municode)
  target_link_libraries(tarnwick-repair-bench PRIVATE tarnwick_core)
endif()
