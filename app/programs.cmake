# The Windows programs' resources: the manifest, the version resource and, for the window
# program, its icon.
function(tarnwick_resources target file description manifest icon)
  set(RES_FILE ${file})
  set(RES_DESCRIPTION ${description})
  set(RES_MANIFEST ${manifest})
  if(icon)
    set(RES_ICON_LINE "1 ICON \"${icon}\"")
  else()
    set(RES_ICON_LINE "")
  endif()
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/resources/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${manifest};${icon}")
endfunction()

if(WIN32)
  enable_language(RC)
  tarnwick_resources(tarnwick-cli tarnwick-cli.exe "Tarnwick command line"
                     ${CMAKE_CURRENT_SOURCE_DIR}/resources/tarnwick-cli.manifest "")

  add_executable(tarnwick WIN32 ${CMAKE_CURRENT_SOURCE_DIR}/tarnwick_main.cpp)
  target_link_options(tarnwick PRIVATE -municode)
  target_link_libraries(tarnwick PRIVATE tarnwick_windows tarnwick_controls)
  set(tarnwick_icon ${CMAKE_CURRENT_SOURCE_DIR}/resources/tarnwick.ico)
  if(NOT EXISTS ${tarnwick_icon})
    set(tarnwick_icon "")
  endif()
  tarnwick_resources(tarnwick tarnwick.exe "Tarnwick registry cleaner"
                     ${CMAKE_CURRENT_SOURCE_DIR}/resources/tarnwick.manifest "${tarnwick_icon}")
endif()
