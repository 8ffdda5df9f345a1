"""What the network looks like to a program the tests start: a certificate
made for the run as its only trusted root, or no network at all."""

import os
import subprocess

from .settings import SYSTEM_TRUST_STORE


def make_certificate(folder, name="dashboard"):
    """A self-signed certificate for 127.0.0.1, made for this run. Returns the
    paths of the certificate and its key."""
    cert, key = os.path.join(folder, f"{name}.pem"), os.path.join(folder, f"{name}.key")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                    "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
                    "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                    "-addext", "basicConstraints=critical,CA:TRUE",
                    "-keyout", key, "-out", cert], check=True, capture_output=True)
    return cert, key


def trusting_only(certificate, argv):
    """argv run in a mount namespace of its own whose system trust store holds
    `certificate` and nothing else. The program is the shipped one; only what
    this one process tree trusts is changed. The process keeps argv's pid."""
    unshare = ["unshare", "--mount"] if os.geteuid() == 0 else \
        ["unshare", "--user", "--map-root-user", "--mount"]
    return [*unshare, "sh", "-c", 'mount --bind "$1" "$2" && shift 2 && exec "$@"', "sh",
            certificate, SYSTEM_TRUST_STORE, *argv]


def offline(argv):
    """argv run in a network namespace of its own, with no network at all: for
    builds whose dashboard address is not on loopback, so that no test ever
    sends a packet off this machine (a DNS lookup fails at once). The process
    keeps argv's pid."""
    unshare = ["unshare", "--net"] if os.geteuid() == 0 else \
        ["unshare", "--user", "--map-root-user", "--net"]
    return [*unshare, *argv]
