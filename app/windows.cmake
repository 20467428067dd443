# The windows' logic (portable: it runs on the Win32 and the headless toolkit) with the window
# definitions embedded as text.
function(tarnwick_embed_text target file symbol)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${out} -DNAME=${symbol} -P ${CMAKE_SOURCE_DIR}/cmake/embed_text.cmake
    DEPENDS ${file} ${CMAKE_SOURCE_DIR}/cmake/embed_text.cmake
    COMMENT "Embedding ${file}")
  target_sources(${target} PRIVATE ${out})
endfunction()

add_library(tarnwick_windows STATIC ${CMAKE_CURRENT_SOURCE_DIR}/form_repair.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/window_chrome.cpp ${CMAKE_CURRENT_SOURCE_DIR}/scan_window.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/form_scanner.cpp)
target_link_libraries(tarnwick_windows PUBLIC tarnwick_skin tarnwick_repair tarnwick_scan tarnwick_platform)
tarnwick_embed_text(tarnwick_windows ${CMAKE_CURRENT_SOURCE_DIR}/forms/FormRepair.frm kFormRepairDefinition)
tarnwick_embed_text(tarnwick_windows ${CMAKE_CURRENT_SOURCE_DIR}/forms/FormScanner.frm kFormScannerDefinition)
