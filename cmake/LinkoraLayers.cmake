# The layers of the program, lowest first: platform, core, devices and web, models,
# ui/toolkit, ui/screens, program. Calls go downwards only.
#
# The build enforces it: no library exports the whole src/ folder. Each one exports an
# include root of its own that holds just its folder (a link to it), so a source sees the
# headers of its own layer and of the libraries it links, and an include of a higher
# layer's header ("web/HttpThread.h" from the device layer, say) does not compile.

# The include root that `target` exports, holding src/`folder` under the same name.
function(linkora_layer target folder)
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# The include root of a layer library, for a tool that needs one of its plain headers
# without linking the library.
function(linkora_layer_root target outVar)
  set(${outVar} ${CMAKE_BINARY_DIR}/layers/${target} PARENT_SCOPE)
endfunction()
