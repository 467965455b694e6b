# The tabs more than one family lists: the profile tab of the GPS watch and the shoe-sensor
# unit, the wristbands' goal, profile and time tabs, and the time tab base's clock rule.
target_sources(linkora_ui_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/GoalTabTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileTabTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TimeTabTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TorvaneProfileTabTest.cpp)
