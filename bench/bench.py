#!/usr/bin/env python3
"""Drives the upload and download benchmarks on loopback and writes the raw figures, a table
and a picture.

Every comparison is measured side by side in the same run, the sides taking turns
in a rotating order, and reported as the median of several runs: the machine is
shared and noisy, so only ratios taken together mean much.

Started by bench/run.sh, which builds the programs first; see bench/README.md.
"""

import argparse
import ctypes
import datetime
import json
import os
import platform
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

MIB = 1024 * 1024
GIB = 1024 * MIB
MB = 1000 * 1000
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
HERE = os.path.dirname(os.path.abspath(__file__))

# Targets of the upload server.
TARGET_LARGE_VS_LIMIT = 0.95  # against the best of the limit readers
TARGET_LARGE_VS_NGINX = 1.00
TARGET_SMALL_VS_LIMIT = 0.80
# Files the upload page keeps on the way at once; the small-files target is judged on that side.
PAGE_IN_FLIGHT = 2
TARGET_PEAK_RSS = 32 * MIB
# Targets of the download server.
TARGET_SEND_CPU_VS_NGINX = 1.00  # at most
TARGET_SEND_VS_NGINX = 0.95
TARGET_ZIP_VS_BSDTAR = 0.80
# The window's CPU beside the terminal receiver's for the same throttled upload.
TARGET_WINDOW_VS_TERMINAL = 2.0  # at most
LIMIT_WAYS = ("limit", "limit_wb", "limit_splice")


def log(text):
    print(f"[{time.strftime('%H:%M:%S')}] {text}", file=sys.stderr, flush=True)


def load1():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


def cpu_seconds(pid):
    """User + system CPU seconds of a process so far."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # Fields after the name: state is [0]; utime and stime are fields 14 and 15 of the whole line.
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def memory_kib(pid):
    values = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("VmHWM", "VmRSS"):
                values[key] = int(rest.split()[0])
    return values


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_port(port, process, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise RuntimeError(f"server exited with {process.returncode}")
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                return
        except OSError:
            time.sleep(0.05)
    raise RuntimeError(f"nothing listens on 127.0.0.1:{port}")


def clear_folder(folder):
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if os.path.isdir(path) and not os.path.islink(path):
            if name == ".nginx-body":
                continue
            shutil.rmtree(path)
        else:
            os.unlink(path)


def settle(folders, pause):
    """Removes what the last measurement stored and lets the disk finish with it."""
    for folder in folders:
        clear_folder(folder)
    os.sync()
    time.sleep(pause)


def make_random_file(path, size):
    chunk = 16 * MIB
    with open(path, "wb") as f:
        left = size
        while left > 0:
            f.write(os.urandom(min(chunk, left)))
            left -= chunk
        f.flush()
        os.fsync(f.fileno())


def read_once(path):
    """Reads a source file so that every side is sent it from the page cache."""
    with open(path, "rb") as f:
        while f.read(16 * MIB):
            pass


class QuindleProcess:
    """A `quindle` command that prints its address; stopped as a person would, with SIGINT."""

    def __init__(self, binary, arguments, workdir):
        self.output = open(os.path.join(workdir, f"quindle-{time.monotonic_ns()}.out"), "w+")
        self.process = subprocess.Popen(
            [binary, *arguments], stdout=self.output, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
            env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        self.address = self._wait_for_address(" ".join(arguments[:1]))

    def _wait_for_address(self, command):
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError(f"quindle {command} exited with {self.process.returncode}")
            # The process may be in the middle of writing a character.
            with open(self.output.name, "rb") as printed:
                lines = printed.read().decode("utf-8", errors="replace").splitlines()
            for line in lines:
                if line.startswith("http://"):
                    return line.strip()
            time.sleep(0.05)
        raise RuntimeError(f"quindle {command} printed no address")

    @property
    def pid(self):
        return self.process.pid

    def stop(self):
        self.ask_to_stop()
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.output.close()

    def ask_to_stop(self):
        self.process.send_signal(signal.SIGINT)


class Quindle(QuindleProcess):
    def __init__(self, binary, folder, workdir):
        self.folder = folder
        super().__init__(binary, ["receive", "--bind", "127.0.0.1", "--dir", folder], workdir)


class Nginx:
    def __init__(self, folder, workdir, config_name="nginx.conf"):
        self.folder = folder
        self.prefix = os.path.join(workdir, "nginx-" + config_name.split(".")[0])
        os.makedirs(self.prefix, exist_ok=True)
        if config_name == "nginx.conf":
            os.makedirs(os.path.join(folder, ".nginx-body"), exist_ok=True)
        self.port = free_port()
        with open(os.path.join(HERE, config_name)) as f:
            config = f.read()
        # As root the worker would otherwise run as nobody and could not write the folder.
        config = (config.replace("@USER@", "user root;" if os.geteuid() == 0 else "")
                  .replace("@PREFIX@", self.prefix).replace("@ROOT@", folder)
                  .replace("@PORT@", str(self.port)))
        self.config = os.path.join(self.prefix, "nginx.conf")
        with open(self.config, "w") as f:
            f.write(config)
        self.process = subprocess.Popen(
            ["nginx", "-p", self.prefix, "-c", self.config, "-e", os.path.join(self.prefix, "error.log")],
            stdin=subprocess.DEVNULL)
        wait_for_port(self.port, self.process)
        self.address = f"http://127.0.0.1:{self.port}/"

    def worker_pids(self):
        children = f"/proc/{self.process.pid}/task/{self.process.pid}/children"
        with open(children) as f:
            return [int(p) for p in f.read().split()]

    def cpu(self):
        return sum(cpu_seconds(p) for p in [self.process.pid] + self.worker_pids())

    def stop(self):
        self.process.send_signal(signal.SIGQUIT)
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class LimitReader:
    def __init__(self, binary, folder, way="plain"):
        self.folder = folder
        self.process = subprocess.Popen([binary, folder, way], stdout=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                        text=True)
        port = int(self.process.stdout.readline())
        self.address = f"http://127.0.0.1:{port}/"

    def stop(self):
        self.process.terminate()
        self.process.wait()


class QuindleSend(QuindleProcess):
    """`quindle send` sharing the given paths; urls are the download addresses in their order."""

    def __init__(self, binary, paths, workdir):
        super().__init__(binary, ["send", "--bind", "127.0.0.1", *paths], workdir)
        self.urls = [f"{self.address}files/{i}/{os.path.basename(p)}{'.zip' if os.path.isdir(p) else ''}"
                     for i, p in enumerate(paths)]


class Bench:
    def __init__(self, args):
        self.args = args
        self.client = os.path.join(args.build, "bench", "quindle-bench-client")
        self.limit_files = os.path.join(args.build, "bench", "quindle-bench-limit-files")
        self.limit_reader = os.path.join(args.build, "bench", "quindle-bench-limit-reader")
        self.download = os.path.join(args.build, "bench", "quindle-bench-download")
        self.quindle = os.path.join(args.build, "app", "quindle")
        for binary in (self.client, self.limit_files, self.limit_reader, self.download, self.quindle):
            if not os.access(binary, os.X_OK):
                raise SystemExit(f"missing {binary}: build with bench/run.sh")
        self.loads = []

    def run_client(self, *arguments, timeout=1800):
        completed = subprocess.run([self.client, *arguments], capture_output=True, text=True, timeout=timeout)
        if completed.returncode != 0:
            raise RuntimeError(f"client {' '.join(arguments)} failed: {completed.stderr.strip()} "
                               f"{completed.stdout.strip()}")
        return json.loads(completed.stdout)

    def run_limit_files(self, folder, size, count, folder_sync=True, reserve=False):
        extra = ([] if folder_sync else ["--no-folder-sync"]) + (["--reserve"] if reserve else [])
        completed = subprocess.run([self.limit_files, folder, str(size), str(count), *extra], capture_output=True,
                                   text=True, timeout=1800, check=True)
        return json.loads(completed.stdout)

    def run_download(self, *arguments, timeout=1800):
        completed = subprocess.run([self.download, *arguments], capture_output=True, text=True, timeout=timeout)
        if completed.returncode != 0:
            raise RuntimeError(f"download {' '.join(arguments)} failed: {completed.stderr.strip()}")
        return json.loads(completed.stdout)

    def run_bsdtar(self, folder):
        """The folder as a zip of stored entries, written by bsdtar into a pipe that is drained.

        Times the whole pipeline; the CPU is bsdtar's own, from its resource usage."""
        start = time.monotonic()
        tar = subprocess.Popen(["bsdtar", "--format", "zip", "--options", "zip:compression=store", "-cf", "-",
                                "-C", folder, "."], stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
        drain = subprocess.Popen([self.download, "drain"], stdin=tar.stdout, stdout=subprocess.PIPE, text=True)
        tar.stdout.close()
        _, status, usage = os.wait4(tar.pid, 0)
        tar.returncode = os.waitstatus_to_exitcode(status)
        out, _ = drain.communicate(timeout=1800)
        seconds = time.monotonic() - start
        if tar.returncode != 0 or drain.returncode != 0:
            raise RuntimeError(f"bsdtar of {folder} failed")
        result = json.loads(out)
        result["seconds"] = seconds
        result["server_cpu_seconds"] = usage.ru_utime + usage.ru_stime
        return result

    def note_load(self, what):
        self.loads.append({"when": what, "load1": load1()})

    def measure(self, what, action, cpu=None):
        """Times one measurement and the CPU time of the server that served it."""
        self.note_load(what)
        before = cpu() if cpu else None
        result = action()
        if cpu:
            result["server_cpu_seconds"] = cpu() - before
        if "server_cpu_seconds" in result:
            result["cpu_s_per_gib"] = result["server_cpu_seconds"] / (result["bytes"] / GIB)
        result["mb_per_s"] = result["bytes"] / MB / result["seconds"]
        result["files_per_s"] = result["files"] / result["seconds"]
        log(f"  {what}: {result['mb_per_s']:.1f} MB/s, {result['files_per_s']:.1f} files/s")
        return result


def rotated(sides, run):
    shift = run % len(sides)
    return sides[shift:] + sides[:shift]


def median_of(runs, side, key):
    return statistics.median(r[side][key] for r in runs)


def median_ratio(runs, side, other, key):
    # A CPU time below the clock tick reads as 0; such a run has no ratio.
    ratios = [r[side][key] / r[other][key] for r in runs if r[other][key] > 0]
    return statistics.median(ratios) if ratios else float("nan")


def best_limit(run):
    """The limit side that was fastest in this run."""
    return max((side for side in LIMIT_WAYS if side in run), key=lambda side: run[side]["mb_per_s"])


def median_ratio_to_best_limit(runs):
    return statistics.median(r["quindle"]["mb_per_s"] / r[best_limit(r)]["mb_per_s"] for r in runs)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True, help="build folder with app/quindle and bench/")
    parser.add_argument("--out", required=True, help="path prefix of the results: PREFIX.json and PREFIX.md")
    parser.add_argument("--runs", type=int, default=7, help="runs of each comparison (median reported)")
    parser.add_argument("--large-mib", type=int, default=1024)
    parser.add_argument("--small-kib", type=int, default=256)
    parser.add_argument("--small-count", type=int, default=500)
    parser.add_argument("--parallel-mib", type=int, default=256)
    parser.add_argument("--parallel-count", type=int, default=4)
    parser.add_argument("--memory-mib", type=int, default=2048)
    parser.add_argument("--memory-uploads", type=int, default=10)
    parser.add_argument("--send-mib", type=int, default=1024, help="size of the file downloaded whole")
    parser.add_argument("--send-parallel-mib", type=int, default=256)
    parser.add_argument("--send-parallel-count", type=int, default=4)
    parser.add_argument("--folder-big-count", type=int, default=200, help="files of 1 MiB in the first folder")
    parser.add_argument("--folder-small-count", type=int, default=2000,
                        help="files of 4 KiB in the second folder")
    parser.add_argument("--deep-levels", type=int, default=25000,
                        help="levels of one-letter folders in the deep tree of part 10")
    parser.add_argument("--window-mib", type=int, default=200, help="size of the throttled upload of part 11")
    parser.add_argument("--window-rate", default="20M", help="curl's --limit-rate for the upload of part 11")
    parser.add_argument("--parts", default="large,small,parallel,memory,send,deep,window",
                        help="comma-separated parts to run: large, small, parallel, memory, send, deep, window")
    parser.add_argument("--settle", type=float, default=1.0, help="seconds of rest before each measurement")
    parser.add_argument("--scratch", default=None, help="folder for the data and the stored files "
                        "(default: a new folder in the temporary folder)")
    parser.add_argument("--wait-quiet", type=float, default=0.0,
                        help="minutes to wait for a 1-minute load below --quiet-load before starting")
    parser.add_argument("--quiet-load", type=float, default=0.8)
    args = parser.parse_args()

    bench = Bench(args)
    if args.wait_quiet > 0:
        deadline = time.monotonic() + args.wait_quiet * 60
        while load1() >= args.quiet_load and time.monotonic() < deadline:
            log(f"waiting for a quiet machine: load {load1():.2f}")
            time.sleep(20)
    scratch = tempfile.mkdtemp(prefix="quindle-bench-", dir=args.scratch)
    results = {
        "started": datetime.datetime.now().astimezone().isoformat(timespec="seconds"),
        "machine": {
            "cpus": os.cpu_count(), "kernel": platform.release(),
            "cpu_model": next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo")
                               if l.startswith("model name")), "?"),
            "file_system": subprocess.run(["findmnt", "-n", "-o", "FSTYPE", "--target", scratch], capture_output=True,
                                          text=True).stdout.strip(),
        },
        "settings": vars(args),
        "page_in_flight": PAGE_IN_FLIGHT,
        "load_at_start": open("/proc/loadavg").read().strip(),
    }
    servers = []
    try:
        run_all(bench, args, scratch, results, servers)
    finally:
        for server in servers:
            server.stop()
        shutil.rmtree(scratch, ignore_errors=True)
    results["load_at_end"] = open("/proc/loadavg").read().strip()
    results["load1_samples"] = bench.loads
    with open(args.out + ".json", "w") as f:
        json.dump(results, f, indent=1, ensure_ascii=False)
    table = render(results)
    with open(args.out + ".md", "w") as f:
        f.write(table)
    picture(results, args.out + ".svg")
    print(table)
    log(f"wrote {args.out}.json, {args.out}.md and {args.out}.svg")


def run_all(bench, args, scratch, results, servers):
    parts = set(args.parts.split(","))
    data = os.path.join(scratch, "data")
    folders = {side: os.path.join(scratch, side) for side in ("quindle", "nginx", *LIMIT_WAYS)}
    for folder in [data, *folders.values()]:
        os.makedirs(folder)

    large_size = args.large_mib * MIB
    parallel_size = args.parallel_mib * MIB * args.parallel_count
    memory_size = args.memory_mib * MIB
    large = os.path.join(data, "large.bin")
    parallel = large if parallel_size == large_size else os.path.join(data, "parallel.bin")
    memory = os.path.join(data, "memory.bin")
    log(f"making random data in {data}")
    needed = set()
    if parts & {"large"}:
        needed.add(large)
    if "parallel" in parts:
        needed.add(parallel)
    if "memory" in parts:
        needed.add(memory)
    for path, size in ((large, large_size), (parallel, parallel_size), (memory, memory_size)):
        if path in needed and not os.path.exists(path):
            make_random_file(path, size)
    for path in needed:
        read_once(path)

    if parts & {"large", "small", "parallel"}:
        run_uploads(bench, args, parts, folders, large, parallel, scratch, results, servers)
    if "memory" in parts:
        run_memory(bench, args, folders, memory, scratch, results, servers)
    if "send" in parts:
        run_send(bench, args, scratch, results, servers)
    if "deep" in parts:
        run_deep(bench, args, scratch, results, servers)
    if "window" in parts:
        run_window(bench, args, scratch, results, servers)


def stop_all(servers):
    for server in servers:
        server.stop()
    servers.clear()


def run_uploads(bench, args, parts, folders, large, parallel, scratch, results, servers):
    quindle = Quindle(bench.quindle, folders["quindle"], scratch)
    servers.append(quindle)
    nginx = Nginx(folders["nginx"], scratch)
    servers.append(nginx)
    readers = {}
    for side, way in zip(LIMIT_WAYS, ("plain", "writeback", "splice")):
        readers[side] = LimitReader(bench.limit_reader, folders[side], way)
        servers.append(readers[side])
    reader = readers["limit"]
    stores = list(folders.values())
    quindle_cpu = lambda: cpu_seconds(quindle.pid)
    reader_cpu = lambda: cpu_seconds(reader.process.pid)

    # 1. One large upload.
    if "large" in parts:
        log(f"large upload: {args.runs} runs of {args.large_mib} MiB")
        runs = []
        # A round before the counted ones, kept apart: the first measurements after the data was
        # made ran at about half speed and several times the CPU, for most sides they fell to.
        for run in range(-1, args.runs):
            one = {}
            for side in rotated(["quindle", "quindle_post", "nginx", *LIMIT_WAYS], run):
                settle(stores, args.settle)
                name = f"large-{run}.bin" if run >= 0 else "large-warm-up.bin"
                if side in ("quindle", "quindle_post"):
                    route = "page" if side == "quindle" else "post"
                    one[side] = bench.measure(f"run {run} {side}", lambda: bench.run_client(
                        "one", route, quindle.address, name, large), quindle_cpu)
                elif side == "nginx":
                    one[side] = bench.measure(f"run {run} nginx", lambda: bench.run_client(
                        "one", "put", nginx.address, name, large, "--sync", folders["nginx"]), nginx.cpu)
                else:
                    limit = readers[side]
                    one[side] = bench.measure(f"run {run} {side}", lambda: bench.run_client(
                        "one", "raw", limit.address, name, large), lambda: cpu_seconds(limit.process.pid))
            if run < 0:
                results["large_warm_up"] = one
            else:
                runs.append(one)
        results["large"] = runs

    # 2. Many small files.
    if "small" in parts:
        log(f"small files: {args.runs} runs of {args.small_count} x {args.small_kib} KiB")
        small_size = args.small_kib * 1024
        runs = []
        for run in range(args.runs):
            one = {}
            for side in rotated(["quindle", "quindle_2", "quindle_post", "nginx", "limit", "limit_no_folder_sync",
                                 "limit_reserve", "network"], run):
                settle(stores, args.settle)
                prefix = f"small-{run}"
                count = str(args.small_count)
                if side in ("quindle", "quindle_2"):
                    in_flight = "2" if side == "quindle_2" else "1"
                    one[side] = bench.measure(f"run {run} {side}", lambda: bench.run_client(
                        "many", "page", quindle.address, prefix, str(small_size), count, "--in-flight", in_flight),
                        quindle_cpu)
                elif side == "quindle_post":
                    one[side] = bench.measure(f"run {run} quindle_post", lambda: bench.run_client(
                        "many", "post", quindle.address, prefix, str(small_size), count), quindle_cpu)
                elif side == "nginx":
                    one[side] = bench.measure(f"run {run} nginx", lambda: bench.run_client(
                        "many", "put", nginx.address, prefix, str(small_size), count, "--sync",
                        folders["nginx"]), nginx.cpu)
                elif side == "limit":
                    one[side] = bench.measure(f"run {run} limit", lambda: bench.run_limit_files(
                        folders["limit"], small_size, args.small_count))
                elif side == "limit_no_folder_sync":
                    one[side] = bench.measure(f"run {run} limit without folder sync", lambda: bench.run_limit_files(
                        folders["limit"], small_size, args.small_count, folder_sync=False))
                elif side == "limit_reserve":
                    one[side] = bench.measure(f"run {run} limit with the room reserved", lambda: bench.run_limit_files(
                        folders["limit"], small_size, args.small_count, reserve=True))
                else:
                    one[side] = bench.measure(f"run {run} network", lambda: bench.run_client(
                        "many", "raw", reader.address, prefix, str(small_size), count), reader_cpu)
            runs.append(one)
        results["small"] = runs

    # 3. Uploads at once.
    if "parallel" in parts:
        log(f"parallel: {args.runs} runs of {args.parallel_count} x {args.parallel_mib} MiB")
        runs = []
        for run in range(args.runs):
            one = {}
            for side in rotated(["quindle", "nginx", "limit"], run):
                settle(stores, args.settle)
                prefix = f"parallel-{run}"
                count = str(args.parallel_count)
                if side == "quindle":
                    one[side] = bench.measure(f"run {run} quindle", lambda: bench.run_client(
                        "parallel", "page", quindle.address, prefix, parallel, count), quindle_cpu)
                elif side == "nginx":
                    one[side] = bench.measure(f"run {run} nginx", lambda: bench.run_client(
                        "parallel", "put", nginx.address, prefix, parallel, count, "--sync", folders["nginx"]),
                        nginx.cpu)
                else:
                    one[side] = bench.measure(f"run {run} limit", lambda: bench.run_client(
                        "parallel", "raw", reader.address, prefix, parallel, count), reader_cpu)
            runs.append(one)
        results["parallel"] = runs
    settle(stores, args.settle)
    stop_all(servers)


def run_memory(bench, args, folders, memory, scratch, results, servers):
    # 4 and 5. Memory and CPU of a fresh receiver over repeated large uploads.
    stores = list(folders.values())
    log(f"memory: {args.memory_uploads} uploads of {args.memory_mib} MiB into a fresh receiver")
    quindle = Quindle(bench.quindle, folders["quindle"], scratch)
    servers.append(quindle)
    memory_runs = []
    at_start = memory_kib(quindle.pid)
    for run in range(args.memory_uploads):
        settle(stores, args.settle)
        result = bench.measure(f"upload {run}", lambda: bench.run_client(
            "one", "page", quindle.address, f"memory-{run}.bin", memory), lambda: cpu_seconds(quindle.pid))
        result.update(memory_kib(quindle.pid))
        memory_runs.append(result)
    results["memory"] = {"at_start": at_start, "uploads": memory_runs}
    settle(stores, 0)
    stop_all(servers)


def make_folder(path, count, size):
    os.makedirs(path)
    for i in range(count):
        with open(os.path.join(path, f"f{i:05d}.bin"), "wb") as f:
            f.write(os.urandom(size))


def run_send(bench, args, scratch, results, servers):
    """6 to 9. The download server: one file against nginx with sendfile, folders as zips against
    bsdtar writing the same archive into a pipe, downloads at once, and the server's memory."""
    root = os.path.join(scratch, "send")
    os.makedirs(root)
    large = os.path.join(root, "large.bin")
    parallel = os.path.join(root, "parallel.bin")
    big, small = os.path.join(root, "big"), os.path.join(root, "small")
    send_size = args.send_mib * MIB
    parallel_size = args.send_parallel_mib * MIB * args.send_parallel_count
    log(f"making the shared data in {root}")
    uploaded = os.path.join(scratch, "data", "large.bin")
    if os.path.exists(uploaded) and os.path.getsize(uploaded) == send_size:
        os.link(uploaded, large)
    else:
        make_random_file(large, send_size)
    if parallel_size == send_size:
        os.link(large, parallel)
    else:
        make_random_file(parallel, parallel_size)
    make_folder(big, args.folder_big_count, MIB)
    make_folder(small, args.folder_small_count, 4096)
    os.sync()
    for path in (large, parallel):
        read_once(path)
    for folder in (big, small):
        for name in os.listdir(folder):
            read_once(os.path.join(folder, name))

    quindle = QuindleSend(bench.quindle, [large, big, small, parallel], scratch)
    servers.append(quindle)
    nginx = Nginx(root, scratch, "nginx-send.conf")
    servers.append(nginx)
    at_start = memory_kib(quindle.pid)
    quindle_cpu = lambda: cpu_seconds(quindle.pid)
    file_url, big_url, small_url, parallel_url = quindle.urls
    pause = lambda: time.sleep(args.settle)

    log(f"download: {args.runs} runs of {args.send_mib} MiB, folders, {args.send_parallel_count} at once")
    file_runs, big_runs, small_runs, parallel_runs = [], [], [], []
    for run in range(args.runs):
        one = {}
        for side in rotated(["quindle", "nginx"], run):
            pause()
            if side == "quindle":
                one[side] = bench.measure(f"run {run} file quindle", lambda: bench.run_download(
                    "one", file_url), quindle_cpu)
            else:
                one[side] = bench.measure(f"run {run} file nginx", lambda: bench.run_download(
                    "one", nginx.address + "large.bin"), nginx.cpu)
        file_runs.append(one)
        for runs, url, folder in ((big_runs, big_url, big), (small_runs, small_url, small)):
            one = {}
            for side in rotated(["quindle", "bsdtar"], run):
                pause()
                name = os.path.basename(folder)
                if side == "quindle":
                    one[side] = bench.measure(f"run {run} {name} zip quindle", lambda: bench.run_download(
                        "one", url), quindle_cpu)
                else:
                    one[side] = bench.measure(f"run {run} {name} zip bsdtar", lambda: bench.run_bsdtar(folder))
            runs.append(one)
        one = {}
        for side in rotated(["quindle", "nginx"], run):
            pause()
            count = str(args.send_parallel_count)
            if side == "quindle":
                one[side] = bench.measure(f"run {run} at once quindle", lambda: bench.run_download(
                    "parallel", parallel_url, str(parallel_size), count), quindle_cpu)
            else:
                one[side] = bench.measure(f"run {run} at once nginx", lambda: bench.run_download(
                    "parallel", nginx.address + "parallel.bin", str(parallel_size), count), nginx.cpu)
        parallel_runs.append(one)
    results["send"] = {"file": file_runs, "big": big_runs, "small": small_runs, "parallel": parallel_runs,
                       "memory": {"at_start": at_start, "at_end": memory_kib(quindle.pid)},
                       "folder_bytes": {"big": sum(os.path.getsize(os.path.join(big, n)) for n in os.listdir(big)),
                                        "small": sum(os.path.getsize(os.path.join(small, n))
                                                     for n in os.listdir(small))}}
    stop_all(servers)


def private_tmpfs(path):
    """Mounts a tmpfs at path in a mount namespace of this process's own, which the servers it starts
    share; False when it has no right to (the tree then goes in the temporary folder)."""
    libc = ctypes.CDLL(None, use_errno=True)
    clone_newns = 0x00020000
    if libc.unshare(clone_newns) != 0:
        return False
    quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return (subprocess.run(["mount", "--make-rprivate", "/"], **quiet).returncode == 0 and
            subprocess.run(["mount", "-t", "tmpfs", "-o", "size=2g", "quindle-bench", path], **quiet).returncode == 0)


def make_deep_tree(path, levels):
    """A chain of one-letter folders, each made relative to the one above (the whole path is far
    longer than the system takes at once), with a small file at the bottom."""
    os.mkdir(path)
    fd = os.open(path, os.O_RDONLY | os.O_DIRECTORY)
    for _ in range(levels):
        os.mkdir("d", dir_fd=fd)
        child = os.open("d", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
        os.close(fd)
        fd = child
    with os.fdopen(os.open("bottom.txt", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd), "w") as f:
        f.write("the bottom")
    os.close(fd)


def run_deep(bench, args, scratch, results, servers):
    """10. A folder --deep-levels deep, downloaded as a zip: the download server's peak resident
    memory while it walks the tree and sends the archive, and what it keeps after."""
    root = os.path.join(scratch, "deep")
    os.makedirs(root)
    on_tmpfs = private_tmpfs(root)
    tree = os.path.join(root, "tree")
    log(f"making a tree {args.deep_levels} folders deep in {root} ({'tmpfs' if on_tmpfs else 'temporary folder'})")
    make_deep_tree(tree, args.deep_levels)
    quindle = QuindleSend(bench.quindle, [tree], scratch)
    servers.append(quindle)
    at_start = memory_kib(quindle.pid)
    download = bench.measure("deep zip quindle", lambda: bench.run_download("one", quindle.urls[0]))
    at_end = memory_kib(quindle.pid)
    stop_all(servers)
    results["deep"] = {"levels": args.deep_levels, "on_tmpfs": on_tmpfs, "download": download,
                       "memory": {"at_start": at_start, "at_end": at_end}}
    if on_tmpfs:
        subprocess.run(["umount", root], check=True)
    else:
        # Deeper than a recursive removal in Python can go.
        subprocess.run(["rm", "-rf", tree], check=True)


class XScreen:
    """An Xvfb screen of the bench's own, as a desktop would give the window."""

    def __init__(self, workdir):
        read, write = os.pipe()
        self.process = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-nolisten", "tcp", "-screen", "0",
                                         "1920x1080x24"], pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            self.display = ":" + f.readline().strip()
        self.runtime = os.path.join(workdir, "xdg-runtime")
        os.makedirs(self.runtime, mode=0o700, exist_ok=True)

    def stop(self):
        self.process.terminate()
        self.process.wait()


class ReceivingWindow(QuindleProcess):
    """The real window with its receiver started from its own button, on loopback; it runs until
    its standard input closes."""

    def __init__(self, binary, screen, workdir):
        self.output = open(os.path.join(workdir, f"window-{time.monotonic_ns()}.out"), "w+")
        self.folder = os.path.join(workdir, "received")
        os.makedirs(self.folder)
        self.process = subprocess.Popen(
            [binary, self.folder], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.output,
            env=dict(os.environ, DISPLAY=screen.display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=screen.runtime,
                     HOME=workdir), text=True)
        self.address = self.process.stdout.readline().strip()
        if not self.address.startswith("http://"):
            raise RuntimeError(f"the window printed no address (exit {self.process.poll()})")

    def ask_to_stop(self):
        self.process.stdin.close()


def throttled_upload(address, path, name, rate):
    started = time.monotonic()
    subprocess.run(["curl", "-sS", "--fail", "-o", "/dev/null", "--limit-rate", rate, "-H", "Expect:", "-T", path,
                    "-X", "POST", f"{address}upload?name={name}"], check=True)
    return time.monotonic() - started


def run_window(bench, args, scratch, results, servers):
    """11. What showing an upload costs: the window under Xvfb beside `quindle receive`, each
    receiving the same upload throttled by curl, the CPU seconds of each process."""
    data = os.path.join(scratch, "data", "window.bin")
    if not os.path.exists(data):
        make_random_file(data, args.window_mib * MIB)
    read_once(data)
    window_binary = os.path.join(args.build, "tests", "app", "app_receiving_window")
    if not os.access(window_binary, os.X_OK):
        raise SystemExit(f"missing {window_binary}: build with bench/run.sh")
    screen = XScreen(scratch)
    home = os.path.join(scratch, "window-home")
    terminal_folder = os.path.join(scratch, "window-terminal")
    os.makedirs(home)
    os.makedirs(terminal_folder)
    try:
        window = ReceivingWindow(window_binary, screen, home)
        servers.append(window)
        terminal = Quindle(bench.quindle, terminal_folder, scratch)
        servers.append(terminal)
        sides = {"window": window, "terminal": terminal}
        runs = []
        for run in range(args.runs):
            measured = {}
            for side in rotated(list(sides), run):
                server = sides[side]
                settle([window.folder, terminal_folder], args.settle)
                bench.note_load(f"window part, {side}")
                before = cpu_seconds(server.pid)
                seconds = throttled_upload(server.address, data, f"run{run}.bin", args.window_rate)
                measured[side] = {"seconds": seconds, "cpu_seconds": cpu_seconds(server.pid) - before}
                log(f"  window part, {side}: {measured[side]['cpu_seconds']:.2f} s CPU in {seconds:.1f} s")
            runs.append(measured)
    finally:
        stop_all(servers)
        screen.stop()
    results["window"] = {"mib": args.window_mib, "rate": args.window_rate, "runs": runs}


def render(results):
    settings = results["settings"]
    lines = []
    add = lines.append

    def verdict(ok):
        return "met" if ok else "**missed**"

    loads = [s["load1"] for s in results["load1_samples"]]
    add(f"Run of {results['started']} on {results['machine']['cpus']} CPUs ({results['machine']['cpu_model']}), "
        f"kernel {results['machine']['kernel']}, {results['machine']['file_system']} file system.")
    add(f"Medians of {settings['runs']} runs; the sides took turns in a rotating order within each run. "
        f"1-minute load before the measurements: median {statistics.median(loads):.2f}, "
        f"highest {max(loads):.2f} (at start: {results['load_at_start'].split()[0]}). MB = 10^6 bytes.")
    add("")
    if "large" in results:
        large = results["large"]
        add(f"**1. One large upload** ({settings['large_mib']} MiB of random bytes, one connection)")
        add("")
        add("| side | MB/s (median) | seconds (median) | server CPU s/GiB (median) |")
        add("|---|---:|---:|---:|")
        for side, label in (("quindle", "Quindle, the page's PUT"),
                            ("quindle_post", "Quindle, single POST (curl's route; not judged)"),
                            ("nginx", "nginx WebDAV PUT + fsync"),
                            ("limit", "raw limit: TCP → 64 KiB writes + fsync"),
                            ("limit_wb", "raw limit with write-back: the same + sync_file_range per 8 MiB"),
                            ("limit_splice", "raw limit with splice: TCP → pipe → file + write-back + fsync")):
            if not all(side in r for r in large):
                continue
            cpu = statistics.median(r[side]["server_cpu_seconds"] / (r[side]["bytes"] / GIB) for r in large)
            add(f"| {label} | {median_of(large, side, 'mb_per_s'):.0f} | {median_of(large, side, 'seconds'):.2f} "
                f"| {cpu:.2f} |")
        nginx_sync = statistics.median(r["nginx"].get("sync_seconds", 0) for r in large)
        add("")
        add(f"nginx's seconds include the client's fsync of the stored file (median {nginx_sync:.2f} s); the "
            "CPU of that write-back is the client's, so nginx's CPU figure leaves it out, while Quindle's "
            "and the limit's include their own fsync.")
        if "large_warm_up" in results:
            warm = results["large_warm_up"]
            add("")
            add("A round of every side before the counted runs is not counted (its figures are in the JSON, "
                "`large_warm_up`): " + ", ".join(f"{side} {warm[side]['mb_per_s']:.0f} MB/s" for side in warm) + ".")
        vs_limit = median_ratio_to_best_limit(large)
        vs_plain = median_ratio(large, "quindle", "limit", "mb_per_s")
        best = [best_limit(r) for r in large]
        vs_nginx = median_ratio(large, "quindle", "nginx", "mb_per_s")
        add("")
        add("| ratio (median of the runs' ratios) | value | target | |")
        add("|---|---:|---:|---|")
        add(f"| quindle / best limit of each run | {vs_limit:.3f} | ≥ {TARGET_LARGE_VS_LIMIT:.2f} | "
            f"{verdict(vs_limit >= TARGET_LARGE_VS_LIMIT)} |")
        add(f"| quindle / plain limit | {vs_plain:.3f} | | |")
        add(f"| quindle / nginx | {vs_nginx:.3f} | ≥ {TARGET_LARGE_VS_NGINX:.2f} | {verdict(vs_nginx >= TARGET_LARGE_VS_NGINX)} |")
        if all("quindle_post" in r for r in large):
            add(f"| quindle / its single POST | {median_ratio(large, 'quindle', 'quindle_post', 'mb_per_s'):.3f} | | |")
        add("")
        add("Best limit in each run: " + ", ".join(best) + ".")
        add("")
    if "small" in results:
        small = results["small"]
        page_in_flight = results.get("page_in_flight", 1)
        judged = "quindle" if page_in_flight == 1 else "quindle_2"
        add(f"**2. Many small files** ({settings['small_count']} uploads of {settings['small_kib']} KiB, "
            "each on its own connection; one after another unless said)")
        add("")
        add("| side | files/s (median) |")
        add("|---|---:|")
        for side, label in (("quindle", "Quindle, the page's PUT, one file at a time"),
                            ("quindle_2", "Quindle, the page's PUT, two files at a time"),
                            ("quindle_post", "Quindle, single POST (curl's route; not judged)"),
                            ("nginx", "nginx WebDAV PUT + fsync"),
                            ("limit", "limit: write + fsync + link + folder fsync per file, one process"),
                            ("limit_no_folder_sync", "limit without the folder fsync"),
                            ("limit_reserve", "limit with each file's room reserved first (fallocate), as the page's "
                             "route does"),
                            ("network", "raw reader, one loopback connection per file (write + fsync, no HTTP)")):
            if all(side in r for r in small):
                add(f"| {label} | {median_of(small, side, 'files_per_s'):.0f} |")
        if all("limit_no_folder_sync" in r for r in small):
            cost = statistics.median(1000 / r["limit"]["files_per_s"] - 1000 / r["limit_no_folder_sync"]["files_per_s"]
                                     for r in small)
            add("")
            add(f"The folder's fsync after each name costs {cost:.2f} ms per file (median over the runs of "
                "the limit with it less the limit without it).")
        if all("limit_reserve" in r for r in small):
            cost = statistics.median(1000 / r["limit_reserve"]["files_per_s"] - 1000 / r["limit"]["files_per_s"]
                                     for r in small)
            add("")
            add(f"Reserving each file's room before its bytes costs {cost:.2f} ms per file (median over the runs "
                "of the limit with the reservation less the limit without it); the target stays against the "
                "limit without it.")
        add("")
        add("| ratio | value | target | |")
        add("|---|---:|---:|---|")
        for side, label in (("quindle", "one at a time"), ("quindle_2", "two at a time")):
            if not all(side in r for r in small):
                continue
            ratio = median_ratio(small, side, "limit", "files_per_s")
            met = ratio >= TARGET_SMALL_VS_LIMIT
            if side == judged:
                add(f"| quindle, {label} (as the page sends) / limit | {ratio:.3f} | ≥ {TARGET_SMALL_VS_LIMIT:.2f} | "
                    f"{verdict(met)} |")
            else:
                add(f"| quindle, {label} / limit | {ratio:.3f} | ≥ {TARGET_SMALL_VS_LIMIT:.2f} if the page sent so | "
                    f"{'would be met' if met else 'would be missed'} |")
        if all("quindle_2" in r for r in small):
            add(f"| quindle, two at a time / one at a time | "
                f"{median_ratio(small, 'quindle_2', 'quindle', 'files_per_s'):.3f} | | |")
        if all("quindle_post" in r for r in small):
            add(f"| quindle, one at a time / its single POST | "
                f"{median_ratio(small, 'quindle', 'quindle_post', 'files_per_s'):.3f} | | |")
        small_nginx = median_ratio(small, "quindle", "nginx", "files_per_s")
        add(f"| quindle, one at a time / nginx | {small_nginx:.3f} | | |")
        if all("network" in r for r in small):
            small_network = median_ratio(small, "quindle", "network", "files_per_s")
            add(f"| quindle, one at a time / raw reader with a connection per file | {small_network:.3f} | | |")
        add("")
    if "parallel" in results:
        parallel = results["parallel"]
        add(f"**3. Uploads at once** ({settings['parallel_count']} × {settings['parallel_mib']} MiB)")
        add("")
        add("| side | aggregate MB/s (median) |")
        add("|---|---:|")
        for side, label in (("quindle", "Quindle, the page's PUT"), ("nginx", "nginx WebDAV PUT + fsync"),
                            ("limit", "raw limit, one thread per connection")):
            add(f"| {label} | {median_of(parallel, side, 'mb_per_s'):.0f} |")
        add("")
    if "memory" in results:
        memory = results["memory"]
        uploads = memory["uploads"]
        peak = max(u["VmHWM"] for u in uploads)
        rss = [u["VmRSS"] for u in uploads]
        growth = rss[-1] - rss[0]
        add(f"**4. Memory** (a fresh receiver, {len(uploads)} uploads of {settings['memory_mib']} MiB one after another)")
        add("")
        add("| figure | value | target | |")
        add("|---|---:|---:|---|")
        add(f"| peak resident (VmHWM) after the first upload | {uploads[0]['VmHWM'] / 1024:.1f} MiB | < 32 MiB | "
            f"{verdict(uploads[0]['VmHWM'] * 1024 < TARGET_PEAK_RSS)} |")
        add(f"| peak resident (VmHWM) after all uploads | {peak / 1024:.1f} MiB | < 32 MiB | "
            f"{verdict(peak * 1024 < TARGET_PEAK_RSS)} |")
        add(f"| resident before the first upload | {memory['at_start']['VmRSS'] / 1024:.1f} MiB | | |")
        add(f"| resident after each upload | {', '.join(f'{v / 1024:.1f}' for v in rss)} MiB | | |")
        add(f"| growth from the first to the last upload | {growth:+d} KiB | none | {verdict(growth <= 256)} |")
        add("")
        cpu = sum(u["server_cpu_seconds"] for u in uploads) / (sum(u["bytes"] for u in uploads) / GIB)
        speeds = statistics.median(u["mb_per_s"] for u in uploads)
        add(f"**5. CPU** of the receiver: {cpu:.2f} s (user + system) per GiB received over these uploads "
            f"(median speed {speeds:.0f} MB/s); per large upload of part 1: see its table.")
        add("")
    if "send" in results:
        render_send(results["send"], settings, add, verdict)
    if "deep" in results:
        deep = results["deep"]
        memory = deep["memory"]
        add(f"**10. A deep tree as a zip**: a folder {deep['levels']} levels deep (one-letter folders, on "
            f"{'a tmpfs' if deep['on_tmpfs'] else 'the temporary folder'}), downloaded once: "
            f"{deep['download']['bytes'] / MB:.1f} MB in {deep['download']['seconds']:.2f} s. Peak resident memory "
            f"(VmHWM) of the download server {memory['at_end']['VmHWM'] / 1024:.1f} MiB (resident at start "
            f"{memory['at_start']['VmRSS'] / 1024:.1f} MiB, after the download {memory['at_end']['VmRSS'] / 1024:.1f} MiB).")
        add("")
    if "window" in results:
        window = results["window"]
        runs = window["runs"]
        ratio = median_ratio(runs, "window", "terminal", "cpu_seconds")
        add(f"**11. What showing an upload costs**: one upload of {window['mib']} MiB, throttled by curl to "
            f"{window['rate']}B/s, received by the window under Xvfb (its receiver started from its button, the "
            f"upload's row shown) and by `quindle receive`; CPU seconds (user + system) of each process.")
        add("")
        add("| figure | value | target | |")
        add("|---|---:|---:|---|")
        add(f"| window | {median_of(runs, 'window', 'cpu_seconds'):.2f} s | | |")
        add(f"| `quindle receive` | {median_of(runs, 'terminal', 'cpu_seconds'):.2f} s | | |")
        add(f"| window / `quindle receive` | {ratio:.2f} | ≤ {TARGET_WINDOW_VS_TERMINAL:.1f} | "
            f"{verdict(ratio <= TARGET_WINDOW_VS_TERMINAL)} |")
        add(f"| upload time (window, terminal) | {median_of(runs, 'window', 'seconds'):.1f} s, "
            f"{median_of(runs, 'terminal', 'seconds'):.1f} s | | |")
        add("")
    return "\n".join(lines) + "\n"


def render_send(send, settings, add, verdict):
    files, big, small, parallel = send["file"], send["big"], send["small"], send["parallel"]

    def cpu(runs, side):
        return statistics.median(r[side]["cpu_s_per_gib"] for r in runs)

    add(f"**6. One file downloaded** ({settings['send_mib']} MiB, one connection, from the page cache)")
    add("")
    add("| side | MB/s (median) | seconds (median) | server CPU s/GiB (median) |")
    add("|---|---:|---:|---:|")
    for side, label in (("quindle", "Quindle, `quindle send`"), ("nginx", "nginx, static with sendfile")):
        add(f"| {label} | {median_of(files, side, 'mb_per_s'):.0f} | {median_of(files, side, 'seconds'):.2f} "
            f"| {cpu(files, side):.3f} |")
    speed = median_ratio(files, "quindle", "nginx", "mb_per_s")
    cost = median_ratio(files, "quindle", "nginx", "cpu_s_per_gib")
    add("")
    add("| ratio (median of the runs' ratios) | value | target | |")
    add("|---|---:|---:|---|")
    add(f"| MB/s quindle / nginx | {speed:.3f} | ≥ {TARGET_SEND_VS_NGINX:.2f} | "
        f"{verdict(speed >= TARGET_SEND_VS_NGINX)} |")
    add(f"| CPU per GiB quindle / nginx | {cost:.3f} | ≤ {TARGET_SEND_CPU_VS_NGINX:.2f} | "
        f"{verdict(cost <= TARGET_SEND_CPU_VS_NGINX)} |")
    add("")
    add("**7. Folders downloaded as zip archives** (stored entries), against bsdtar writing the same "
        "archive into a pipe")
    add("")
    add("| folder | side | MB/s (median) | seconds (median) | CPU s/GiB (median) |")
    add("|---|---|---:|---:|---:|")
    for runs, label in ((big, f"{settings['folder_big_count']} × 1 MiB"),
                        (small, f"{settings['folder_small_count']} × 4 KiB")):
        for side, name in (("quindle", "Quindle"), ("bsdtar", "bsdtar → pipe")):
            add(f"| {label} | {name} | {median_of(runs, side, 'mb_per_s'):.0f} | "
                f"{median_of(runs, side, 'seconds'):.3f} | {cpu(runs, side):.3f} |")
    add("")
    add("| ratio (median of the runs' ratios) | value | target | |")
    add("|---|---:|---:|---|")
    for runs, label in ((big, f"{settings['folder_big_count']} × 1 MiB"),
                        (small, f"{settings['folder_small_count']} × 4 KiB")):
        ratio = median_ratio(runs, "quindle", "bsdtar", "mb_per_s")
        add(f"| {label}: MB/s quindle / bsdtar | {ratio:.3f} | ≥ {TARGET_ZIP_VS_BSDTAR:.2f} | "
            f"{verdict(ratio >= TARGET_ZIP_VS_BSDTAR)} |")
        add(f"| {label}: CPU per GiB quindle / bsdtar | {median_ratio(runs, 'quindle', 'bsdtar', 'cpu_s_per_gib'):.3f} | | |")
    add("")
    add(f"**8. Downloads at once** ({settings['send_parallel_count']} ranges of {settings['send_parallel_mib']} MiB "
        "of one file, one connection each)")
    add("")
    add("| side | aggregate MB/s (median) | server CPU s/GiB (median) |")
    add("|---|---:|---:|")
    for side, label in (("quindle", "Quindle"), ("nginx", "nginx, static with sendfile")):
        add(f"| {label} | {median_of(parallel, side, 'mb_per_s'):.0f} | {cpu(parallel, side):.3f} |")
    add(f"| ratio quindle / nginx | {median_ratio(parallel, 'quindle', 'nginx', 'mb_per_s'):.3f} | "
        f"{median_ratio(parallel, 'quindle', 'nginx', 'cpu_s_per_gib'):.3f} |")
    add("")
    memory = send["memory"]
    add(f"**9. Memory** of the download server: peak resident (VmHWM) {memory['at_end']['VmHWM'] / 1024:.1f} MiB "
        f"after every download above (resident at start {memory['at_start']['VmRSS'] / 1024:.1f} MiB, "
        f"at the end {memory['at_end']['VmRSS'] / 1024:.1f} MiB).")
    add("")


def picture(results, path):
    """Each measurement's sides as bars, the target of each as a dashed line."""
    panels = []  # (title, unit, [(label, value)], target value or None, target label)
    if "large" in results:
        large = results["large"]
        sides = [("Quindle", "quindle"), ("Quindle POST", "quindle_post"), ("nginx+fsync", "nginx"),
                 ("limit", "limit"), ("limit+wb", "limit_wb"), ("limit splice", "limit_splice")]
        bars = [(label, median_of(large, side, "mb_per_s")) for label, side in sides if side in large[0]]
        best = max(median_of(large, side, "mb_per_s") for side in LIMIT_WAYS if side in large[0])
        panels.append(("upload 1 file", "MB/s", bars, TARGET_LARGE_VS_LIMIT * best,
                       f"{TARGET_LARGE_VS_LIMIT} × best limit"))
    if "small" in results:
        small = results["small"]
        sides = [("Quindle", "quindle"), ("Quindle, 2 at once", "quindle_2"), ("Quindle POST", "quindle_post"),
                 ("nginx+fsync", "nginx"), ("limit", "limit"), ("limit, no folder sync", "limit_no_folder_sync"),
                 ("limit, room reserved", "limit_reserve"), ("raw reader", "network")]
        bars = [(label, median_of(small, side, "files_per_s")) for label, side in sides
                if all(side in r for r in small)]
        panels.append((f"upload {results['settings']['small_count']} small files", "files/s", bars,
                       TARGET_SMALL_VS_LIMIT * median_of(small, "limit", "files_per_s"),
                       f"{TARGET_SMALL_VS_LIMIT} × limit"))
    if "send" in results:
        send = results["send"]
        files = send["file"]
        panels.append(("download 1 file", "MB/s", [("Quindle", median_of(files, "quindle", "mb_per_s")),
                                                   ("nginx", median_of(files, "nginx", "mb_per_s"))],
                       TARGET_SEND_VS_NGINX * median_of(files, "nginx", "mb_per_s"), f"{TARGET_SEND_VS_NGINX} × nginx"))
        panels.append(("download 1 file: server CPU", "s per GiB (lower is better)",
                       [("Quindle", median_of(files, "quindle", "cpu_s_per_gib")),
                        ("nginx", median_of(files, "nginx", "cpu_s_per_gib"))],
                       TARGET_SEND_CPU_VS_NGINX * median_of(files, "nginx", "cpu_s_per_gib"), "≤ nginx"))
        for key, title in (("big", "folder zip, 1 MiB files"), ("small", "folder zip, 4 KiB files")):
            runs = send[key]
            panels.append((title, "MB/s", [("Quindle", median_of(runs, "quindle", "mb_per_s")),
                                           ("bsdtar", median_of(runs, "bsdtar", "mb_per_s"))],
                           TARGET_ZIP_VS_BSDTAR * median_of(runs, "bsdtar", "mb_per_s"),
                           f"{TARGET_ZIP_VS_BSDTAR} × bsdtar"))
        runs = send["parallel"]
        panels.append(("downloads at once", "aggregate MB/s", [("Quindle", median_of(runs, "quindle", "mb_per_s")),
                                                               ("nginx", median_of(runs, "nginx", "mb_per_s"))],
                       None, ""))
    if not panels:
        return
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    # A panel of many bars gets room for its labels.
    widths = [max(3, len(bars)) for _, _, bars, _, _ in panels]
    figure, axes = plt.subplots(1, len(panels), figsize=(0.75 * sum(widths) + 0.9 * len(panels), 4.2), squeeze=False,
                                gridspec_kw={"width_ratios": widths})
    for axis, (title, unit, bars, target, target_label) in zip(axes[0], panels):
        labels = [b[0] for b in bars]
        values = [b[1] for b in bars]
        # The page's way in blue; the single POST, which only curl still takes, lighter.
        colors = ["tab:blue" if label == "Quindle" or label == "Quindle, 2 at once" else
                  "lightsteelblue" if label.startswith("Quindle") else "tab:gray" for label in labels]
        axis.bar(labels, values, color=colors)
        if target is not None:
            axis.axhline(target, color="tab:red", linestyle="--", linewidth=1.2, label=target_label)
            axis.legend(loc="lower center", fontsize=7)
        axis.set_title(title, fontsize=9)
        axis.set_ylabel(unit, fontsize=8)
        axis.tick_params(axis="x", labelrotation=35, labelsize=7)
        axis.tick_params(axis="y", labelsize=7)
    figure.suptitle(f"Run of {results['started']}, medians of {results['settings']['runs']} runs", fontsize=9)
    figure.tight_layout()
    figure.savefig(path, format="svg")
    plt.close(figure)


if __name__ == "__main__":
    main()
