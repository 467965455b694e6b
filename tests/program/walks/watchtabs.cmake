# The GPS watch's tabs walked in the running program with the simulated watch: each tab's
# choices read back from what the watch was written, on an X server of its own.
linkora_add_program_run(program_watch_tabs TIMEOUT 300 COMMAND python3 -m unittest -v test_watch_tabs)
