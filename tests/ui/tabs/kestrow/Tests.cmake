# The GPS watch's own tabs and boxes.
target_sources(linkora_ui_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/KestrowLapsTabTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KestrowCustomizeTabTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditStatsDialogTest.cpp)
