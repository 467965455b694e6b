# Text measured against what is behind it on pictures of the running program: the status line
# on every header, the goal number and its SAVE, a box's button and a highlighted list row.
linkora_add_program_run(program_contrast TIMEOUT 400
  COMMAND python3 -m unittest -v test_contrast.ContrastWalk test_contrast.EveryStatusContrastWalk)
# Every text the program's layout lists, read on the screen against what is behind it: every
# family's window, drawer, tabs, tips and boxes, every box and refusal of the shoe-sensor unit's
# calibration, and the whole cycle of alerts and statuses, in English, German and Japanese; the
# nine walks run side by side.
linkora_add_program_run(program_contrast_every_text TIMEOUT 1500
  COMMAND python3 -m unittest -v test_contrast.EveryTextContrastWalk)
# Korean breaks at the blanks between its words: no alert or update prompt breaks inside one.
linkora_add_program_run(program_korean_breaks TIMEOUT 400 COMMAND python3 -m unittest -v test_korean_breaks)
