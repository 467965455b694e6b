# The shoe-sensor unit's calibration screens and display tab: the distance rules alone, and the
# screens against the simulated wrist unit (the plug-ins and the local member web service
# started once per program), on an X server of their own.
add_executable(linkora_calibration_tests
  ${CMAKE_CURRENT_LIST_DIR}/CalibrationDistanceTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalibrationScreensTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DisplayTabTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/ui/UiTestSupport.cpp
  ${CMAKE_SOURCE_DIR}/tests/webmanagers/MemberServiceFixture.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/XErrorHandler.cpp)
target_include_directories(linkora_calibration_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/ui
  ${CMAKE_SOURCE_DIR}/tests/models ${CMAKE_SOURCE_DIR}/tests/webmanagers ${CMAKE_SOURCE_DIR}/tests/platform
  ${CMAKE_SOURCE_DIR}/tests/locale ${CMAKE_SOURCE_DIR}/tests/devices ${CMAKE_SOURCE_DIR}/tests/core)
target_link_libraries(linkora_calibration_tests PRIVATE linkora_web_test_support linkora_test_support linkora_screens
  linkora_program linkora_art X11::X11)
add_dependencies(linkora_calibration_tests ZylPlugin DalritPlugin KestrowPlugin TorvanePlugin TorvaneSEPlugin)
target_compile_definitions(linkora_calibration_tests PRIVATE
  LINKORA_SCENARIO_DIR="${CMAKE_SOURCE_DIR}/plugins/scenarios"
  LINKORA_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
  LINKORA_MSGFMT="${GETTEXT_MSGFMT_EXECUTABLE}")
set_target_properties(linkora_calibration_tests PROPERTIES CROSSCOMPILING_EMULATOR "${LINKORA_WITH_XDISPLAY}")
linkora_add_test_program(linkora_calibration_tests LAYER ui SHARDS 1 TIMEOUT 300)
