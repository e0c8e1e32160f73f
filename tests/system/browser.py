"""Headless Chromium for the report tests and tools: a fresh profile per
call, no network services, no sandbox (tests may run as root)."""

import os
import shutil
import subprocess
import tempfile

FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--hide-scrollbars", "--enable-logging=stderr", "--v=0"]


def chromium():
    """The Chromium program, or None when it is not installed."""
    for name in ("chromium", "chromium-browser"):
        found = shutil.which(name) or (os.path.exists("/usr/bin/" + name) and "/usr/bin/" + name)
        if found:
            return found
    return None


def run(page, *arguments, timeout=180):
    """Opens the page (a file path); returns Chromium's stdout and stderr."""
    profile = tempfile.mkdtemp(prefix="wosnet-chromium-")
    try:
        result = subprocess.run([chromium()] + FLAGS + ["--user-data-dir=" + profile] + list(arguments) +
                                ["file://" + os.path.abspath(page)],
                                capture_output=True, timeout=timeout, stdin=subprocess.DEVNULL)
        if result.returncode != 0:
            raise AssertionError("chromium ended with status %d:\n%s" % (
                result.returncode, result.stderr.decode("utf-8", "replace")[-3000:]))
        return result.stdout.decode("utf-8"), result.stderr.decode("utf-8", "replace")
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def dump_dom(page):
    return run(page, "--dump-dom")


def screenshot(page, png, width=1200, height=1700):
    return run(page, "--screenshot=" + os.path.abspath(png), "--window-size=%d,%d" % (width, height))


def console_messages(stderr):
    """What the page wrote to the browser console (errors included)."""
    return [line for line in stderr.splitlines() if ":CONSOLE(" in line or "Uncaught" in line]
