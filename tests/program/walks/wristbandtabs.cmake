# Both wristbands' settings tabs worked with the mouse and keyboard in one program run on an X
# server of its own, against the local member web service.
linkora_add_program_run(program_wristband_tabs TIMEOUT 300 COMMAND python3 -m unittest -v test_wristband_tabs)
# The time field's arrows, the text fields' clipboard keys and two bands plugged in at once, in
# a run of their own.
linkora_add_program_run(program_wristband_controls TIMEOUT 300 COMMAND python3 -m unittest -v test_wristband_controls)
# The band's time tab in German and in Russian, one program run each, one after the other.
linkora_add_program_run(program_clock_languages TIMEOUT 300 COMMAND python3 -m unittest -v test_clock_languages)
