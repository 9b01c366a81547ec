#!/usr/bin/env python3
"""Runs every example command of the READMEs, as a user would from the
checkout, on the sample printers of samples/, and then finds samples/ byte
for byte as it was and nothing new at the top of the checkout.

Every span in backquotes that starts with a host's name is either a command
of EXAMPLES (run once or more with concrete arguments: outputs go to a
folder of the test's own) or a mere name of NAMES; a new example in a README
fails the test until it is added here.

usage: readme_examples.py BIN SOURCE"""

import glob
import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

HOSTS = ("xpsrip", "drvui", "gdijob", "pshost", "lmhost", "wcsplugin", "fakeprinter")

# Spans that name a host, a command or an option rather than show one to run.
NAMES = {
    "wcsplugin", "xpsrip", "lmhost", "fakeprinter", "drvui", "pshost", "gdijob", "pshost ui", "pshost render",
    "drvui sheet", "drvui ticket", "drvui xps sheet", "gdijob --devmode", "gdijob --ui ZEBJ_UI", "gdijob --png",
}

C8850, M3100 = "samples/printer-zebj-c8850", "samples/printer-zebj-m3100"
STRATA_GDI, PS = "samples/printer-strata-gdi", "samples/printer-ps"
XPS_PCL, XPS_STRATA = "samples/printer-pcl", "samples/printer-strata"
# The XPS plug-in's printers (no sample printer carries the plug-in): copies
# of its fixtures, made in the test's own folder.
XC9600, XV5500, XPS_CORE = "{o}/printer-xc9600", "{o}/printer-xv5500", "{o}/printer-xps-core"
PS_UI = f"pshost ui --printer {PS} --items {PS}/sample-items.txt"

# README span -> commands (run in the checkout; {o} is the test's own folder,
# {accept} a sheet script that accepts, {duplex} one that also switches the
# duplex unit). A command is (line, expected status).
EXAMPLES = {
    "xpsrip [--printer DIR] [--ticket FILE] [--filter pcl|strata] INPUT.xps -o OUTPUT": [
        "xpsrip samples/sample.xps -o {o}/default.pcl",
        f"xpsrip --printer {XPS_PCL} --filter pcl samples/sample.xps -o {{o}}/sample.pcl",
        f"xpsrip --printer {XPS_STRATA} --filter strata --ticket samples/sample/Metadata/Job_PT.xml samples/sample.xps "
        "-o {o}/sample.str",
    ],
    "fakeprinter --job FILE": ["FAKEPRINTER"],
    "lmhost --monitor ZRDMN075 --printer NAME --printer-dir DIR --port USB001 --target tcp:127.0.0.1:PORT --job FILE": [
        f"lmhost --monitor ZRDMN075 --printer Sample --printer-dir {XPS_PCL} --port USB001 "
        "--target tcp:127.0.0.1:{port} --job {o}/sample.pcl"],
    "drvui defaults PRINTER [--in DEVMODE] [--mode BITS] -o DEVMODE": [
        f"drvui defaults {C8850} -o {{o}}/c8850.dm",
        f"drvui defaults {C8850} --in {{o}}/c8850.dm --mode 10 -o {{o}}/c8850-merged.dm",
        f"drvui defaults {M3100} -o {{o}}/m3100.dm",
        f"drvui defaults {STRATA_GDI} -o {{o}}/strata.dm",
    ],
    "drvui convert IN OUT --mode 1|2|4": [
        "drvui convert {o}/c8850.dm {o}/c8850-converted.dm --mode 1 --like {o}/m3100.dm",
        "drvui convert {o}/c8850.dm {o}/c8850-351.dm --mode 2",
        f"drvui convert {{o}}/c8850.dm {{o}}/c8850-driver.dm --mode 4 --printer {C8850}",
    ],
    "drvui caps PRINTER CODE": [f"drvui caps {C8850} 2", f"drvui caps {STRATA_GDI} 2"],
    "drvui jobattrs PRINTER DEVMODE": [f"drvui jobattrs {C8850} {{o}}/c8850.dm"],
    "drvui show DEVMODE": ["drvui show {o}/c8850.dm"],
    "drvui sheet PRINTER [--device] [--in DEVMODE] --script FILE [-o DEVMODE]": [
        f"drvui sheet {C8850} --in {{o}}/c8850.dm --script {{accept}} -o {{o}}/sheet.dm",
        f"drvui sheet {C8850} --device --script {{duplex}}",
        f"drvui sheet {STRATA_GDI} --device --script {{duplex}}",
    ],
    "drvui sheet ... --png DIR": [f"drvui sheet {C8850} --script {{accept}} --png {{o}}/png"],
    # Without a display each says so and exits with status 2.
    "drvui sheet samples/printer-zebj-c8850 --window -o my.dm": [("drvui sheet samples/printer-zebj-c8850 --window -o my.dm", 2)],
    "drvui xps sheet PRINTER --window": [(f"drvui xps sheet {XC9600} --window", 2)],
    "pshost ui ... --window": [(f"{PS_UI} --window", 2)],
    "drvui ticket PRINTER fromdevmode DEVMODE -o T.xml": [
        f"drvui ticket {C8850} fromdevmode {{o}}/c8850.dm -o {{o}}/c8850.xml"],
    "drvui ticket PRINTER caps [--ticket T.xml] -o CAPS.xml": [
        f"drvui ticket {C8850} caps -o {{o}}/caps.xml",
        f"drvui ticket {C8850} caps --ticket {{o}}/c8850.xml -o {{o}}/caps-ticket.xml",
    ],
    "drvui ticket PRINTER todevmode T.xml [--in DEVMODE] -o DEVMODE": [
        f"drvui ticket {C8850} todevmode {{o}}/c8850.xml --in {{o}}/c8850.dm -o {{o}}/ticket.dm"],
    "drvui event PRINTER initialize|refresh|upgrade": [
        f"drvui event {C8850} initialize", f"drvui event {C8850} refresh", f"drvui event {C8850} upgrade",
        f"drvui event {STRATA_GDI} initialize",
    ],
    "gdijob --printer DIR --ui ZEBJ_UI [--png PREFIX] SCRIPT -o JOB": [
        f"gdijob --printer {C8850} --ui ZEBJ_UI --png {{o}}/ui samples/gdi/sample-page.txt -o {{o}}/ui.pcl"],
    "drvui xps devmode PRINTER default|convert|merge [--in FILE] -o FILE": [
        f"drvui xps devmode {XC9600} default -o {{o}}/xps.dm",
        f"drvui xps devmode {XC9600} convert --in {{o}}/xps.dm -o {{o}}/xps-converted.dm",
        f"drvui xps devmode {XV5500} default -o {{o}}/xps-pcl.dm",
        f"drvui xps devmode {XV5500} merge --in {{o}}/xps-pcl.dm -o {{o}}/xps-merged.dm",
    ],
    "drvui xps event PRINTER initialize|attributes": [
        f"drvui xps event {XC9600} initialize", f"drvui xps event {XV5500} attributes"],
    "drvui xps caps PRINTER CODE": [f"drvui xps caps {XC9600} 2"],
    "drvui xps sheet PRINTER [--device] --script FILE [-o FILE]": [
        f"drvui xps sheet {XC9600} --script {{accept}} -o {{o}}/xps-sheet.dm",
        f"drvui xps sheet {XV5500} --device --script {{accept}}",
    ],
    "drvui xps export PRINTER config|notify": [
        f"drvui xps export {XC9600} config", f"drvui xps export {XV5500} notify"],
    "drvui sheet samples/printer-strata-gdi --script FILE": [f"drvui sheet {STRATA_GDI} --script {{accept}}"],
    "drvui sheet samples/printer-strata-gdi --script driver/strata/ui/tests/whole_sheet.txt -o DEVMODE": [
        f"drvui sheet {STRATA_GDI} --script driver/strata/ui/tests/whole_sheet.txt -o {{o}}/whole.dm"],
    "gdijob --module ZEHS_UM --devmode DEVMODE": [
        f"gdijob --printer {STRATA_GDI} --module ZEHS_UM --devmode {{o}}/strata.dm {STRATA_GDI}/sample-job.txt "
        "-o {o}/devmode.str"],
    "drvui xps ticket PRINTER caps|todevmode|fromdevmode": [
        f"drvui xps ticket {XC9600} caps -o {{o}}/xps-caps.xml",
        f"drvui xps ticket {XC9600} fromdevmode {{o}}/xps.dm -o {{o}}/xps-ticket.xml",
        f"drvui xps ticket {XC9600} todevmode {{o}}/xps-ticket.xml --in {{o}}/xps.dm -o {{o}}/xps-from-ticket.dm",
    ],
    "drvui xps docevent PRINTER --ticket T --job N|new -o OUT": [
        f"drvui xps docevent {XC9600} --ticket {{o}}/xps-ticket.xml --job new -o {{o}}/docevent.out"],
    "gdijob --printer DIR --ui ZEXW_UI --dump DM SCRIPT -o JOB": [
        f"gdijob --printer {XPS_CORE} --ui ZEXW_UI --dump {{o}}/dump.dm samples/gdi/sample-page.txt -o {{o}}/zexw.job"],
    "gdijob --devices": [f"gdijob --printer {C8850} --devices", f"gdijob --printer {STRATA_GDI} --module ZEHS_UM --devices"],
    "gdijob --printer samples/printer-strata-gdi --module ZEHS_UM --model banding samples/printer-strata-gdi/sample-job.txt -o JOB": [
        f"gdijob --printer {STRATA_GDI} --module ZEHS_UM --model banding {STRATA_GDI}/sample-job.txt -o {{o}}/banding.str"],
    "gdijob --printer samples/printer-strata-gdi --module ZEHS_UM --model device tools/gdijob/tests/strata_device_page.txt -o JOB": [
        # With overlay.bmp and form.bmp beside the script.
        f"gdijob --printer {STRATA_GDI} --module ZEHS_UM --model device {{o}}/page/strata_device_page.txt "
        "-o {o}/device.str"],
    "gdijob --printer samples/printer-strata-gdi --module ZEHS_UM --model banding --colour samples/printer-strata-gdi/sample-job.txt -o JOB": [
        f"gdijob --printer {STRATA_GDI} --module ZEHS_UM --model banding --colour {STRATA_GDI}/sample-job.txt "
        "-o {o}/colour.str"],
    "pshost ui --printer DIR --items FILE [--script FILE] [--devmode-out FILE]": [
        f"{PS_UI} --script {PS}/sample-sheet.txt --devmode-out {{o}}/ps.dm"],
    "pshost ui ... --device [--press]": [f"{PS_UI} --device", f"{PS_UI} --device --press"],
    "pshost ui --device": [f"{PS_UI} --device"],
    "pshost render --printer DIR [--devmode FILE] [--features FILE] DOC.ps -o JOB": [
        f"pshost render --printer {PS} samples/sample.ps -o {{o}}/plain.prn",
        f"pshost render --printer {PS} --devmode {{o}}/ps.dm samples/sample.ps -o {{o}}/sample-ps.prn",
    ],
    "pshost docevent --printer DIR --job N [--hold MS]": [f"pshost docevent --printer {PS} --job 7"],
    "pshost event --printer DIR [--section NAME]": [f"pshost event --printer {PS}"],
}


def write_black_bmp(path, w, h):
    """A 1-bit BMP, every pixel black (bottom-up, BI_RGB)."""
    stride = (w + 31) // 32 * 4
    head = b"BM" + struct.pack("<IHHI", 62 + stride * h, 0, 0, 62)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 1, 0, stride * h, 2835, 2835, 2, 0)
    with open(path, "wb") as f:
        f.write(head + info + b"\x00\x00\x00\x00\xff\xff\xff\x00" + b"\x00" * (stride * h))


def spans(source):
    """The host spans of every README, each once, in the order found."""
    found = []
    for readme in sorted(glob.glob(os.path.join(source, "**", "README.md"), recursive=True)):
        rel = os.path.relpath(readme, source)
        if rel.startswith("build") or rel.startswith("out"):
            continue
        with open(readme, encoding="utf-8") as f:
            text = re.sub(r"```.*?```", "", f.read(), flags=re.S)
        for m in re.finditer(r"`([^`]+)`", text):
            span = " ".join(m.group(1).split())
            if span.split(" ")[0] in HOSTS and span not in found:
                found.append(span)
    return found


def tree(source):
    """Every file under samples/ with a digest, and the names at the top of
    the checkout (where a command's relative output would land)."""
    state = {name: "entry" for name in os.listdir(source)}
    for top, dirs, files in os.walk(os.path.join(source, "samples")):
        for name in files + [d for d in dirs if os.path.islink(os.path.join(top, d))]:
            path = os.path.join(top, name)
            rel = os.path.relpath(path, source)
            if os.path.islink(path):
                state[rel] = "link " + os.readlink(path)
            else:
                with open(path, "rb") as f:
                    state[rel] = hashlib.sha256(f.read()).hexdigest()
    return state


def main():
    bin_dir, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    failures = []
    missing = [s for s in spans(source) if s not in EXAMPLES and s not in NAMES]
    for s in missing:
        failures.append(f"a README example this test does not run: `{s}`")

    before = tree(source)
    work = tempfile.mkdtemp(prefix="ze-readme-")
    env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""),
               ZE_MACHINE_ROOT=os.path.join(work, "machine"), XDG_DATA_HOME=os.path.join(work, "data"))
    for v in ("DISPLAY", "WAYLAND_DISPLAY", "ZE_MODULE_PATH"):
        env.pop(v, None)
    scripts = {"accept": os.path.join(work, "accept.txt"), "duplex": os.path.join(work, "duplex.txt")}
    with open(scripts["accept"], "w") as f:
        f.write("accept\n")
    with open(scripts["duplex"], "w") as f:
        f.write("option duplex\naccept\n")
    for name in ("printer-xc9600", "printer-xv5500"):
        shutil.copytree(os.path.join(source, "xpsplugin/testdata", name), os.path.join(work, name))
    shutil.copytree(os.path.join(source, "tools/gdijob/tests/printer-xps-core"), os.path.join(work, "printer-xps-core"))
    for name in ("printer-xc9600", "printer-xv5500", "printer-xps-core"):
        os.makedirs(os.path.join(work, name, "driver"), exist_ok=True)
        for f in os.listdir(os.path.join(source, "xpsplugin/testdata/driver")):
            shutil.copy(os.path.join(source, "xpsplugin/testdata/driver", f), os.path.join(work, name, "driver", f))
    os.makedirs(os.path.join(work, "page"))
    shutil.copy(os.path.join(source, "tools/gdijob/tests/strata_device_page.txt"), os.path.join(work, "page"))
    for name in ("overlay.bmp", "form.bmp"):
        write_black_bmp(os.path.join(work, "page", name), 200, 100)
    fake = None
    try:
        commands = []
        for span in EXAMPLES:
            for c in EXAMPLES[span]:
                commands.append(c if isinstance(c, tuple) else (c, 0))
        port = None
        for line, status in commands:
            if line == "FAKEPRINTER":
                fake = subprocess.Popen(["fakeprinter", "--job", os.path.join(work, "fake.job")], env=env,
                                        stdout=subprocess.PIPE, text=True)
                link = fake.stdout.readline().split()
                fake.stdout.readline()
                port = link[1] if len(link) == 2 and link[0] == "link" else None
                if port is None:
                    failures.append("fakeprinter printed no link port")
                continue
            cmd = line.format(o=work, port=port, **scripts)
            r = subprocess.run(cmd, shell=True, cwd=source, env=env, capture_output=True, text=True,
                               stdin=subprocess.DEVNULL, timeout=300)
            if r.returncode != status:
                failures.append(f"`{cmd}` exited with {r.returncode} (not {status}):\n{r.stdout[-1500:]}{r.stderr[-1500:]}")
        if fake is not None and port is not None:
            with open(os.path.join(work, "sample.pcl"), "rb") as f:
                sent = f.read()
            for _ in range(100):
                if os.path.exists(os.path.join(work, "fake.job")) and os.path.getsize(os.path.join(work, "fake.job")) >= len(sent):
                    break
                time.sleep(0.05)
            with open(os.path.join(work, "fake.job"), "rb") as f:
                if sent not in f.read():
                    failures.append("the fake printer did not receive the job lmhost sent")
    finally:
        if fake is not None:
            fake.terminate()
            fake.wait()
        shutil.rmtree(work, ignore_errors=True)

    after = tree(source)
    for path in sorted(set(before) | set(after)):
        if before.get(path) != after.get(path):
            what = "added" if path not in before else "removed" if path not in after else "changed"
            failures.append(f"the examples {what} {path}")
    for f in failures:
        print(f)
    print(f"{len(EXAMPLES)} example forms run; {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
