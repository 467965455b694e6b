# The device bodies and the tab base against fake devices; the fixtures of the tab tests in
# the folders below (a fake band's, an attached watch's) are kept here.
target_sources(linkora_ui_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DeviceBodiesTest.cpp)
target_include_directories(linkora_ui_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
