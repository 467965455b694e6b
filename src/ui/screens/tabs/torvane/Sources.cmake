# The wristbands' settings tabs of the first band, and the time tab base that every family's
# time tab builds on.
target_sources(linkora_screens PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../ClockTab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../ManualClockEntry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../TimeTab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../UserInfoChanges.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TorvaneCustomizeTab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TorvaneGoalTab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TorvaneProfileTab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TorvaneTimeTab.cpp)
