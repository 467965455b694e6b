# Setting bands up in the real program: a fresh band walked from the set-up page to the end of
# the tour, a fresh second-generation band's defaults, and the first-use pictures, in one run on
# an X server of its own against the local member web service; then damaged and oversized
# first-use pictures, one run each.
linkora_add_program_run(program_imprinting TIMEOUT 600 COMMAND python3 -m unittest -v test_imprinting)

# First-use pictures of 4096 x 4096: the set-up walked to its end with them, and a panel of 43
# walked through page by page with the program's memory read on the way; two program runs, one
# after the other, beside the other suites.
linkora_add_program_run(program_first_use_sizes TIMEOUT 900 COMMAND python3 -m unittest -v test_first_use_sizes)
