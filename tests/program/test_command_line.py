"""What the program says about its command line: --help, mistakes, an unknown server name and a
second start, on standard error as well as in the log."""

import os
import re
import subprocess
import time
import unittest

from programrun import PROGRAM, SOURCE_DIR, assert_orderly_end, isolated_home, stop

# Ends the run by itself: no device comes.
ENDS_BY_ITSELF = ("--disable-log-file-encryption=1", "-d", "--waittime-expected-device=300")
# The longest command line taken, each argument counted with the blank after it.
COMMAND_LINE_BOUND = 256 * 1024


def arguments_of_bytes(last, size):
    """Arguments that are no option (the program reads and skips them), then `last`, making
    `size` bytes of command line in all: a program that ends by itself read it to its end."""
    left = size - sum(len(argument) + 1 for argument in last)
    arguments = []
    while left > 1024:
        arguments.append("x" * 1023)
        left -= 1024
    arguments.append("y" * (left - 1))
    return arguments + list(last)


def too_long_refusal(arguments):
    return "linkora: the command line is longer than %d bytes (%d arguments): not starting\n" % (
        COMMAND_LINE_BOUND, len(arguments))


def option_names():
    """The option table's names, read from its source."""
    text = (SOURCE_DIR / "src" / "core" / "Options.cpp").read_text()
    return re.findall(r'^\s*\{ "([A-Za-z0-9-]+)", T::', text, re.MULTILINE)


class CommandLineTest(unittest.TestCase):
    def setUp(self):
        self.home = isolated_home(self)

    def run_program(self, *args, **extra_env):
        return subprocess.run([str(PROGRAM), *args], env=self.home.env(**extra_env), capture_output=True, text=True,
                              timeout=60)

    def test_help_lists_every_option_on_one_line_and_starts_nothing(self):
        names = option_names()
        self.assertEqual(len(names), 64)
        for flag in ("--help", "-h"):
            with self.subTest(flag=flag):
                # No display: the list needs no window.
                run = self.run_program("--log-level-file=0", flag, DISPLAY="")
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(run.stderr, "")
                lines = run.stdout.splitlines()
                for name in names:
                    described = [line for line in lines if line.startswith("  --%s=<" % name)]
                    self.assertEqual(len(described), 1, name)
                    self.assertRegex(described[0], r"^  --\S+=<(int|bool|text|number)>  \S.*$")
                self.assertIn("  --exit-on-detach=<bool>  quit when the device is unplugged (default 1)", lines)
                self.assertTrue(any(line.startswith("  -d  ") for line in lines), run.stdout)
                self.assertFalse(self.home.data_home.exists())

    def test_mistakes_on_the_command_line_are_told_on_standard_error_and_in_the_log(self):
        cases = [
            # (argument, standard error, log)
            ("--no-such-option=1", "linkora: unknown option <--no-such-option=1> (--help lists them)",
             "Unknown command line option <--no-such-option=1>"),
            ("-x", "linkora: unknown option <-x> (--help lists them)", "Unknown command line option <-x>"),
            ("--connect-timeout=soon", "linkora: cannot read value <soon> of option connect-timeout; it keeps <60>",
             "Cannot read value <soon> of option connect-timeout from command line; the option keeps <60>"),
            ("--exit-on-detach", "linkora: option <--exit-on-detach> has no value (--name=value)",
             "Invalid value in command line option <--exit-on-detach>"),
        ]
        for argument, error, logged in cases:
            with self.subTest(argument=argument):
                run = self.run_program(*ENDS_BY_ITSELF, argument)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertIn(error + "\n", run.stderr)
                log = self.home.log_text()
                self.assertIn(logged, log[log.rindex("Log file opened at"):])

    def test_the_language_option_and_the_language_list_choose_the_interface_language(self):
        english = {"LC_ALL": "", "LC_MESSAGES": "", "LANG": "en_US.UTF-8", "LANGUAGE": ""}
        cases = [
            # (arguments, environment, the language the program takes)
            (("--language=de",), english, "de"),
            ((), dict(english, LANGUAGE="de:en"), "de"),
            ((), dict(english, LANGUAGE="nl:ru:en"), "ru"),
            (("--language=pt_BR",), dict(english, LANGUAGE="de:en"), "pt_BR"),
            ((), english, "en"),
        ]
        for arguments, environment, language in cases:
            with self.subTest(arguments=arguments, language_list=environment["LANGUAGE"]):
                run = self.run_program(*ENDS_BY_ITSELF, *arguments, **environment)
                self.assertEqual(run.returncode, 0, run.stderr)
                log = self.home.log_text()
                self.assertIn("locale = %s\n" % language, log[log.rindex("Log file opened at"):])

    def test_an_unknown_server_name_is_an_error_and_the_program_does_not_start(self):
        run = self.run_program(*ENDS_BY_ITSELF, "--server=nosuch")
        self.assertEqual(run.returncode, 1, run.stderr)
        catalogue = self.home.data_folder / "nosuch.json"
        message = "unknown server <nosuch>: no catalogue %s and none built in: not starting" % catalogue
        self.assertIn("linkora: " + message + "\n", run.stderr)
        log = self.home.log_text()
        self.assertIn("U" + message[1:], log)
        self.assertNotIn("Embedded services file not found, defaulting to production", log)
        self.assertNotIn("loading plugin: ", log)
        assert_orderly_end(self, log)

        # The same name with its catalogue in the data folder is a server like any other.
        catalogue.write_text('{ "base-url": "http://127.0.0.1:9/" }')
        run = self.run_program(*ENDS_BY_ITSELF, "--server=nosuch")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertNotIn("unknown server", run.stderr)

    def test_a_catalogue_there_that_cannot_serve_is_named_with_its_fault_not_called_missing(self):
        self.home.data_folder.mkdir(parents=True, mode=0o700)
        catalogue = self.home.data_folder / "nosuch.json"
        catalogue.mkdir()
        run = self.run_program(*ENDS_BY_ITSELF, "--server=nosuch")
        self.assertEqual(run.returncode, 1, run.stderr)
        message = "unknown server <nosuch>: catalogue %s not read: it is a folder; none built in: not starting" % catalogue
        self.assertIn("linkora: " + message + "\n", run.stderr)
        log = self.home.log_text()
        self.assertIn("U" + message[1:], log)
        self.assertNotIn("no catalogue", log)
        self.assertTrue(catalogue.is_dir(), "what stood there was moved")
        assert_orderly_end(self, log)

    def test_a_second_start_says_the_running_instance_was_asked_to_come_forward(self):
        first = self.home.start("--disable-log-file-encryption=1")
        self.addCleanup(stop, first)
        self.assertTrue(self.home.wait_for_log("setState"), self.home.log_text())
        for _ in range(2):  # the running instance keeps listening after the first request
            second = self.run_program("--disable-log-file-encryption=1")
            self.assertEqual(second.returncode, 0, second.stderr)
            self.assertIn("VornNet Linkora runs already for this user (data folder %s/): it was asked to come forward\n"
                          % self.home.data_folder, second.stderr)
        self.assertTrue(self.home.wait_for_log("second start: coming forward"), self.home.log_text()[-2000:])
        self.assertIsNone(first.poll())
        self.assertEqual(stop(first), 0)
        log = self.home.log_text()
        self.assertEqual(log.count("Linkora version "), 1)
        assert_orderly_end(self, log)
        # The pipe goes with the instance: a start after it is a first start again.
        self.assertFalse((self.home.data_folder / "come-forward").exists())

    def plant_at_the_lock(self, kind):
        """Puts `kind` where the instance lock file belongs; returns its path."""
        self.home.data_folder.mkdir(parents=True, exist_ok=True)
        lock = self.home.data_folder / "juceAppLock_VornNet Linkora"
        if kind == "folder":
            lock.mkdir()
        elif kind == "dangling link":
            lock.symlink_to(self.home.root / "no-such-folder" / "lock")
        else:
            lock.touch(mode=0)
            if os.geteuid() == 0:
                # Root opens any file whatever its mode: a read-only mount of it cannot be opened
                # for writing by anyone.
                mounted = subprocess.run(["mount", "--bind", "-o", "ro", str(lock), str(lock)], capture_output=True,
                                         text=True)
                if mounted.returncode != 0:
                    self.skipTest("no read-only mount could be made: " + mounted.stderr.strip())
                self.addCleanup(subprocess.run, ["umount", str(lock)])
        return lock

    def test_whatever_lies_at_the_lock_one_copy_runs_and_a_second_start_brings_it_forward(self):
        for kind in ("folder", "dangling link", "unreadable file"):
            with self.subTest(kind=kind):
                self.home = isolated_home(self)
                lock = self.plant_at_the_lock(kind)
                first = self.home.start("--disable-log-file-encryption=1", stderr=subprocess.PIPE)
                self.addCleanup(first.stderr.close)
                self.addCleanup(stop, first)
                self.assertTrue(self.home.wait_for_log("setState"), self.home.log_text()[-2000:])
                # A copy that started beside the first would end by itself, having run.
                second = self.run_program(*ENDS_BY_ITSELF)
                self.assertEqual(second.returncode, 0, second.stderr)
                self.assertEqual("VornNet Linkora runs already for this user (data folder %s/): it was asked to come "
                                 "forward\n" % self.home.data_folder, second.stderr)
                self.assertTrue(self.home.wait_for_log("second start: coming forward"), self.home.log_text()[-2000:])
                self.assertIsNone(first.poll())
                self.assertEqual(stop(first), 0)
                self.assertIn("instance lock %s cannot be used (" % lock, first.stderr.read().decode())
                log = self.home.log_text()
                self.assertEqual(log.count("Linkora version "), 1)
                assert_orderly_end(self, log)

    def test_a_long_command_line_is_taken_at_once_and_one_past_the_bound_is_refused(self):
        # Nearly the longest line, in 8000 arguments.
        many = [*("x%030d" % n for n in range(8000 - len(ENDS_BY_ITSELF))), *ENDS_BY_ITSELF]
        cases = [
            # (what, arguments, taken)
            ("8000 arguments", many, True),
            ("the longest command line", arguments_of_bytes(ENDS_BY_ITSELF, COMMAND_LINE_BOUND), True),
            ("one byte longer", arguments_of_bytes(ENDS_BY_ITSELF, COMMAND_LINE_BOUND + 1), False),
        ]
        for what, arguments, taken in cases:
            with self.subTest(what):
                self.home = isolated_home(self)
                started = time.monotonic()
                run = self.run_program(*arguments)
                # Printed, never asserted: the time a start takes is for the benchmarks to judge.
                print("\n%s (%d bytes): %s in %.2f s (0.3 s of it waiting for a device)"
                      % (what, sum(len(a) + 1 for a in arguments), "taken" if taken else "refused",
                         time.monotonic() - started))
                if taken:
                    self.assertEqual(run.returncode, 0, run.stderr[-2000:])
                    log = self.home.log_text()
                    # The log cuts a long line; the options at the line's end took effect.
                    self.assertIn("args=<%s" % " ".join(arguments)[:1000], log)
                    self.assertIn("wait for device timed out -- quitting application", log)
                    assert_orderly_end(self, log)
                else:
                    self.assertEqual(run.returncode, 1, run.stderr[-2000:])
                    self.assertEqual(run.stderr, too_long_refusal(arguments))
                    self.assertFalse(self.home.data_home.exists())

    def test_a_second_start_past_the_bound_is_refused_and_leaves_the_first_alone(self):
        first = self.home.start("--disable-log-file-encryption=1")
        self.addCleanup(stop, first)
        self.assertTrue(self.home.wait_for_log("setState"), self.home.log_text())
        arguments = arguments_of_bytes(["--disable-log-file-encryption=1"], COMMAND_LINE_BOUND + 1)
        second = self.run_program(*arguments)
        self.assertEqual(second.returncode, 1, second.stderr[-2000:])
        self.assertEqual(second.stderr, too_long_refusal(arguments))
        self.assertIsNone(first.poll())
        self.assertEqual(stop(first), 0)
        log = self.home.log_text()
        self.assertNotIn("second start", log)
        assert_orderly_end(self, log)


if __name__ == "__main__":
    unittest.main()
