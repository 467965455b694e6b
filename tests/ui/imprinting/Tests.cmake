# Setting a band up: the imprinting screen's frame and tour pages, both bands' screens with
# their state machine, and the first-use screen's pictures, buttons and download thread.
target_sources(linkora_ui_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ImprintingTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TourPagesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TorvaneImprintingScreenTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FirstUseScreenTest.cpp)
