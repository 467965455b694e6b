# The sensor-puck charger's screens in the running program, on an X server of its own: the
# body and its LEDs, a puck's information box, pairing against the local member web service,
# the reset question and the sensor-firmware offer following the pucks.
linkora_add_program_run(program_charger TIMEOUT 300 COMMAND python3 -m unittest -v test_charger)
