# The wristbands' settings tabs against a fake band, and the time tab base's clock rule.
target_sources(linkora_ui_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CustomizeTabTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GoalTabTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OstrelCustomizeTabTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfileTabTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TimeTabTest.cpp)
target_include_directories(linkora_ui_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
