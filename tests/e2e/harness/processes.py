"""Processes the tests start, and what they are doing."""

import os
import shutil
import signal
import subprocess
import time


def wait_for(predicate, timeout=20.0, step=0.05, what="condition"):
    """Polls a cheap local predicate (a file, a window) until it holds."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    raise AssertionError(f"timed out after {timeout}s waiting for {what}")


def process_tree(pid):
    """pid and every descendant."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        todo.extend(children.get(p, []))
    return found


def web_processes(pid, program_name=b"WebKitWebProcess"):
    """The WebKit web processes under pid (or those of another of WebKit's
    programs)."""
    found = []
    for p in process_tree(pid):
        try:
            with open(f"/proc/{p}/cmdline", "rb") as f:
                program = f.read().split(b"\0", 1)[0]
        except OSError:
            continue
        if os.path.basename(program) == program_name:
            found.append(p)
    return found


def network_processes(pid):
    """The WebKit network processes under pid."""
    return web_processes(pid, b"WebKitNetworkProcess")


def session_processes(folder, variable="XDG_RUNTIME_DIR"):
    """The running processes whose environment names `folder` in `variable`
    (their runtime folder, say): what a session started, directly or not."""
    needle = f"{variable}={folder}".encode()
    found = []
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/environ", "rb") as f:
                if needle in f.read().split(b"\0"):
                    found.append(int(entry))
        except (OSError, ValueError):
            continue
    return found


def end_processes_naming(folder, variable):
    """Waits a moment for the processes that name `folder` in `variable` to
    end, then ends the rest: the accessibility bus's services, or a web or
    network process on its way out, would otherwise write in it again."""
    deadline = time.monotonic() + 5
    while session_processes(folder, variable) and time.monotonic() < deadline:
        time.sleep(0.05)
    for pid in session_processes(folder, variable):
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass


def remove_runtime_dir(folder, variable="XDG_RUNTIME_DIR"):
    """Removes a session's folder (its runtime folder, or a process's data
    folder) once nothing that names it in `variable` runs."""
    end_processes_naming(folder, variable)
    shutil.rmtree(folder, True)


def mount_namespace(pid):
    return os.readlink(f"/proc/{pid}/ns/mnt")


def process_names(pid):
    """The command names of pid and its descendants."""
    names = []
    for p in process_tree(pid):
        try:
            with open(f"/proc/{p}/comm") as f:
                names.append(f.read().strip())
        except OSError:
            pass
    return names


def pss_kib(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def stop_process(proc, grace=5):
    """Asks a process to end (SIGTERM) and kills it when it has not ended
    within `grace` seconds; returns once it is gone."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(grace)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
