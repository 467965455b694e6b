# The second wristband's body, its tab list, its customize tab and its move-reminder hours.
target_sources(linkora_screens PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/OstrelBody.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OstrelCustomizeTab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OstrelTabs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReminderHours.cpp)
