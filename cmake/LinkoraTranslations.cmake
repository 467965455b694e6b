# Compiles the message catalogues resources/po/<code>.po into
# <bin>/mo/<code>/LC_MESSAGES/vornlinkora.mo beside the program, which binds its text
# domain to that folder. Built with the program.
file(GLOB LINKORA_PO_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/po/*.po)

set(LINKORA_MO_FILES)
foreach(po ${LINKORA_PO_FILES})
  get_filename_component(code ${po} NAME_WE)
  set(folder ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/mo/${code}/LC_MESSAGES)
  set(mo ${folder}/vornlinkora.mo)
  add_custom_command(
    OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${GETTEXT_MSGFMT_EXECUTABLE} --check --output-file=${mo} ${po}
    DEPENDS ${po}
    COMMENT "Compiling the ${code} message catalogue"
    VERBATIM)
  list(APPEND LINKORA_MO_FILES ${mo})
endforeach()

add_custom_target(linkora_translations ALL DEPENDS ${LINKORA_MO_FILES})
if(TARGET linkora)
  add_dependencies(linkora linkora_translations)
endif()
