# The first wristband's body, its tab list and its customize tab (which the second band's
# builds on).
target_sources(linkora_screens PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TorvaneBody.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TorvaneCustomizeTab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TorvaneTabs.cpp)
