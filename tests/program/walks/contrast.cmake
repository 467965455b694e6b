# Text measured against what is behind it on pictures of the running program: the status line
# on every header, the goal number and its SAVE, a box's button and a highlighted list row.
linkora_add_program_run(program_contrast TIMEOUT 400 COMMAND python3 -m unittest -v test_contrast)
