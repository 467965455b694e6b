# The window's own actions walked with mouse and keyboard: tray icon and menu in a real tray
# host, the header's menu, the version box, help pages, factory reset and restore, Quit. Each
# walk starts an X server of its own.
if(NOT LINKORA_SANITIZE)
  find_program(TRAYER trayer REQUIRED)
endif()
# It runs alone: its menus are chosen by timed clicks, and JUCE's popup menu takes a button
# held past its own delay as a choice, so a walk slowed by other walks or compiles beside it
# picks the wrong item.
linkora_add_program_run(program_window_actions SERIAL TIMEOUT 400 COMMAND python3 -m unittest -v test_window_actions)
