# The function reference databases: each data/reference/NAME.txt becomes the run
# directory's 函数库/NAME.mdb, written by tavrel-mdbgen.
file(GLOB reference_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.txt)
set(reference_outputs "")
foreach(source ${reference_sources})
  get_filename_component(database_name ${source} NAME_WLE)
  set(output ${TAVREL_RUN_DIR}/函数库/${database_name}.mdb)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TAVREL_RUN_DIR}/函数库
    COMMAND tavrel-mdbgen ${source} ${output}
    DEPENDS ${source} tavrel-mdbgen
    COMMENT "Generating reference database ${database_name}.mdb")
  list(APPEND reference_outputs ${output})
endforeach()
add_custom_target(tavrel_reference_databases ALL DEPENDS ${reference_outputs})
install(FILES ${reference_outputs} DESTINATION ${TAVREL_INSTALL_DATA_DIR}/函数库)

# A database whose source is gone must not linger in the run directory. The glob above is
# re-evaluated whenever a source comes or goes, so this runs at the right moment.
file(GLOB existing_databases ${TAVREL_RUN_DIR}/函数库/*.mdb)
foreach(database ${existing_databases})
  if(NOT database IN_LIST reference_outputs)
    file(REMOVE ${database})
  endif()
endforeach()
