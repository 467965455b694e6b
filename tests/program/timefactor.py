"""How much longer than on an idle machine a test may take: the one rule for the walks' deadlines
and for ctest's time limit on every test.

ctest works the factor out once as it starts (the hook cmake/testlimits writes runs this file),
stretches every test's limit by it and hands it to each test as LINKORA_TEST_LIMIT_FACTOR (and as
LINKORA_TEST_TIME_FACTOR, which the compiled tests read). A test given it stretches its deadlines by
exactly that much, so that its own deadline still comes before its limit and it fails with its own
message, as on an idle machine. Run outside ctest, a walk works the factor out itself as it starts.

Printed with two decimals when run as a program (what the ctest hook reads)."""

import os


def busy_machine_factor():
    """How much busier than its processors the machine is (its load over them, 1 to 4): a test
    beside other builds, walks and loops gets that much less of them."""
    try:
        load = os.getloadavg()[0]
    except OSError:
        return 1.0
    return min(4.0, max(1.0, load / (os.cpu_count() or 1)))


def time_factor(environ=os.environ):
    """The factor ctest gave the test, if it did; else the machine's load or
    LINKORA_TEST_TIME_FACTOR (a number of 1 or more), whichever is more."""
    given = environ.get("LINKORA_TEST_LIMIT_FACTOR")
    if given:
        return max(1.0, float(given))
    return max(1.0, float(environ.get("LINKORA_TEST_TIME_FACTOR") or 1), busy_machine_factor())


if __name__ == "__main__":
    # Rounded up, so that what the limits are stretched by is never less than the rule says.
    print("%.2f" % (int(time_factor() * 100 + 0.999) / 100))
