# The settings drawer with the mouse: opened while the window says it is working, then its
# device unplugged with the drawer open, for the watch and the shoe-sensor unit in turn; the
# next device never shows the gone one's tabs. One program run on an X server of its own.
linkora_add_program_run(program_drawer_device_gone TIMEOUT 300 COMMAND python3 -m unittest -v test_drawer_device_gone)
