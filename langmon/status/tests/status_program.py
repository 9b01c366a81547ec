#!/usr/bin/env python3
"""A stand-in status-monitor program for the tests: it reads and writes a
port's status block as the outside program does, holding the port mutex
around every access.

The block's layout is written out here from the format's own table, apart
from the monitor's headers, so the two check each other.

usage: status_program.py BLOCK_FILE MUTEX_FILE COMMAND...
  dump                         print the block's fields as JSON
  set FIELD NUMBER             a 32-bit field (Busy, StatusSnapshotValid, ...)
  text FIELD TEXT              a text field (WarningModeText, ...)
  hold-and-die                 take the mutex and end without giving it back
  hold                         take the mutex, say "held", give it back when
                               standard input closes
Several commands may follow one another; each is run under the mutex.

Started by the monitor as the status-monitor program ("EXEC2LM" and the
printer name), it reads status_program.conf in its working folder: lines
"block PATH", "mutex PATH", "run COMMAND..." (commands as above, run once at
start), "stay" (keep running until a file "stop" appears there) and
"warn ACTION" for each warning the monitor raises while it stays:
  answer N          shows it (WarningSeen 1), answers N, clears WarningRequest
  seen              shows it and never answers
  seen-die          shows it and ends
  seen-die-holding  shows it and ends holding the mutex
Each start appends its arguments, folder and open descriptors to
started.log; each warning handled appends the codes shown to warnings.log
while the mutex is still held, so whoever sees the handling in the block
finds it logged.
"""

import ctypes
import fcntl
import json
import mmap
import os
import struct
import sys
import time

BLOCK_SIZE = 4596

# name: (offset, kind, size); kind "u32", "text" (NUL-terminated unless it
# fills the field), "u32[n]".
FIELDS = {
    "BlockSize": (0, "u32", 4),
    "WarningModeText": (4, "text", 16),
    "PortOpenFlags": (20, "u32", 4),
    "JobFlags": (24, "u32", 4),
    "StatusSnapshotValid": (28, "u32", 4),
    "Busy": (160, "u32", 4),
    "StatusCode": (164, "u32", 4),
    "StatusSubCode": (168, "u32", 4),
    "Online": (172, "u32", 4),
    "DetailCodes": (176, "u32[]", 1020),
    "DetailCodeCount": (1196, "u32", 4),
    "DocumentName": (2224, "text", 256),
    "DeviceIdText": (2480, "text", 1024),
    "JobNoticeWord1": (3532, "u32", 4),
    "JobNoticeWord2": (3548, "u32", 4),
    "JobNoticeWord3": (3552, "u32", 4),
    "WarningRequest": (3556, "u32", 4),
    "WarningSeen": (3560, "u32", 4),
    "WarningAnswer": (3564, "u32", 4),
    "WarningCodes": (3568, "u32[]", 1020),
    "WarningCodeCount": (4588, "u32", 4),
    "FirstWriteSeen": (4592, "u32", 4),
}

MUTEX_OFFSET = 8  # the pthread mutex inside the mutex object
EOWNERDEAD = 130

libc = ctypes.CDLL(None, use_errno=True)


class Mutex:
    def __init__(self, path):
        self.fd = os.open(path, os.O_RDWR)
        fcntl.flock(self.fd, fcntl.LOCK_SH)  # hold the object as a handle does
        self.map = mmap.mmap(self.fd, 0)
        self.address = ctypes.addressof(ctypes.c_char.from_buffer(self.map, MUTEX_OFFSET))

    def lock(self):
        r = libc.pthread_mutex_lock(ctypes.c_void_p(self.address))
        if r == EOWNERDEAD:
            libc.pthread_mutex_consistent(ctypes.c_void_p(self.address))
        elif r != 0:
            raise OSError(r, "pthread_mutex_lock")

    def unlock(self):
        libc.pthread_mutex_unlock(ctypes.c_void_p(self.address))


def read_field(block, name):
    offset, kind, size = FIELDS[name]
    raw = block[offset:offset + size]
    if kind == "u32":
        return struct.unpack("<I", raw)[0]
    if kind == "u32[]":
        return list(struct.unpack("<255I", raw))
    end = raw.find(b"\0")
    return raw[: end if end >= 0 else size].decode("latin-1")


def dump(block):
    out = {name: read_field(block, name) for name in FIELDS}
    count = out["DetailCodeCount"]
    out["DetailCodes"] = out["DetailCodes"][: min(count, 255)]
    out["WarningCodes"] = out["WarningCodes"][: min(out["WarningCodeCount"], 255)]
    print(json.dumps(out, sort_keys=True))


def run_commands(block, mutex, args):
    while args:
        command = args.pop(0)
        if command == "hold-and-die":
            mutex.lock()
            sys.stdout.flush()
            os._exit(3)
        if command == "hold":
            mutex.lock()
            print("held", flush=True)
            sys.stdin.read()
            mutex.unlock()
            continue
        mutex.lock()
        try:
            if command == "dump":
                dump(block)
            elif command == "set":
                name, value = args.pop(0), int(args.pop(0), 0)
                offset = FIELDS[name][0]
                block[offset:offset + 4] = struct.pack("<I", value)
            elif command == "text":
                name, text = args.pop(0), args.pop(0).encode("latin-1")
                offset, _, size = FIELDS[name]
                block[offset:offset + size] = text[:size].ljust(size, b"\0")
            else:
                print("unknown command " + command, file=sys.stderr)
                return 2
        finally:
            mutex.unlock()
    sys.stdout.flush()
    return 0


def log_warning(block, action):
    count = min(read_field(block, "WarningCodeCount"), 255)
    codes = read_field(block, "WarningCodes")[:count]
    with open("warnings.log", "a") as log:
        log.write(json.dumps({"codes": codes, "action": action}) + "\n")


def set_word(block, name, value):
    offset = FIELDS[name][0]
    block[offset:offset + 4] = struct.pack("<I", value)


def serve_warning(block, mutex, action):
    """One pass over the block: handles a warning raised and not yet shown.

    The log is written before the mutex goes back: a test that lets the
    monitor's clock run once the block shows the answer reads the log next,
    and must find it there however late this program is scheduled."""
    mutex.lock()
    if read_field(block, "WarningRequest") != 1 or read_field(block, "WarningSeen") != 0:
        mutex.unlock()
        return
    set_word(block, "WarningSeen", 1)
    if action[0] == "answer":
        set_word(block, "WarningAnswer", int(action[1]))
        set_word(block, "WarningRequest", 0)
    log_warning(block, action[0])
    if action[0] == "seen-die-holding":
        os._exit(4)
    mutex.unlock()
    if action[0] == "seen-die":
        os._exit(4)


def started_by_monitor(argv):
    fds = sorted(int(f) for f in os.listdir("/proc/self/fd"))
    with open("started.log", "a") as log:
        log.write(json.dumps({"argv": argv[1:], "cwd": os.getcwd(), "fds": fds, "pid": os.getpid()}) + "\n")
    conf = {"run": [], "warn": None}
    stay = False
    with open("status_program.conf") as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            if words[0] == "stay":
                stay = True
            elif words[0] == "run":
                conf["run"].append(words[1:])
            elif words[0] == "warn":
                conf["warn"] = words[1:]
            else:
                conf[words[0]] = " ".join(words[1:])
    block_fd = os.open(conf["block"], os.O_RDWR)
    fcntl.flock(block_fd, fcntl.LOCK_SH)
    block = mmap.mmap(block_fd, BLOCK_SIZE)
    mutex = Mutex(conf["mutex"])
    for command in conf["run"]:
        run_commands(block, mutex, list(command))
    deadline = time.time() + 120
    while stay and not os.path.exists("stop") and time.time() < deadline:
        if conf["warn"]:
            serve_warning(block, mutex, conf["warn"])
        time.sleep(0.005)
    with open("ended.log", "a") as log:
        log.write("ended\n")
    return 0


def main(argv):
    if len(argv) >= 2 and argv[1] == "EXEC2LM":
        return started_by_monitor(argv)
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    block_fd = os.open(argv[1], os.O_RDWR)
    fcntl.flock(block_fd, fcntl.LOCK_SH)
    block = mmap.mmap(block_fd, BLOCK_SIZE)
    mutex = Mutex(argv[2])
    return run_commands(block, mutex, argv[3:])

if __name__ == "__main__":
    sys.exit(main(sys.argv))
