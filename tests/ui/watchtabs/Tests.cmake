# The GPS watch's tabs and the profile tab it shares with the shoe-sensor unit.
target_sources(linkora_ui_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ProfileTabTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestrowLapsTabTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestrowCustomizeTabTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditStatsDialogTest.cpp)
