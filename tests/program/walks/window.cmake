# The window's own actions walked with mouse and keyboard: tray icon and menu in a real tray
# host, the header's menu, the version box, help pages, factory reset and restore, Quit. Each
# walk starts an X server of its own.
if(NOT LINKORA_SANITIZE)
  find_program(TRAYER trayer REQUIRED)
endif()
linkora_add_program_run(program_window_actions TIMEOUT 400 COMMAND python3 -m unittest -v test_window_actions)
