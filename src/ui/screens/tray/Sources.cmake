# The tray icon, its tip, its menu and the menu's look; the window answers the menu's items as its
# AppMenuListener.
target_sources(linkora_screens PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/LinkoraTrayComponent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MenuFocusHolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TrayIconMenuLookAndFeel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TrayIconTooltip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TrayMenuController.cpp)
