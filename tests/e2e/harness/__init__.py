"""End-to-end harness: a virtual display, a test dashboard on loopback and a
real Morvik process built to load it. Suites take what they use from here:

    from harness import E2ETest, wait_for

and run one at a time, as `python3 -m harness SUITE` (see __main__.py)."""

from .case import E2ETest
from .disks import fill, small_disk
from .dashboard import Dashboard, DemoDashboard, ResettingServer
from .displays import DesktopSession, Display, Weston
from .drag import start_drag, window_origin
from .morvik import Morvik, sanitizer_reserve_kib
from .network import make_certificate, offline, trusting_only
from .processes import (end_processes_naming, mount_namespace, network_processes, process_names, process_tree, pss_kib, stop_process,
                        wait_for, web_processes)
from .settings import (ARTIFACTS, DEMO, DRAG_SOURCE, HERE, MORVIK, MORVIK_HTTPS, PAGES, PORT,
                       SANITIZED, SANITIZER_REPORT, SYSTEM_TRUST_STORE, TLS_PORT)

__all__ = [
    "ARTIFACTS", "DEMO", "DRAG_SOURCE", "HERE", "MORVIK", "MORVIK_HTTPS", "PAGES", "PORT",
    "SANITIZED", "SANITIZER_REPORT", "SYSTEM_TRUST_STORE", "TLS_PORT", "Dashboard",
    "DemoDashboard", "DesktopSession", "Display", "E2ETest", "end_processes_naming", "Morvik", "ResettingServer", "Weston",
    "fill", "make_certificate", "mount_namespace", "network_processes", "offline", "process_names", "process_tree", "pss_kib",
    "sanitizer_reserve_kib", "small_disk", "start_drag", "stop_process", "trusting_only", "wait_for",
    "web_processes", "window_origin",
]
