# The GPS watch's tabs and the profile tab it shares with the shoe-sensor unit.
target_sources(linkora_screens PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EditStatsDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestrowCustomizeTab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestrowLapsTab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileTab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TryItDialog.cpp)
