# The shoe-sensor unit's body and tabs: the display tab, the calibration tab with its two steps,
# and the calibration boxes.
target_sources(linkora_screens PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CalibrateTab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalibrationBoxes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalibrationChoice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalibrationDistance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalibrationPopupStep1.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalibrationPopupStep2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalibrationRenameASensorPopup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalibrationStep1Tab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CalibrationStep2Tab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DalritBody.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DalritTabs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DisplayTab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScreenPlaces.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WorkoutChoices.cpp)
