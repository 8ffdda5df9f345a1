#!/usr/bin/env python3
"""Runs a command on a host where WebKit's web-process sandbox cannot start,
without changing the host for anything else:

    sandbox_breaker.py no-bubblewrap -- COMMAND...
        in a mount namespace of its own where /usr/bin/bwrap does not exist;
    sandbox_breaker.py no-user-namespaces -- COMMAND...
        as an unprivileged user in a user namespace whose kernel limit allows
        no further user namespaces, as on a kernel or a security module that
        refuses them.

Exits with status 77 when this host does not let it set that up.
"""

import ctypes
import os
import sys

CLONE_NEWNS = 0x00020000
CLONE_NEWUSER = 0x10000000
MS_BIND, MS_REC, MS_PRIVATE = 4096, 16384, 1 << 18
# The uid and gid the command runs as inside the user namespace: not root, so
# that bubblewrap has to make a user namespace of its own.
INNER_ID = 1000

libc = ctypes.CDLL(None, use_errno=True)


def check(result, what):
    if result != 0:
        error = ctypes.get_errno()
        print(f"sandbox_breaker: {what}: {os.strerror(error)}", file=sys.stderr)
        sys.exit(77)


def enter_user_namespace(inner_id):
    """A user namespace where this process's own uid and gid appear as
    inner_id; it keeps every capability in it until it runs a program."""
    uid, gid = os.geteuid(), os.getegid()
    check(libc.unshare(CLONE_NEWUSER), "unshare(CLONE_NEWUSER)")
    with open("/proc/self/setgroups", "w") as f:
        f.write("deny")
    with open("/proc/self/uid_map", "w") as f:
        f.write(f"{inner_id} {uid} 1")
    with open("/proc/self/gid_map", "w") as f:
        f.write(f"{inner_id} {gid} 1")


def mount(source, target, fstype, flags, what):
    check(libc.mount(source.encode() if source else None, target.encode(),
                     fstype.encode() if fstype else None, flags, None), what)


def hide_bubblewrap():
    """/usr/bin as it is, less bwrap: a tmpfs of links to the real folder,
    which stays reachable at a temporary path."""
    if os.geteuid() != 0:
        enter_user_namespace(os.geteuid())
    check(libc.unshare(CLONE_NEWNS), "unshare(CLONE_NEWNS)")
    mount(None, "/", None, MS_REC | MS_PRIVATE, "making / private")
    # The real folder's new place is inside this namespace only (a tmpfs on
    # /mnt), so that nothing of it is left behind outside.
    mount("tmpfs", "/mnt", "tmpfs", 0, "mounting a tmpfs on /mnt")
    real = "/mnt/usr-bin"
    os.mkdir(real)
    mount("/usr/bin", real, None, MS_BIND, "binding /usr/bin")
    mount("tmpfs", "/usr/bin", "tmpfs", 0, "mounting a tmpfs on /usr/bin")
    for name in os.listdir(real):
        if name != "bwrap":
            os.symlink(os.path.join(real, name), os.path.join("/usr/bin", name))


def refuse_user_namespaces():
    enter_user_namespace(INNER_ID)
    with open("/proc/sys/user/max_user_namespaces", "w") as f:
        f.write("0")


def main():
    if len(sys.argv) < 4 or sys.argv[2] != "--":
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    mode, command = sys.argv[1], sys.argv[3:]
    try:
        {"no-bubblewrap": hide_bubblewrap, "no-user-namespaces": refuse_user_namespaces}[mode]()
    except OSError as error:
        print(f"sandbox_breaker: {error}", file=sys.stderr)
        sys.exit(77)
    os.execvp(command[0], command)


if __name__ == "__main__":
    main()
