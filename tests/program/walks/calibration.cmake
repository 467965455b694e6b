# The calibration tab (in English and in German), the one-box calibration from the status
# button, the rename box and the display tab, walked with the mouse and the keyboard in the
# real program; each walk runs its own program, member service and X server.
linkora_add_program_run(program_calibration_walk TIMEOUT 420 COMMAND python3 -m unittest -v test_calibration_walk)
