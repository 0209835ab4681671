#!/usr/bin/python3
"""Tests panelhost's command line from the outside, as a user meets it.

Every bad input is one row of BAD_INPUTS: the command line, the exit code it must end with, a
phrase its message must contain, and the files it may leave. One loop runs them all against a
work directory of awkward paths (a directory, a FIFO, the null and the full device, a module of
another machine, a link to a module, users' files, a user's own "*.partial" file) and checks
after each that nothing new was left but the files allowed and nothing a path names was
replaced; a command that hangs or crashes fails.

The devices are nodes of their own in the work directory, so that a host that replaced a device
(as one run by root once did) replaces those and not the machine's /dev/null. Where no node can
be made, a user other than root is given the machine's devices, which it cannot replace; root
then skips the cases that write to a device. Then the good runs: pictures of the right size,
several modules at once (pictures and animations), a trace written through a symbolic link, into a FIFO and to standard
output as the run goes, ids in hex, and a run stopped with Ctrl-C leaving nothing behind.

usage: command_line_test.py --panelhost PROGRAM --clock MODULE --hsi MODULE --scenario FILE
                            --work DIR
"""

import argparse
import hashlib
import json
import os
import shutil
import signal
import stat
import struct
import subprocess
import sys
import select
import time
from dataclasses import dataclass, field

TIMEOUT = 120  # seconds; a run under the sanitizers is slow, a hang is endless
EM_AARCH64 = 183


@dataclass
class Case:
    name: str
    arguments: list
    exit_code: int
    phrase: str
    leaves: list = field(default_factory=list)  # files it may write, relative to the work dir
    stdout: str = None  # a file standard output is written to, else a pipe


BAD_INPUTS = [
    # Arguments that used to crash or blame the wrong thing.
    Case("no arguments", [], 2, "usage: panelhost COMMAND"),
    Case("unknown command", ["frob"], 2, "unknown command 'frob'"),
    Case("two modules to run", ["run", "{clock}", "{clock}"], 2,
         "The following argument was not expected: {clock}"),
    Case("an extra argument to run", ["run", "{clock}", "--frames", "2", "extra"], 2,
         "not expected: extra"),
    Case("an extra argument to info", ["info", "{clock}", "--json", "extra"], 2,
         "cannot load the module extra: there is no such file"),
    Case("no module to info", ["info"], 2, "MODULE is required"),
    Case("an option as a file name", ["run", "{clock}", "--output", "--frames", "3"], 2,
         "--output: needs a value, not the option '--frames'"),
    Case("an option as a report file", ["validate", "--json", "--level", "1", "{clock}"], 2,
         "--json: needs a value, not the option '--level'"),
    Case("several pictures into one file", ["render", "{clock}", "{hsi}", "--output", "x.png"],
         2, "several modules are drawn into a directory, and there is no directory x.png"),
    Case("two pictures of one name", ["render", "{clock}", "{clock}", "--output", "dir"], 2,
         "would both be drawn into dir/QX_Classic_Timepiece.png"),
    Case("no output", ["render", "{clock}"], 2,
         "render needs --output FILE.png or --animate FILE.webp"),
    Case("an animation of another format", ["render", "{clock}", "--frames", "2", "--animate",
                                            "animation.gif"], 2,
         "--animate writes an animated WebP picture: name it FILE.webp, not 'animation.gif'"),
    Case("an animation rate out of range", ["render", "{clock}", "--rate", "0", "--animate",
                                            "animation.webp"], 2,
         "--rate: must be a whole number from 1 to 60, not '0'"),
    Case("an animation into a missing directory", ["render", "{clock}", "--output", "out.png",
                                                   "--animate", "no_such_dir/animation.webp"],
         2, "cannot write no_such_dir/animation.webp: there is no directory no_such_dir"),
    Case("a picture and an animation of one name", ["render", "{clock}", "--output", "x.webp",
                                                    "--animate", "x.webp"], 2,
         "--output and --animate both name x.webp"),
    Case("no cell", ["sheet", "--output", "x.png"], 2, "CELL is required"),
    # Outputs that must not be replaced, and outputs that cannot be written.
    Case("the null device", ["run", "{clock}", "--output", "{null}"], 0, ""),
    Case("a full device", ["run", "{clock}", "--output", "{full}"], 1,
         "cannot write {full}: No space left on device"),
    Case("a full standard output", ["run", "{clock}"], 1,
         "cannot write standard output: No space left on device", stdout="{full}"),
    Case("info to a full standard output", ["info", "{clock}"], 1,
         "cannot write standard output", stdout="{full}"),
    Case("the module itself", ["run", "{clock}", "--output", "{clock}"], 2,
         "it is an input of this command"),
    Case("the module through a link", ["run", "link_to_clock.so", "--output", "{clock}"], 2,
         "it is an input of this command (link_to_clock.so)"),
    Case("the scenario file", ["render", "{clock}", "--scenario", "scenario.scn", "--output",
                               "scenario.scn"], 2, "it is an input of this command"),
    Case("a directory", ["run", "{clock}", "--output", "dir"], 2,
         "cannot write dir: it is a directory"),
    Case("a missing directory", ["run", "{clock}", "--output", "no_such_dir/x.jsonl"], 2,
         "cannot write no_such_dir/x.jsonl: there is no directory no_such_dir"),
    Case("a directory no file can be made in", ["render", "{clock}", "--output",
                                                "/proc/panelhost.png"], 1,
         "cannot write /proc/panelhost.png: cannot create a file in /proc:"),
    Case("a validator report into a directory", ["validate", "--level", "1", "--json", "dir",
                                                 "{clock}"], 2, "it is a directory"),
    # Inputs that are not what they must be.
    Case("a directory as module", ["info", "dir"], 2,
         "cannot load the module dir: it is a directory"),
    Case("a FIFO as module", ["run", "fifo"], 2, "cannot load the module fifo: it is a FIFO"),
    Case("a device as module", ["render", "/dev/null", "--output", "x.png"], 2,
         "cannot load the module /dev/null: it is a device"),
    Case("a module of another machine", ["info", "arm.so"], 1,
         "arm.so: cannot load the module: built for aarch64 (64-bit ARM)"),
    Case("a module of another machine to validate", ["validate", "--level", "1", "arm.so"], 1,
         "built for aarch64"),
    Case("a file that is no module", ["run", "junk.so"], 1,
         "junk.so: cannot load the module: not an ELF file"),
    Case("a file that is no DLL, to validate", ["validate", "--level", "1", "junk.dll"], 1,
         "junk.dll: cannot load the module: the file is truncated"),
    Case("a directory as module to validate", ["validate", "--level", "1", "dir"], 2,
         "cannot load the module dir: it is a directory"),
    Case("a file as directory of modules", ["validate", "--modules-in", "{clock}"], 2,
         "cannot read the directory {clock}: it is a file"),
    Case("a directory as scenario", ["run", "{clock}", "--scenario", "dir"], 2,
         "cannot read the scenario file dir: it is a directory"),
    Case("a FIFO as scenario", ["run", "{clock}", "--scenario", "fifo"], 2,
         "cannot read the scenario file fifo: it is a FIFO"),
    Case("a missing scenario in a cell", ["sheet", "{clock}:no_such.scn", "--output", "x.png"],
         2, "cannot read the scenario file no_such.scn: there is no such file"),
    Case("a FIFO as module to serve", ["serve", "fifo"], 2,
         "cannot load the module fifo: it is a FIFO"),
    # Values.
    Case("an empty address", ["serve", "--bind", "", "--port", "0"], 2,
         "--bind: needs an address"),
    Case("a scale out of range", ["render", "{clock}", "--scale", "4", "--output", "x.png"], 2,
         "--scale: must be a whole number from 1 to 3, not '4'"),
    Case("a port out of range", ["serve", "--port", "70000"], 2,
         "--port: must be a whole number from 0 to 65535"),
    Case("a host variable without its value", ["run", "{clock}", "--var", "3:10"], 2,
         "--var expects A=B, not '3:10'"),
    Case("a token that is no number", ["run", "{clock}", "--var", "hour=10"], 2,
         "a token must be a whole number, not 'hour'"),
    Case("an x87 precision there is not", ["run", "{clock}", "--x87-precision", "25"], 2,
         "--x87-precision: must be 24, 53 or 64 bits, not '25'"),
    Case("too many panel updates", ["run", "{clock}", "--frames", "10000001"], 2,
         "frames 10000001 is out of range"),
    Case("an unknown group", ["validate", "--group", "nope", "{clock}"], 2,
         "unknown group 'nope'"),
    Case("a named variable nobody published", ["run", "{hsi}", "--named", "movement=3"], 2,
         "--named movement=3: no module has published a named variable \"movement\""),
    # Warnings: the command does its work and says what had no effect.
    Case("a host variable the gauge does not read", ["run", "{clock}", "--var", "99999=5",
                                                     "--output", "out.jsonl"], 0,
         "--var 99999=5: QX_Classic_Timepiece does not read host variable 99999 (it reads 3, 4, 5)",
         leaves=["out.jsonl"]),
    Case("a step after the last panel update", ["render", "{clock}", "--step", "at 5 var 74 5",
                                                "--output", "out.png"], 0,
         "--step 'at 5 var 74 5': the step is for panel update 5, but the run ends after 1",
         leaves=["out.png"]),
]


def fail(message):
    print(f"FAILED: {message}", file=sys.stderr)
    fail.count += 1


fail.count = 0


def device_nodes(work):
    """The null and the full device to write to, or None where none is safe to use."""
    nodes = {"null": os.path.join(work, "null"), "full": os.path.join(work, "full")}
    try:
        os.mknod(nodes["null"], stat.S_IFCHR | 0o666, os.makedev(1, 3))
        os.mknod(nodes["full"], stat.S_IFCHR | 0o666, os.makedev(1, 7))
        with open(nodes["null"], "wb") as null:
            null.write(b"nothing")
        return nodes
    except OSError:
        for node in nodes.values():
            if os.path.lexists(node):
                os.remove(node)
    if os.geteuid() != 0:
        return {"null": "/dev/null", "full": "/dev/full"}
    return None


def make_fixture(work, clock):
    """The work directory with its awkward paths; answers the devices to use."""
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "dir"))
    os.mkfifo(os.path.join(work, "fifo"))
    with open(clock, "rb") as file:
        module = bytearray(file.read())
    module[18:20] = struct.pack("<H", EM_AARCH64)  # e_machine
    with open(os.path.join(work, "arm.so"), "wb") as file:
        file.write(module)
    files = {
        "junk.so": b"not a module\n" * 16,
        "junk.dll": b"MZ, but not a module",
        "user_trace.jsonl": b"a user's own trace\n",
        "trace.jsonl.partial": b"a user's own file\n",
        "out.png.partial": b"another user's own file\n",
    }
    for name, content in files.items():
        with open(os.path.join(work, name), "wb") as file:
            file.write(content)
    os.chmod(os.path.join(work, "user_trace.jsonl"), 0o640)
    os.symlink(os.path.abspath(clock), os.path.join(work, "link_to_clock.so"))
    os.symlink("user_trace.jsonl", os.path.join(work, "link.jsonl"))
    return device_nodes(work)


def snapshot(work):
    """What every path in the work directory (and the machine's null and full device) is,
    and holds."""
    state = {}
    paths = ["/dev/null", "/dev/full"]
    for root, dirs, files in os.walk(work):
        paths += [os.path.join(root, name) for name in dirs + files]
    for path in paths:
        info = os.lstat(path)
        if stat.S_ISLNK(info.st_mode):
            state[path] = ("link", os.readlink(path))
        elif stat.S_ISREG(info.st_mode):
            with open(path, "rb") as file:
                digest = hashlib.sha256(file.read()).hexdigest()
            state[path] = ("file", stat.S_IMODE(info.st_mode), digest)
        else:
            state[path] = (stat.S_IFMT(info.st_mode), stat.S_IMODE(info.st_mode))
    return state


def run(panelhost, arguments, work, stdout=None):
    """Runs the program in the work directory, its standard output into `stdout` or a pipe."""
    sink = open(stdout, "wb") if stdout else None
    try:
        return subprocess.run([panelhost] + arguments, cwd=work, stdin=subprocess.DEVNULL,
                              stdout=sink or subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=TIMEOUT)
    finally:
        if sink:
            sink.close()


def check_bad_inputs(options, paths):
    work = options.work
    before = snapshot(work)
    for case in BAD_INPUTS:
        texts = case.arguments + [case.phrase, case.stdout or ""]
        if "null" not in paths and any("{null}" in t or "{full}" in t for t in texts):
            print(f"skipped: {case.name}: no device node can be made here", file=sys.stderr)
            continue
        arguments = [argument.format(**paths) for argument in case.arguments]
        phrase = case.phrase.format(**paths)
        stdout = case.stdout.format(**paths) if case.stdout else None
        try:
            result = run(options.panelhost, arguments, work, stdout)
        except subprocess.TimeoutExpired:
            fail(f"{case.name}: still running after {TIMEOUT} s")
            continue
        message = result.stderr.decode(errors="replace")
        if result.returncode < 0:
            fail(f"{case.name}: killed by signal {-result.returncode}: {message}")
        elif result.returncode != case.exit_code:
            fail(f"{case.name}: exit {result.returncode}, expected {case.exit_code}: {message}")
        if phrase not in message:
            fail(f"{case.name}: the message does not say '{phrase}':\n{message}")
        after = snapshot(work)
        allowed = {os.path.join(work, name) for name in case.leaves}
        for path in sorted(set(before) | set(after)):
            if path in allowed and path not in before:
                continue
            if before.get(path) != after.get(path):
                what = "left" if path not in before else "removed" if path not in after \
                    else "changed"
                fail(f"{case.name}: {what} {path}")
        for path in allowed:
            if os.path.lexists(path):
                os.remove(path)


def png_size(path):
    with open(path, "rb") as file:
        header = file.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", header[16:24])


def expect_run(panelhost, arguments, work, name):
    result = run(panelhost, arguments, work)
    if result.returncode != 0:
        fail(f"{name}: exit {result.returncode}: {result.stderr.decode(errors='replace')}")
    return result


def check_pictures(options, paths):
    panelhost, work = options.panelhost, options.work
    for name, extra, size in [("clock", [], (272, 271)), ("clock_scale_3", ["--scale", "3"],
                                                          (816, 813))]:
        picture = os.path.join(work, name + ".png")
        expect_run(panelhost, ["render", paths["clock"], "--scenario", paths["scenario"]] + extra
                   + ["--output", picture], work, name)
        if png_size(picture) != size:
            fail(f"{name}: picture of {png_size(picture)}, expected {size}")
    sheet = os.path.join(work, "sheet.png")
    expect_run(panelhost, ["sheet", f"{paths['clock']}:{paths['scenario']}", paths["hsi"],
                           "--scale", "2", "--output", sheet], work, "sheet")
    if png_size(sheet) is None:
        fail("sheet: no PNG picture written")
    # Several modules drawn into a directory, each under its gauge name, as a picture and an
    # animation.
    expect_run(panelhost, ["render", paths["clock"], paths["hsi"], "--frames", "2", "--output",
                           "dir", "--animate", "dir"], work, "render into a directory")
    for gauge, size in [("QX_Classic_Timepiece", (272, 271)), ("QX_Heli_Courseplot", (294, 314))]:
        picture = os.path.join(work, "dir", gauge + ".png")
        if png_size(picture) != size:
            fail(f"render into a directory: {picture} is {png_size(picture)}, expected {size}")
        with open(os.path.join(work, "dir", gauge + ".webp"), "rb") as file:
            header = file.read(16)
        if header[:4] != b"RIFF" or header[8:12] != b"WEBP":
            fail(f"render into a directory: no WebP animation of {gauge}")


def check_records(options, paths):
    result = expect_run(options.panelhost, ["info", paths["clock"], paths["hsi"], "--json"],
                        options.work, "info of two modules")
    names = [records["header"]["gauge_name"] for records in json.loads(result.stdout)]
    if names != ["QX_Classic_Timepiece", "QX_Heli_Courseplot"]:
        fail(f"info of two modules: gauges {names}")
    result = expect_run(options.panelhost, ["--version"], options.work, "--version")
    if not result.stdout.startswith(b"panelhost "):
        fail(f"--version: {result.stdout!r}")


def check_traces(options, paths):
    panelhost, work = options.panelhost, options.work
    # Through a symbolic link: the file it points to is replaced, the link stays a link, the
    # file keeps its permissions and a user's "*.partial" file is left alone.
    expect_run(panelhost, ["run", paths["hsi"], "--click", "10,250", "--output", "link.jsonl"],
               work, "trace through a link")
    link = os.path.join(work, "link.jsonl")
    target = os.path.join(work, "user_trace.jsonl")
    if not os.path.islink(link) or os.readlink(link) != "user_trace.jsonl":
        fail("trace through a link: the link was replaced")
    with open(target, encoding="utf-8") as file:
        lines = [json.loads(line) for line in file]
    if stat.S_IMODE(os.stat(target).st_mode) != 0o640:
        fail("trace through a link: the file lost its permissions")
    events = [line["id"] for line in lines if line["event"] == "trigger_key_event"]
    if events != ["0x10158"]:
        fail(f"trace through a link: key events {events}, expected ['0x10158'] in hex")
    with open(os.path.join(work, "trace.jsonl.partial"), "rb") as file:
        if file.read() != b"a user's own file\n":
            fail("trace through a link: a user's trace.jsonl.partial was overwritten")

    # Into a FIFO, line by line as the run goes: the first line comes long before a run of a
    # million panel updates ends. Stopped then, it leaves the FIFO a FIFO.
    fifo = os.path.join(work, "fifo")
    reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    process = subprocess.Popen([panelhost, "run", paths["clock"], "--frames", "1000000",
                                "--output", fifo], cwd=work, stderr=subprocess.DEVNULL)
    first = b""
    deadline = time.monotonic() + TIMEOUT
    while b"\n" not in first and time.monotonic() < deadline:
        if select.select([reader], [], [], 1)[0]:
            first += os.read(reader, 4096)
    if not first.startswith(b'{"frame":0,"event":"service"'):
        fail(f"trace into a FIFO: it began {first[:80]!r}")
    if process.poll() is not None:
        fail("trace into a FIFO: the run ended before its first line was read")
    process.kill()
    process.wait()
    os.close(reader)
    if not stat.S_ISFIFO(os.lstat(fifo).st_mode):
        fail("trace into a FIFO: the FIFO was replaced")

    # Stopped by Ctrl-C while it writes a file: neither the file nor its temporary is left.
    before = set(os.listdir(work))
    # (A shell's background job ignores Ctrl-C, and the host then leaves it ignored.)
    process = subprocess.Popen([panelhost, "run", paths["clock"], "--frames", "1000000",
                                "--output", "stopped.jsonl"], cwd=work, stderr=subprocess.DEVNULL,
                               preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
    deadline = time.monotonic() + TIMEOUT
    while set(os.listdir(work)) == before and time.monotonic() < deadline:
        time.sleep(0.05)
    process.send_signal(signal.SIGINT)
    try:
        process.wait(TIMEOUT)
    except subprocess.TimeoutExpired:
        process.kill()
        fail("a run sent Ctrl-C did not stop")
    left = set(os.listdir(work)) - before
    if left:
        fail(f"a run stopped by Ctrl-C left {sorted(left)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("--panelhost", "--clock", "--hsi", "--scenario", "--work"):
        parser.add_argument(option, required=True)
    options = parser.parse_args()
    options.work = os.path.abspath(options.work)
    options.panelhost = os.path.abspath(options.panelhost)
    paths = {"clock": os.path.abspath(options.clock), "hsi": os.path.abspath(options.hsi),
             "scenario": os.path.abspath(options.scenario)}
    paths.update(make_fixture(options.work, paths["clock"]) or {})
    shutil.copy(paths["scenario"], os.path.join(options.work, "scenario.scn"))
    check_bad_inputs(options, paths)
    check_pictures(options, paths)
    check_records(options, paths)
    check_traces(options, paths)
    print(f"{len(BAD_INPUTS)} bad inputs and the good runs checked, {fail.count} failures")
    return 1 if fail.count else 0


if __name__ == "__main__":
    sys.exit(main())
