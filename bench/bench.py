#!/usr/bin/env python3
"""Drives the upload benchmarks on loopback and writes the raw figures and a table.

Every comparison is measured side by side in the same run, the sides taking turns
in a rotating order, and reported as the median of several runs: the machine is
shared and noisy, so only ratios taken together mean much.

Started by bench/run.sh, which builds the programs first; see bench/README.md.
"""

import argparse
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
TARGET_LARGE_VS_LIMIT = 0.90
TARGET_LARGE_VS_NGINX = 1.00
TARGET_SMALL_VS_LIMIT = 0.80
TARGET_PEAK_RSS = 32 * MIB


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


class Quindle:
    def __init__(self, binary, folder, workdir):
        self.folder = folder
        self.output = open(os.path.join(workdir, f"quindle-{time.monotonic_ns()}.out"), "w+")
        self.process = subprocess.Popen(
            [binary, "receive", "--bind", "127.0.0.1", "--dir", folder],
            stdout=self.output, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
            env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        self.address = self._wait_for_address()

    def _wait_for_address(self):
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError(f"quindle receive exited with {self.process.returncode}")
            self.output.seek(0)
            for line in self.output.read().splitlines():
                if line.startswith("http://"):
                    return line.strip()
            time.sleep(0.05)
        raise RuntimeError("quindle receive printed no address")

    @property
    def pid(self):
        return self.process.pid

    def stop(self):
        self.process.send_signal(signal.SIGINT)
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.output.close()


class Nginx:
    def __init__(self, folder, workdir):
        self.folder = folder
        self.prefix = os.path.join(workdir, "nginx")
        os.makedirs(self.prefix, exist_ok=True)
        os.makedirs(os.path.join(folder, ".nginx-body"), exist_ok=True)
        self.port = free_port()
        with open(os.path.join(HERE, "nginx.conf")) as f:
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
    def __init__(self, binary, folder):
        self.folder = folder
        self.process = subprocess.Popen([binary, folder], stdout=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                        text=True)
        port = int(self.process.stdout.readline())
        self.address = f"http://127.0.0.1:{port}/"

    def stop(self):
        self.process.terminate()
        self.process.wait()


class Bench:
    def __init__(self, args):
        self.args = args
        self.client = os.path.join(args.build, "bench", "quindle-bench-client")
        self.limit_files = os.path.join(args.build, "bench", "quindle-bench-limit-files")
        self.limit_reader = os.path.join(args.build, "bench", "quindle-bench-limit-reader")
        self.quindle = os.path.join(args.build, "app", "quindle")
        for binary in (self.client, self.limit_files, self.limit_reader, self.quindle):
            if not os.access(binary, os.X_OK):
                raise SystemExit(f"missing {binary}: build with bench/run.sh")
        self.loads = []

    def run_client(self, *arguments, timeout=1800):
        completed = subprocess.run([self.client, *arguments], capture_output=True, text=True, timeout=timeout)
        if completed.returncode != 0:
            raise RuntimeError(f"client {' '.join(arguments)} failed: {completed.stderr.strip()} "
                               f"{completed.stdout.strip()}")
        return json.loads(completed.stdout)

    def run_limit_files(self, folder, size, count):
        completed = subprocess.run([self.limit_files, folder, str(size), str(count)], capture_output=True,
                                   text=True, timeout=1800, check=True)
        return json.loads(completed.stdout)

    def note_load(self, what):
        self.loads.append({"when": what, "load1": load1()})

    def measure(self, what, action, cpu=None):
        """Times one measurement and the CPU time of the server that served it."""
        self.note_load(what)
        before = cpu() if cpu else None
        result = action()
        if cpu:
            result["server_cpu_seconds"] = cpu() - before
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
    return statistics.median(r[side][key] / r[other][key] for r in runs)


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
    print(table)
    log(f"wrote {args.out}.json and {args.out}.md")


def run_all(bench, args, scratch, results, servers):
    data = os.path.join(scratch, "data")
    folders = {side: os.path.join(scratch, side) for side in ("quindle", "nginx", "limit")}
    for folder in [data, *folders.values()]:
        os.makedirs(folder)

    large_size = args.large_mib * MIB
    parallel_size = args.parallel_mib * MIB * args.parallel_count
    memory_size = args.memory_mib * MIB
    large = os.path.join(data, "large.bin")
    parallel = large if parallel_size == large_size else os.path.join(data, "parallel.bin")
    memory = os.path.join(data, "memory.bin")
    log(f"making random data in {data}")
    make_random_file(large, large_size)
    if parallel != large:
        make_random_file(parallel, parallel_size)
    make_random_file(memory, memory_size)
    for path in {large, parallel, memory}:
        read_once(path)

    quindle = Quindle(bench.quindle, folders["quindle"], scratch)
    servers.append(quindle)
    nginx = Nginx(folders["nginx"], scratch)
    servers.append(nginx)
    reader = LimitReader(bench.limit_reader, folders["limit"])
    servers.append(reader)
    stores = list(folders.values())
    quindle_cpu = lambda: cpu_seconds(quindle.pid)
    reader_cpu = lambda: cpu_seconds(reader.process.pid)

    # 1. One large upload.
    log(f"large upload: {args.runs} runs of {args.large_mib} MiB")
    runs = []
    for run in range(args.runs):
        one = {}
        for side in rotated(["quindle", "nginx", "limit"], run):
            settle(stores, args.settle)
            name = f"large-{run}.bin"
            if side == "quindle":
                one[side] = bench.measure(f"run {run} quindle", lambda: bench.run_client(
                    "one", "post", quindle.address, name, large), quindle_cpu)
            elif side == "nginx":
                one[side] = bench.measure(f"run {run} nginx", lambda: bench.run_client(
                    "one", "put", nginx.address, name, large, "--sync", folders["nginx"]), nginx.cpu)
            else:
                one[side] = bench.measure(f"run {run} limit", lambda: bench.run_client(
                    "one", "raw", reader.address, name, large), reader_cpu)
        runs.append(one)
    results["large"] = runs

    # 2. Many small files.
    log(f"small files: {args.runs} runs of {args.small_count} x {args.small_kib} KiB")
    small_size = args.small_kib * 1024
    runs = []
    for run in range(args.runs):
        one = {}
        for side in rotated(["quindle", "nginx", "limit", "network"], run):
            settle(stores, args.settle)
            prefix = f"small-{run}"
            count = str(args.small_count)
            if side == "quindle":
                one[side] = bench.measure(f"run {run} quindle", lambda: bench.run_client(
                    "many", "post", quindle.address, prefix, str(small_size), count), quindle_cpu)
            elif side == "nginx":
                one[side] = bench.measure(f"run {run} nginx", lambda: bench.run_client(
                    "many", "put", nginx.address, prefix, str(small_size), count, "--sync", folders["nginx"]),
                    nginx.cpu)
            elif side == "limit":
                one[side] = bench.measure(f"run {run} limit", lambda: bench.run_limit_files(
                    folders["limit"], small_size, args.small_count))
            else:
                one[side] = bench.measure(f"run {run} network", lambda: bench.run_client(
                    "many", "raw", reader.address, prefix, str(small_size), count), reader_cpu)
        runs.append(one)
    results["small"] = runs

    # 3. Uploads at once.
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
                    "parallel", "post", quindle.address, prefix, parallel, count), quindle_cpu)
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
    for server in servers:
        server.stop()
    servers.clear()

    # 4 and 5. Memory and CPU of a fresh receiver over repeated large uploads.
    log(f"memory: {args.memory_uploads} uploads of {args.memory_mib} MiB into a fresh receiver")
    quindle = Quindle(bench.quindle, folders["quindle"], scratch)
    servers.append(quindle)
    memory_runs = []
    at_start = memory_kib(quindle.pid)
    for run in range(args.memory_uploads):
        settle(stores, args.settle)
        result = bench.measure(f"upload {run}", lambda: bench.run_client(
            "one", "post", quindle.address, f"memory-{run}.bin", memory), lambda: cpu_seconds(quindle.pid))
        result.update(memory_kib(quindle.pid))
        memory_runs.append(result)
    results["memory"] = {"at_start": at_start, "uploads": memory_runs}
    settle(stores, 0)


def render(results):
    settings = results["settings"]
    large, small, parallel = results["large"], results["small"], results["parallel"]
    memory = results["memory"]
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
    add(f"**1. One large upload** ({settings['large_mib']} MiB of random bytes, one connection)")
    add("")
    add("| side | MB/s (median) | seconds (median) | server CPU s/GiB (median) |")
    add("|---|---:|---:|---:|")
    for side, label in (("quindle", "Quindle, POST"), ("nginx", "nginx WebDAV PUT + fsync"),
                        ("limit", "raw limit: TCP → 64 KiB writes + fsync")):
        cpu = statistics.median(r[side]["server_cpu_seconds"] / (r[side]["bytes"] / GIB) for r in large)
        add(f"| {label} | {median_of(large, side, 'mb_per_s'):.0f} | {median_of(large, side, 'seconds'):.2f} "
            f"| {cpu:.2f} |")
    nginx_sync = statistics.median(r["nginx"].get("sync_seconds", 0) for r in large)
    add("")
    add(f"nginx's seconds include the client's fsync of the stored file (median {nginx_sync:.2f} s); the "
        "CPU of that write-back is the client's, so nginx's CPU figure leaves it out, while Quindle's "
        "and the limit's include their own fsync.")
    vs_limit = median_ratio(large, "quindle", "limit", "mb_per_s")
    vs_nginx = median_ratio(large, "quindle", "nginx", "mb_per_s")
    add("")
    add("| ratio (median of the runs' ratios) | value | target | |")
    add("|---|---:|---:|---|")
    add(f"| quindle / limit | {vs_limit:.3f} | ≥ {TARGET_LARGE_VS_LIMIT:.2f} | {verdict(vs_limit >= TARGET_LARGE_VS_LIMIT)} |")
    add(f"| quindle / nginx | {vs_nginx:.3f} | ≥ {TARGET_LARGE_VS_NGINX:.2f} | {verdict(vs_nginx >= TARGET_LARGE_VS_NGINX)} |")
    add("")
    add(f"**2. Many small files** ({settings['small_count']} uploads of {settings['small_kib']} KiB, "
        "one after another, each on its own connection)")
    add("")
    add("| side | files/s (median) |")
    add("|---|---:|")
    for side, label in (("quindle", "Quindle, POST"), ("nginx", "nginx WebDAV PUT + fsync"),
                        ("limit", "limit: write + fsync + link per file, one process"),
                        ("network", "raw reader, one loopback connection per file (write + fsync, no HTTP)")):
        if all(side in r for r in small):
            add(f"| {label} | {median_of(small, side, 'files_per_s'):.0f} |")
    small_ratio = median_ratio(small, "quindle", "limit", "files_per_s")
    small_nginx = median_ratio(small, "quindle", "nginx", "files_per_s")
    add("")
    add("| ratio | value | target | |")
    add("|---|---:|---:|---|")
    add(f"| quindle / limit | {small_ratio:.3f} | ≥ {TARGET_SMALL_VS_LIMIT:.2f} | {verdict(small_ratio >= TARGET_SMALL_VS_LIMIT)} |")
    add(f"| quindle / nginx | {small_nginx:.3f} | | |")
    if all("network" in r for r in small):
        small_network = median_ratio(small, "quindle", "network", "files_per_s")
        add(f"| quindle / raw reader with a connection per file | {small_network:.3f} | | |")
    add("")
    add(f"**3. Uploads at once** ({settings['parallel_count']} × {settings['parallel_mib']} MiB)")
    add("")
    add("| side | aggregate MB/s (median) |")
    add("|---|---:|")
    for side, label in (("quindle", "Quindle, POST"), ("nginx", "nginx WebDAV PUT + fsync"),
                        ("limit", "raw limit, one thread per connection")):
        add(f"| {label} | {median_of(parallel, side, 'mb_per_s'):.0f} |")
    add("")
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
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    main()
