# Every web action of the running program on a desktop where no browser can be started: each
# tells the user, with the page's address, in one program run per case on an X server of its
# own against the local member web service.
linkora_add_program_run(program_no_browser TIMEOUT 600 COMMAND python3 -m unittest -v test_no_browser)
