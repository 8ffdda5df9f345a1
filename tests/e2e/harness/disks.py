"""A small file system of a test's own, to fill up: a full disk made for
real, not imitated."""

import os
import subprocess
import tempfile


def small_disk(test, size="64m"):
    """Mounts a tmpfs of `size` for `test`, unmounted when it ends; skips the
    test where no file system can be mounted (mounting needs root)."""
    folder = tempfile.mkdtemp(prefix="morvik-small-disk-")
    test.addCleanup(os.rmdir, folder)
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size},mode=0700", "tmpfs",
                              folder], capture_output=True, text=True, check=False)
    if mounted.returncode != 0:
        test.skipTest(f"no file system of its own can be mounted here: {mounted.stderr.strip()}")
    test.addCleanup(subprocess.run, ["umount", "-l", folder], check=False)
    return folder


def fill(folder):
    """Fills the file system that holds `folder` to its last byte; returns
    the filler file, whose removal makes room again."""
    filler = os.path.join(folder, "filler")
    fd = os.open(filler, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    try:
        for size in (1 << 20, 4096, 1):
            try:
                while True:
                    os.write(fd, b"\0" * size)
            except OSError:
                pass
    finally:
        os.close(fd)
    return filler
