"""No PIN, token or hash reaches a log or an error report. Each simulated device family is synced
by a real program run of its own (the runs side by side) against the local member web service,
which lists every secret it handed out, with every debug line written. The runs end with a band
whose background hardware fault makes the program save an error report into the data folder.
Then the decrypted log, the plug-ins' logs and every file of the unpacked report are searched for
each issued secret and for the tokens and PINs the scenario bands carry."""

import json
import re
import subprocess
import threading
import unittest
import zipfile

from programrun import BIN_DIR, SCENARIOS, plug_in, stop, unplug
from windowwalk import Walk

# One run per family: its healthy scenarios (the first-generation band also with a dead access
# token that the pass refreshes, so that fresh token pairs go through the program).
FAMILY_SCENARIOS = {
    "torvane": ["torvane-healthy", "torvane-token-expired"],
    "torvanese": ["torvanese-healthy", "sarkel-healthy"],
    "zyl": ["zylbase-pucks"],
    "dalrit": ["dalrit-sync"],
    "kestrow": ["kestrow-runs"],
}
# A band with a fault that does not stop its pass: the program reports it in the background.
REPORTING_SCENARIO = "torvanese-self-test-failed"
PLUGIN_LOGS = ("dalrit", "kestrow", "torvane", "torvanese", "zyl")
LOG_DECRYPT = BIN_DIR / "linkora-logdecrypt"


def scenario_secrets(scenario):
    """The tokens and the PIN a scenario band holds, which the service knows as its own."""
    attributes = json.loads((SCENARIOS / (scenario + ".json")).read_text()).get("attributes", {})
    kinds = {"athlete.1.accessToken": "access token", "athlete.1.refreshToken": "refresh token", "athlete.1.pin": "PIN"}
    return {attributes[key]: kind for key, kind in kinds.items() if isinstance(attributes.get(key), str)}


def issued_secrets(service):
    kinds = {"pins": "PIN", "tokens": "token", "hashes": "PIN hash"}
    issued = service.control.secrets()
    return {value: kinds[group] for group, values in issued.items() for value in values if value}


def whole_word_at(text, secret):
    """True when the secret stands in the text with no letter or digit glued to either side (a
    six-digit PIN inside a longer number is none)."""
    return re.search(r"(?<![0-9A-Za-z])" + re.escape(secret) + r"(?![0-9A-Za-z])", text) is not None


class FamilyRun:
    """One program run: its own home, member service and X server, with no tray; the log as a
    user's is (its secrets encrypted), every debug line written, and the member's page opened
    after an upload, with what it carries."""

    def __init__(self, family, scenarios):
        self.family, self.scenarios = family, scenarios
        self.home = None
        self.failure = None
        self.secrets = {}
        self.texts = {}

    def run(self):
        walk = None
        try:
            walk = Walk(with_tray=False, encrypted_log=True, login_after_upload=True, start_timeout=90,
                        program_args=("--log-level-file=4", "--error-report-save-local=1"))
            self.home = walk.home
            for scenario in self.scenarios + [REPORTING_SCENARIO]:
                start = walk.log_mark()
                plug_in(self.home, scenario)
                walk.wait_for_log("setState DeviceReady", start, timeout=90)
                self.secrets.update(scenario_secrets(scenario))
                if scenario == REPORTING_SCENARIO:
                    walk.wait_for_log("Gathering complete", start, timeout=90)
                unplug(self.home, scenario)
                walk.wait_for_log("setState NoDevice", start, timeout=90)
            stop(walk.process)
            self.secrets.update(issued_secrets(walk.service))
            self.collect_texts()
        except Exception as error:  # reported by the test, with the log's end
            self.failure = "%s run: %s\n%s" % (self.family, error, self.home.log_text()[-3000:] if self.home else "")
        finally:
            if walk is not None:
                walk.close()  # the home goes too: everything searched was read before

    def collect_texts(self):
        """Every text a secret could hide in: the decrypted log, the plug-ins' logs, and each
        file of every saved report, the zipped ones unpacked."""
        folder = self.home.data_folder
        for name in ("linkora.log", "linkora.old.log"):
            if (folder / name).exists():
                self.texts[name + " (decrypted)"] = subprocess.run(
                    [str(LOG_DECRYPT), str(folder / name)], check=True, capture_output=True, timeout=60).stdout.decode(
                        "utf-8", "replace")
        for plugin in PLUGIN_LOGS:
            for name in (plugin + ".log", plugin + ".old.log"):
                if (folder / name).exists():
                    self.texts[name] = (folder / name).read_text(errors="replace")
        reports = sorted(folder.glob("Report_*"))
        if not reports:
            raise AssertionError("no error report was saved")
        for report in reports:
            for path in sorted(p for p in report.rglob("*") if p.is_file()):
                if zipfile.is_zipfile(path):
                    with zipfile.ZipFile(path) as archive:
                        for entry in archive.namelist():
                            self.texts["%s/%s:%s" % (report.name, path.name, entry)] = self.entry_text(archive, entry)
                else:
                    self.texts["%s/%s" % (report.name, path.name)] = path.read_bytes().decode("utf-8", "replace")

    def entry_text(self, archive, entry):
        """An archive entry as text; a log in the report is decrypted like the one in the folder."""
        data = archive.read(entry)
        if entry.endswith(".log") and b"ENC(" in data:
            unpacked = self.home.root / "unpacked" / entry.replace("/", "_")
            unpacked.parent.mkdir(exist_ok=True)
            unpacked.write_bytes(data)
            data = subprocess.run([str(LOG_DECRYPT), str(unpacked)], check=True, capture_output=True, timeout=60).stdout
        return data.decode("utf-8", "replace")

    def leaks(self):
        return ["%s %s... in %s" % (kind, secret[:2], where)
                for secret, kind in sorted(self.secrets.items())
                for where, text in self.texts.items() if whole_word_at(text, secret)]


class LogSecrecyTest(unittest.TestCase):
    maxDiff = None

    def test_no_issued_secret_reaches_a_log_or_a_report(self):
        runs = [FamilyRun(family, scenarios) for family, scenarios in FAMILY_SCENARIOS.items()]
        threads = [threading.Thread(target=run.run) for run in runs]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        for run in runs:
            with self.subTest(run.family):
                self.assertIsNone(run.failure, run.failure)
                # The search is real: the runs met the service's secrets and debug lines were written.
                self.assertTrue(any(kind != "PIN" for kind in run.secrets.values()), run.secrets)
                self.assertIn("linkora.log (decrypted)", run.texts)
                self.assertEqual(run.leaks(), [])

    def test_the_search_finds_a_secret_only_as_a_whole_word(self):
        cases = [("pin 246810 sent", "246810", True), ("at 12468101 ms", "246810", False),
                 ("access_token=AbC-dEf_0123&x=1", "AbC-dEf_0123", True), ("ENC(QWJDLWRFZl8wMTIz)", "AbC-dEf_0123", False)]
        for text, secret, found in cases:
            with self.subTest(text):
                self.assertEqual(whole_word_at(text, secret), found)


if __name__ == "__main__":
    unittest.main()
