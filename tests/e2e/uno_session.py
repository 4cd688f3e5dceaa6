# SPDX-License-Identifier: MIT
# What the scripts that drive LibreOffice through its UNO API share: a property value, a failure
# with its reason, the connection to a soffice that accepts on a named pipe, and the run of a
# script's main with its exit status.
import os
import sys
import time
import traceback

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.connection import NoConnectException


def prop(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p


def fail(why):
    print("FAIL: " + why)
    sys.exit(1)


def connect(pipe, seconds=150):
    """The component context of the soffice on PIPE; exit status 3 when it does not answer."""
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", local)
    end = time.monotonic() + seconds
    while True:
        try:
            return resolver.resolve(
                "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        except NoConnectException:
            if time.monotonic() > end:
                print("soffice does not answer on pipe %s" % pipe)
                sys.exit(3)
            time.sleep(0.5)


def run(main):
    """Runs main(sys.argv) and ends the process with its status: 0, the code it exits with, or
    1 with the trace of what it raised. pyuno's bridge can crash while the interpreter takes it
    down, after every check is done: the status is the script's own, given without that
    teardown."""
    try:
        main(sys.argv)
        status = 0
    except SystemExit as stop:
        status = stop.code if isinstance(stop.code, int) else 1
    except Exception:  # pylint: disable=broad-except
        traceback.print_exc()
        status = 1
    sys.stdout.flush()
    sys.stderr.flush()
    os._exit(status)
