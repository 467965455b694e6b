# The GPS watch's body and tabs.
target_sources(linkora_screens PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EditStatsDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestrowBody.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestrowCustomizeTab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestrowLapsTab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestrowTabs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TryItDialog.cpp)
