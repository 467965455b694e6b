# The tabbed body and the bases of every family's bodies and tabs.
target_sources(linkora_screens PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ClockTab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataSyncTab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceBodies.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceBody.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinkoraTab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TabbedBody.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UserInfoChanges.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WristbandBody.cpp)
