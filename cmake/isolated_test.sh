#!/bin/sh
# Runs one test program with a machine root and user data folder of its own,
# made for this run and removed after it: the hosts a test starts without a
# root of their own never meet another test's printers, nor those of an
# earlier run or of the developer's machine.
d=$(mktemp -d "${TMPDIR:-/tmp}/ze-test.XXXXXX") || exit 1
unset ZE_MACHINE_ROOT
# Python scripts the tests run import their neighbours: no caches beside them.
export PYTHONDONTWRITEBYTECODE=1
XDG_DATA_HOME=$d/data "$@"
rc=$?
rm -rf "$d"
exit $rc
