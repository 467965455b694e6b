# The main window and the pieces it is made of.
target_sources(linkora_screens PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BodyFactory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BodyHost.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImprintingHost.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWindowServices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModalBoxRunner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScreensUserInterface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SitRepRouter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StatusPanel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TrayMenuFlags.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UIGrabber.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowFrame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowImprintingOwner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowStateMachine.cpp)
