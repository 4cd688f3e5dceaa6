# SPDX-License-Identifier: MIT
# What the scripts that drive LibreOffice through its UNO API share: a property value, a failure
# with its reason, and the connection to a soffice that accepts on a named pipe.
import sys
import time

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
