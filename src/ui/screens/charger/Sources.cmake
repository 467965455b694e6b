# The sensor-puck charger's screens: its body and bays, the puck with its LED, the charger's
# boxes and the pairing of the pucks.
target_sources(linkora_screens PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Animator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChargerBoxes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChargerScreens.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LedAnimation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SensorPairing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZylAlertBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZylBody.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZylPuckBay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZylSensor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZylSensorInfoBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZylSensorLED.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZylUpdateAlertBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZylVersionBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZylVersionSensorInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZylWelcomeBox.cpp)
