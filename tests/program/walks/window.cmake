# The window's own actions walked with mouse and keyboard: tray icon and menu in a real tray
# host, the header's menu, the version box, help pages, factory reset and restore, Quit. Each
# walk starts an X server of its own.
if(NOT LINKORA_SANITIZE)
  find_program(TRAYER trayer REQUIRED)
endif()
# It runs alone: JUCE's popup menu takes a button held past its own delay as a choice, so a
# right click that opens a menu in a walk slowed by other walks or compiles beside it can pick
# the item under the pointer (the choices themselves wait for the highlighted item).
linkora_add_program_run(program_window_actions SERIAL TIMEOUT 400 COMMAND python3 -m unittest -v test_window_actions)
# The menu over every kind of box, Report and Quit from it, Ctrl+Q, the waiting window's caption
# and buttons, and the version box's firmware line. Its menu choices wait for the highlighted
# item, so it can run beside the other suites.
if(NOT LINKORA_SANITIZE)
  find_program(XCLIP xclip REQUIRED)
endif()
linkora_add_program_run(program_window_menus TIMEOUT 600 COMMAND python3 -m unittest -v test_window_menus)
# Every family's window, drawer, tabs and version box and a band's set-up screen in every shipped
# language: no text cut, no CJK text shorter than the English one; every alert and status in
# German and Japanese. Eleven walks, six at most side by side.
linkora_add_program_run(program_legible_layout TIMEOUT 1500 COMMAND python3 -m unittest -v test_legible_layout)
# Every kind of box left waiting while the window is minimised on a stand-in desktop with a
# tray host, brought back with a click on the tray icon and answered. Its menu choices wait
# for the highlighted item, so it can run beside the other suites.
linkora_add_program_run(program_minimised_boxes TIMEOUT 600 COMMAND python3 -m unittest -v test_minimised_boxes)
# The same minimises on a display that a compositor draws (tools/xdisplay.py), where the boxes
# cast their shadows as windows of their own: the shadows leave the screen with their boxes and
# come back right under them.
linkora_add_program_run(program_minimised_boxes_composited TIMEOUT 600 COMMAND python3 -m unittest -v test_minimised_boxes)
if(TEST program_minimised_boxes_composited)
  set_property(TEST program_minimised_boxes_composited APPEND PROPERTY ENVIRONMENT "LINKORA_WALK_COMPOSITED=1")
endif()
