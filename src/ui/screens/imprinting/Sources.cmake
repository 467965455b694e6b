# Setting a band up: the imprinting screens with their tour pages, and the first-use screen.
target_sources(linkora_screens PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CareContainer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CarePage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FirstUseScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HelpPage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImprintBattery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImprintMenuHotSpot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImprintMenuLookAndFeel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImprintStateCommit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImprintingPage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImprintingScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OstrelImprintingScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PersonalizePage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TorvaneImprintingScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TourButton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TourPage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WelcomePage.cpp)
