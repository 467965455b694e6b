# Embedded resources. Everything under resources/ is compiled into the program by the
# build-time tool linkora_embed, which writes one source that registers each item with the
# resource registry. An item's name is its file name with every non-alphanumeric character
# turned into "_" (icon_32x32.png -> icon_32x32_png). Texts under resources/text/ are stored
# scrambled: production.json becomes the item "production_json_obtxt".
#
# The images are not kept in the repository: the art table (src/ui/art) says how each one is
# drawn, and the build-time tool linkora_art_tool draws them into build/art/images, whose files
# are embedded the same way (tab_png from tab.png). `linkora_art_tool --sheet <folder>` draws the
# contact sheets (tools/skin-pictures.sh).

add_library(linkora_art STATIC ${CMAKE_SOURCE_DIR}/src/ui/art/ArtTable.cpp
  ${CMAKE_SOURCE_DIR}/src/ui/art/WristbandTabArt.cpp
  ${CMAKE_SOURCE_DIR}/src/ui/art/WatchTabArt.cpp
  ${CMAKE_SOURCE_DIR}/src/ui/art/CalibrationArt.cpp
  ${CMAKE_SOURCE_DIR}/src/ui/art/ImprintingArt.cpp
  ${CMAKE_SOURCE_DIR}/src/ui/art/ChargerArt.cpp)
linkora_layer(linkora_art ui/art)
target_link_libraries(linkora_art PUBLIC linkora_juce_base)

add_executable(linkora_art_tool ${CMAKE_SOURCE_DIR}/tools/art/ArtTool.cpp)
target_link_libraries(linkora_art_tool PRIVATE linkora_art)

set(LINKORA_ART_LIST ${CMAKE_BINARY_DIR}/art/images.list)
# In a sanitizer tree the tool runs sanitized too; what JUCE keeps until exit is not a leak of ours.
add_custom_command(OUTPUT ${LINKORA_ART_LIST}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:linkora_art_tool> ${CMAKE_BINARY_DIR}/art/images ${LINKORA_ART_LIST}
  DEPENDS linkora_art_tool
  COMMENT "Drawing the art"
  VERBATIM)

add_executable(linkora_embed ${CMAKE_SOURCE_DIR}/tools/embed/Embed.cpp)
linkora_layer_root(linkora_core coreRoot)
target_include_directories(linkora_embed PRIVATE ${coreRoot})

file(GLOB LINKORA_RESOURCE_TEXTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/text/*)
file(GLOB_RECURSE LINKORA_RESOURCE_FILES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/resources/images/*.png
  ${CMAKE_SOURCE_DIR}/resources/fonts/*_font
  ${CMAKE_SOURCE_DIR}/resources/binary/*)
list(SORT LINKORA_RESOURCE_TEXTS)
list(SORT LINKORA_RESOURCE_FILES)

# The second-generation band's goal-animation pack, drawn by our own generator.
add_executable(linkora_goal_pack ${CMAKE_SOURCE_DIR}/tools/brick/GoalAnimationPack.cpp)
set(LINKORA_GOAL_PACK ${CMAKE_BINARY_DIR}/generated/brick/goalanimations_tv.brick)
add_custom_command(OUTPUT ${LINKORA_GOAL_PACK}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/brick
  COMMAND linkora_goal_pack ${LINKORA_GOAL_PACK}
  DEPENDS linkora_goal_pack
  COMMENT "Drawing the goal-animation pack"
  VERBATIM)
list(APPEND LINKORA_RESOURCE_FILES ${LINKORA_GOAL_PACK})

set(embedArgs)
foreach(text ${LINKORA_RESOURCE_TEXTS})
  list(APPEND embedArgs --text ${text})
endforeach()
list(APPEND embedArgs ${LINKORA_RESOURCE_FILES} --list ${LINKORA_ART_LIST})

set(LINKORA_EMBEDDED_SOURCE ${CMAKE_BINARY_DIR}/generated/EmbeddedResources.cpp)
add_custom_command(OUTPUT ${LINKORA_EMBEDDED_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND linkora_embed ${LINKORA_EMBEDDED_SOURCE} ${embedArgs}
  DEPENDS linkora_embed ${LINKORA_RESOURCE_TEXTS} ${LINKORA_RESOURCE_FILES} ${LINKORA_ART_LIST}
  COMMENT "Embedding resources"
  VERBATIM)

add_library(linkora_resources STATIC ${LINKORA_EMBEDDED_SOURCE})
