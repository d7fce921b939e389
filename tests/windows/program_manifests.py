#!/usr/bin/env python3
"""Reads the manifest back out of each Windows executable's resources, as Windows reads it when
the program starts, and checks what it declares:

  - the supported OS: Windows 10 and 11;
  - DPI awareness per monitor, version 2 (what Qt's Windows platform asks for), with the older
    per-monitor setting for systems that know only that;
  - paths past 260 characters;
  - the user's own rights (asInvoker);
  - the common controls 6 for the window program only, and no code page of its own for either.

  tests/windows/program_manifests.py FOLDER
FOLDER holds taxiprog.exe and taxiprog-cli.exe (the Windows folder of scripts/windows).
"""

import os
import struct
import sys
import xml.etree.ElementTree as ElementTree

RT_MANIFEST = 24
CREATEPROCESS_MANIFEST = 1
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
SETTINGS_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
SETTINGS_2019 = "{http://schemas.microsoft.com/SMI/2019/WindowsSettings}"
WINDOWS_10_AND_11 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
COMMON_CONTROLS = "Microsoft.Windows.Common-Controls"

# What each executable must declare besides what both do.
PROGRAMS = {"taxiprog.exe": {"common controls": True}, "taxiprog-cli.exe": {"common controls": False}}


class PeImage:
    """The sections and the resource directory of a PE file."""

    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE file")
        sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        directories = optional + (112 if magic == 0x20B else 96)
        self.resource_rva = struct.unpack_from("<I", data, directories + 2 * 8)[0]
        self.sections = []
        for i in range(sections):
            at = optional + optional_size + 40 * i
            virtual_size, rva, raw_size, raw_at = struct.unpack_from("<IIII", data, at + 8)
            self.sections.append((rva, max(virtual_size, raw_size), raw_at))

    def offset(self, rva):
        for start, size, raw_at in self.sections:
            if start <= rva < start + size:
                return raw_at + rva - start
        raise ValueError("RVA 0x%x lies in no section" % rva)

    def entries(self, directory_rva):
        """(id or name, is a directory, RVA) of each entry of one resource directory."""
        at = self.offset(directory_rva)
        named, numbered = struct.unpack_from("<HH", self.data, at + 12)
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", self.data, at + 16 + 8 * i)
            key = name if not name & 0x80000000 else "named"
            yield key, bool(target & 0x80000000), self.resource_rva + (target & 0x7FFFFFFF)

    def resource(self, kind, number):
        """The bytes of resource `number` of type `kind`, in whatever language it is, or None."""
        if not self.resource_rva:
            return None
        for key, _, rva in self.entries(self.resource_rva):
            if key != kind:
                continue
            for name, _, languages in self.entries(rva):
                if name != number:
                    continue
                for _, _, entry in self.entries(languages):
                    data_rva, size = struct.unpack_from("<II", self.data, self.offset(entry))
                    start = self.offset(data_rva)
                    return self.data[start:start + size]
        return None


def setting(root, namespace, name):
    found = root.find("%sapplication/%swindowsSettings/%s%s" % (ASM_V3, ASM_V3, namespace, name))
    return None if found is None else (found.text or "").strip()


def problems_of(path, expected):
    with open(path, "rb") as f:
        manifest = PeImage(f.read()).resource(RT_MANIFEST, CREATEPROCESS_MANIFEST)
    if manifest is None:
        return ["no manifest among its resources"]
    try:
        root = ElementTree.fromstring(manifest)
    except ElementTree.ParseError as error:
        return ["the manifest is no well-formed XML: %s" % error]
    problems = []
    if root.tag != ASM_V1 + "assembly" or root.get("manifestVersion") != "1.0":
        problems.append("the manifest's root is %s, not an assembly of version 1.0" % root.tag)
    systems = [e.get("Id") for e in root.iter(COMPATIBILITY + "supportedOS")]
    if systems != [WINDOWS_10_AND_11]:
        problems.append("supported OS: %s, not Windows 10 and 11 alone" % systems)
    for namespace, name, value in ((SETTINGS_2016, "dpiAwareness", "PerMonitorV2"),
                                   (SETTINGS_2005, "dpiAware", "true/pm"),
                                   (SETTINGS_2016, "longPathAware", "true"),
                                   (SETTINGS_2019, "activeCodePage", None)):
        if setting(root, namespace, name) != value:
            problems.append("%s is %r, not %r" % (name, setting(root, namespace, name), value))
    levels = [e.get("level") for e in root.iter(ASM_V3 + "requestedExecutionLevel")]
    if levels != ["asInvoker"]:
        problems.append("execution level %s, not asInvoker" % levels)
    controls = [e for e in root.iter(ASM_V1 + "assemblyIdentity") if e.get("name") == COMMON_CONTROLS]
    if expected["common controls"]:
        if len(controls) != 1 or controls[0].get("version") != "6.0.0.0" \
                or controls[0].get("publicKeyToken") != "6595b64144ccf1df":
            problems.append("no dependency on the common controls 6.0.0.0")
    elif controls:
        problems.append("a dependency on the common controls, which it has no use for")
    return problems


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    failed = 0
    for name, expected in PROGRAMS.items():
        problems = problems_of(os.path.join(sys.argv[1], name), expected)
        print("%s %s's manifest%s" % ("FAIL" if problems else "PASS", name, "".join("\n    " + p for p in problems)))
        failed += bool(problems)
    print("%d passed, %d failed" % (len(PROGRAMS) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
