# The shoe-sensor unit's own tabs beside the calibration tab.
target_sources(linkora_screens PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DisplayTab.cpp)
