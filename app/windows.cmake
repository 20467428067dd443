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
  ${CMAKE_CURRENT_SOURCE_DIR}/form_scanner.cpp ${CMAKE_CURRENT_SOURCE_DIR}/row_actions.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/taskbar_progress.cpp)
target_link_libraries(tarnwick_windows PUBLIC tarnwick_skin tarnwick_repair tarnwick_scan tarnwick_platform)

# The advertisement line and its web site. The default is a reserved name that never resolves,
# so a build nobody configured asks no one for anything; ro.ini's WebSite replaces it.
target_sources(tarnwick_windows PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/ad_line.cpp)
set(TARNWICK_WEB_SITE "http://www.tarnwick.example" CACHE STRING
  "The advertisement line's web site: http://host or http://host:port")
if(NOT TARNWICK_WEB_SITE MATCHES "^http://[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]+)?$")
  message(FATAL_ERROR "TARNWICK_WEB_SITE must be http://host or http://host:port, not \"${TARNWICK_WEB_SITE}\"")
endif()
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/ad_line.cpp PROPERTIES
  COMPILE_DEFINITIONS "TARNWICK_WEB_SITE=\"${TARNWICK_WEB_SITE}\"")
tarnwick_embed_text(tarnwick_windows ${CMAKE_CURRENT_SOURCE_DIR}/forms/FormRepair.frm kFormRepairDefinition)
tarnwick_embed_text(tarnwick_windows ${CMAKE_CURRENT_SOURCE_DIR}/forms/FormScanner.frm kFormScannerDefinition)
target_sources(tarnwick_windows PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/main_window.cpp)
