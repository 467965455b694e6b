# The boxes every family shows: alerts, the error report, the update alerts, the about box and
# the escape hatch's restore prompt.
target_sources(linkora_screens PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AlertContent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AlertFactory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BoxTextParts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ErrorReporterBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EscapeHatchBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FirmwareUpdateInterruptedBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageNotOpenedBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordsNotSavedBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UpdateAlertBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VersionBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VersionTextEditor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VornAlertBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VornMultipleDevicesAlertBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowBoxes.cpp)
