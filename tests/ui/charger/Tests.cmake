# The sensor-puck charger's screens against a fake charger: the LED animations, the body and
# its bays, the charger's boxes. Windows of their own, so on an X server of their own.
add_executable(linkora_charger_tests
  ${CMAKE_CURRENT_LIST_DIR}/ChargerTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LedAnimationTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZylBodyTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZylBoxesTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/ui/UiTestSupport.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/XErrorHandler.cpp)
target_link_libraries(linkora_charger_tests PRIVATE linkora_test_support linkora_screens linkora_program linkora_art X11::X11)
target_include_directories(linkora_charger_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/ui ${CMAKE_SOURCE_DIR}/tests/devices
  ${CMAKE_SOURCE_DIR}/tests/core)
set_target_properties(linkora_charger_tests PROPERTIES CROSSCOMPILING_EMULATOR "${LINKORA_WITH_XDISPLAY}")
linkora_add_test_program(linkora_charger_tests LAYER ui SHARDS 1 TIMEOUT 180)

# Pairing the pucks against the local member web service.
add_executable(linkora_charger_pairing_tests
  ${CMAKE_CURRENT_LIST_DIR}/ChargerTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SensorPairingTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/webmanagers/MemberServiceFixture.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/XErrorHandler.cpp)
target_link_libraries(linkora_charger_pairing_tests PRIVATE linkora_web_test_support linkora_test_support linkora_screens
  linkora_program linkora_art X11::X11)
target_include_directories(linkora_charger_pairing_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/ui ${CMAKE_SOURCE_DIR}/tests/devices
  ${CMAKE_SOURCE_DIR}/tests/core ${CMAKE_SOURCE_DIR}/tests/webmanagers)
set_target_properties(linkora_charger_pairing_tests PROPERTIES CROSSCOMPILING_EMULATOR "${LINKORA_WITH_XDISPLAY}")
linkora_add_test_program(linkora_charger_pairing_tests LAYER ui SHARDS 1 TIMEOUT 180)
