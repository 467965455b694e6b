# Setting bands up in the real program: a fresh band walked from the set-up page to the end of
# the tour, a fresh second-generation band's defaults, and the first-use pictures, in one run on
# an X server of its own against the local member web service; then damaged and oversized
# first-use pictures, one run each.
linkora_add_program_run(program_imprinting TIMEOUT 600 COMMAND python3 -m unittest -v test_imprinting)
