# The tabs that more than one family lists: the shoe-sensor unit's and the GPS watch's profile
# and time tabs, and the wristbands' goal, profile and time tabs.
target_sources(linkora_screens PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ManualClockEntry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileTab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TimeTab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TorvaneGoalTab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TorvaneProfileTab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TorvaneTimeTab.cpp)
