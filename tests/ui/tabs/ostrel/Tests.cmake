# The second wristband's customize tab against a fake band.
target_sources(linkora_ui_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/OstrelCustomizeTabTest.cpp)
