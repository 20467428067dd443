#!/usr/bin/env python3
"""Grows a fresh 64-bit Wine prefix into a registry of a real Windows machine's shape and size.

    big_registry.py PREFIX --keys N [--values M] [--broken B] [--seed S]

The prefix must be one `wineboot -i` made, with its wineserver stopped: its system.reg, user.reg
and userdef.reg are read (their keys and values count towards N and M) and then appended to in
Wine's own text format, in the order Wine keeps keys, so loading them costs no reordering. Going
through the registry API instead (reg.exe, regedit) takes hours at this size under Wine.

What it adds, as a machine with Office and a few hundred programs has it:
  - the classes: CLSID, Interface, TypeLib, ProgIDs, file extensions, AppIDs, the installer's
    product and component keys, and their 32-bit twins below Classes\\Wow6432Node;
  - Windows Installer's component registrations (one very wide key), programs' own settings trees,
    Uninstall entries, App Paths, Run keys, SharedDLLs and Installer\\Folders (thousands of
    values in one key), event log publishers, servicing packages with long names, the same for
    32-bit programs below Software\\Wow6432Node;
  - services, the device tree (deep) and driver classes below SYSTEM\\ControlSet001;
  - per-user hives: the user's (Office settings, Explorer's deep BagMRU tree and Bags, MuiCache,
    UserAssist, per-user classes) and .DEFAULT's;
  - data of every type: paths of files that exist (the prefix's own system files and program
    files this script creates under drive_c), GUIDs, numbers, long strings, multi-strings,
    binary blobs, some of them longer than the scan reads.

Exactly B values are broken references the program must find: their data names a program
file under the system drive that does not exist, in every shape the scan judges (quoted with
arguments, with an icon index, an expandable string naming a machine folder, a 32-bit system
file, a per-user file). They are spread over all areas at random places. The counts reached
are written to PREFIX/big-registry.txt, the broken values (area, file, key, name, data) to
PREFIX/big-registry-broken.txt.

The same arguments always give the same prefix: one random generator, seeded, drives it all.
"""

import argparse
import os
import random
import re
import sys
import uuid

MTIME = "1797174374"

# ---- Names ----

SYLLABLES = ["ar", "bel", "cor", "dan", "el", "fin", "gra", "hol", "ist", "jun", "kel", "lor", "mar",
             "nor", "ost", "pel", "quin", "ros", "sol", "tam", "ul", "ver", "wen", "xen", "yor", "zan",
             "tek", "soft", "net", "data", "sys", "logic", "ware", "lab", "tron", "vis", "pro"]
WORDS = ["Manager", "Studio", "Suite", "Agent", "Helper", "Service", "Viewer", "Editor", "Player",
         "Sync", "Backup", "Update", "Connect", "Assistant", "Reader", "Designer", "Monitor", "Tools",
         "Runtime", "Framework", "Toolkit", "Launcher", "Center", "Driver", "Cloud", "Link", "Scan"]
SETTINGS = ["Enabled", "Version", "LastCheck", "WindowPos", "Theme", "Language", "AutoStart", "Timeout",
            "MaxItems", "ShowToolbar", "RecentCount", "CacheSize", "LogLevel", "Proxy", "Port", "Server",
            "UserName", "InstallDate", "Channel", "Flags", "Options", "DisplayMode", "ZoomLevel",
            "FontName", "FontSize", "Color", "LastFolder", "ConfirmExit", "Sound", "Telemetry"]
LOREM = ("the quick service reads its settings from the store and writes them back when the user "
         "changes an option in the dialog so that the next start shows the same view with every "
         "panel where it was left and the recent list holds the files opened last").split()
CHINESE = "设置文件打开保存选项窗口工具更新服务用户数据系统网络显示语言版本"
OFFICE_APPS = ["Word", "Excel", "PowerPoint", "Outlook", "OneNote", "Access", "Publisher", "Visio"]
EXTS = ["txt", "log", "xml", "json", "csv", "pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "zip",
        "7z", "rar", "png", "jpg", "gif", "bmp", "mp3", "mp4", "avi", "mkv", "html", "htm", "css",
        "js", "py", "cpp", "h", "ini", "cfg", "md", "rtf", "odt", "svg", "psd", "iso", "wav", "flac"]
DEVICE_CLASSES = ["{4d36e968-e325-11ce-bfc1-08002be10318}", "{4d36e972-e325-11ce-bfc1-08002be10318}",
                  "{4d36e96c-e325-11ce-bfc1-08002be10318}", "{36fc9e60-c465-11cf-8056-444553540000}",
                  "{4d36e97d-e325-11ce-bfc1-08002be10318}", "{745a17a0-74d3-11d0-b6fe-00a0c90f57da}",
                  "{4d36e96b-e325-11ce-bfc1-08002be10318}", "{4d36e96f-e325-11ce-bfc1-08002be10318}"]

REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ, REG_QWORD = 1, 2, 3, 4, 7, 11


def fold(name):
    return name.upper()


# ---- Wine's registry text format ----

def esc(text):
    out = []
    for ch in text:
        c = ord(ch)
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif c == 0:
            out.append("\\0")
        elif c < 32 or c > 126:
            out.append("\\x%04x" % c)
        else:
            out.append(ch)
    return "".join(out)


def render_value(name, vtype, data):
    head = "@" if name == "" else '"' + esc(name) + '"'
    if vtype == REG_SZ:
        return head + '="' + esc(data) + '"'
    if vtype == REG_EXPAND_SZ:
        return head + '=str(2):"' + esc(data) + '"'
    if vtype == REG_MULTI_SZ:
        data = ("\0".join(data) + "\0\0").encode("utf-16-le")
        return head + "=hex(7):" + ",".join("%02x" % b for b in data)
    if vtype == REG_DWORD:
        return head + "=dword:%08x" % data
    if vtype == REG_QWORD:
        return head + "=hex(b):" + ",".join("%02x" % b for b in data.to_bytes(8, "little"))
    return head + "=hex:" + ",".join("%02x" % b for b in data)


class Values(dict):
    """One key's values by folded name, in the order they were added: a name is there once."""

    __slots__ = ()

    def add(self, name, vtype, data):
        folded = fold(name)
        if folded in self:
            return None
        self[folded] = (name, vtype, data)
        return folded

    def append(self, item):
        return self.add(*item)

    def extend(self, items):
        for item in items:
            self.add(*item)


class Hive:
    """The keys one registry file gets: the file's own (counted) and the new ones (written)."""

    def __init__(self, path):
        self.path = path
        self.base = set()
        self.links = set()
        self.base_values = 0
        self.keys = {}  # folded path -> [path, values]
        self.added = 0
        self._read_base()

    def _read_base(self):
        section = None
        with open(self.path, encoding="utf-8", errors="replace") as f:
            for line in f:
                if line.startswith("["):
                    end = line.rfind("]")
                    section = line[1:end].replace("\\\\", "\\")
                    parts = section.split("\\")
                    for i in range(1, len(parts) + 1):
                        self.base.add(fold("\\".join(parts[:i])))
                elif line.startswith("#link") and section is not None:
                    self.links.add(fold(section))
                elif section is not None and (line.startswith('"') or line.startswith("@")):
                    self.base_values += 1

    def under_link(self, folded):
        parts = folded.split("\\")
        return any("\\".join(parts[:i]) in self.links for i in range(1, len(parts) + 1))

    def key(self, path):
        """The values list of a key, made with its parents when new."""
        folded = fold(path)
        entry = self.keys.get(folded)
        if entry is not None:
            return entry[1]
        if self.under_link(folded):
            raise ValueError("below a link key: " + path)
        parent = path.rpartition("\\")[0]
        if parent and fold(parent) not in self.keys and fold(parent) not in self.base:
            self.key(parent)
        values = Values()
        self.keys[folded] = [path, values]
        if folded not in self.base:
            self.added += 1
        return values

    def new_keys(self):
        return self.added

    def values(self):
        return sum(len(v[1]) for v in self.keys.values())

    def append(self):
        entries = sorted(self.keys.values(), key=lambda e: tuple(fold(e[0]).split("\\")))
        with open(self.path, "a", encoding="ascii", newline="\n") as f:
            for path, values in entries:
                f.write("\n[" + path.replace("\\", "\\\\") + "] " + MTIME + "\n")
                for name, vtype, data in values.values():
                    f.write(render_value(name, vtype, data) + "\n")


# ---- The machine ----

class Machine:
    def __init__(self, prefix, seed, keys, values, broken):
        self.prefix = prefix
        self.rnd = random.Random(seed)
        self.target_keys = keys
        self.target_values = values
        self.broken = broken
        self.system = Hive(os.path.join(prefix, "system.reg"))
        self.user = Hive(os.path.join(prefix, "user.reg"))
        self.default = Hive(os.path.join(prefix, "userdef.reg"))
        self.hives = [self.system, self.user, self.default]
        drive = os.path.join(prefix, "drive_c")
        users = [u for u in os.listdir(os.path.join(drive, "users")) if u.lower() != "public"]
        self.user_name = users[0] if users else "user"
        self.sys32 = self._files(os.path.join(drive, "windows", "system32"))
        self.wow64 = self._files(os.path.join(drive, "windows", "syswow64"))
        self.drivers = [f for f in self._files(os.path.join(drive, "windows", "system32", "drivers"))]
        self.files_to_make = set()
        self.sites = {}  # category -> [(values list, index)]
        self.settings_keys = []  # value lists that take more settings
        self.used_names = set()
        self.products = [self._product() for _ in range(max(40, keys // 1000))]
        self.products32 = [self._product(x86=True) for _ in range(max(20, keys // 2500))]
        self.removed = [self._removed() for _ in range(max(50, broken // 3))]

    # ---- random pieces ----

    def r(self, n):
        return self.rnd.randrange(n)

    def p(self, probability):
        return self.rnd.random() < probability

    def pick(self, seq):
        return seq[self.rnd.randrange(len(seq))]

    def guid(self, braces=True, upper=True):
        g = str(uuid.UUID(int=self.rnd.getrandbits(128), version=4))
        g = g.upper() if upper else g
        return "{" + g + "}" if braces else g

    def packed(self):
        return "%032X" % self.rnd.getrandbits(128)

    def word(self):
        name = "".join(self.pick(SYLLABLES) for _ in range(2 + self.r(2)))
        return name.capitalize()

    def unique(self, make):
        while True:
            name = make()
            if fold(name) not in self.used_names:
                self.used_names.add(fold(name))
                return name

    def sentence(self, words):
        return " ".join(self.pick(LOREM) for _ in range(words)).capitalize() + "."

    def blob(self, size):
        return bytes(self.rnd.getrandbits(8) for _ in range(size))

    @staticmethod
    def _files(folder):
        try:
            return sorted(n for n in os.listdir(folder)
                          if re.search(r"\.(dll|exe|ocx|cpl|sys|drv|tlb|com|scr|ax)$", n, re.I))
        except FileNotFoundError:
            return []

    def _product(self, x86=False):
        vendor = self.unique(self.word)
        name = self.unique(lambda: self.word() + " " + self.pick(WORDS))
        root = "Program Files (x86)" if x86 else "Program Files"
        folder = "C:\\%s\\%s\\%s" % (root, vendor, name)
        exe = name.replace(" ", "") + ".exe"
        files = [exe] + ["%s%s.dll" % (self.word().lower(), self.pick(["", "32", "64", "core", "ui"]))
                         for _ in range(2 + self.r(10))]
        if self.p(0.3):
            files.append("%s.ocx" % self.word().lower())
        if self.p(0.3):
            files.append("%s.tlb" % name.replace(" ", ""))
        product = {"vendor": vendor, "name": name, "folder": folder, "exe": exe, "files": files,
                   "code": self.guid(), "version": "%d.%d.%d" % (1 + self.r(20), self.r(10), self.r(9999)),
                   "data": "C:\\ProgramData\\%s\\%s" % (vendor, name)}
        if not x86:
            for f in files:
                self.files_to_make.add(folder + "\\" + f)
            self.files_to_make.add(product["data"] + "\\" + "settings.dat")
        return product

    def _removed(self):
        vendor = self.unique(self.word)
        name = self.unique(lambda: self.word() + " " + self.pick(WORDS))
        folder = "C:\\Program Files\\%s\\%s" % (vendor, name)
        files = [name.replace(" ", "") + ".exe"] + ["%s.dll" % self.word().lower() for _ in range(1 + self.r(3))]
        return {"vendor": vendor, "name": name, "folder": folder, "files": files}

    def existing_file(self, kind="any"):
        """A path to a file that exists, in its usual spelling."""
        roll = self.r(10)
        if kind == "dll" or (kind == "any" and roll < 4):
            f = self.pick(self.sys32)
            return self.pick(["C:\\Windows\\System32\\", "C:\\windows\\system32\\", "C:\\WINDOWS\\system32\\"]) + f
        product = self.pick(self.products)
        return product["folder"] + "\\" + self.pick(product["files"])

    def missing_file(self, suffix=None):
        product = self.pick(self.removed)
        f = self.pick(product["files"])
        if suffix and not f.endswith(suffix):
            f = f.rsplit(".", 1)[0] + suffix
        return product["folder"] + "\\" + f

    def site(self, category, values, name):
        """A value that may become a broken reference: its key's values and its folded name (None:
        the value was not added, its name was taken)."""
        if name is not None:
            self.sites.setdefault(category, []).append((values, name))

    def total_keys(self):
        return sum(len(h.base) for h in self.hives) + 2 + sum(h.new_keys() for h in self.hives)

    def total_values(self):
        return sum(h.base_values for h in self.hives) + sum(h.values() for h in self.hives)

    # ---- areas; each adds one unit of its kind ----

    def clsid(self, hive, base, wow=False):
        g = self.guid()
        product = self.pick(self.products32 if wow else self.products)
        k = base + "\\CLSID\\" + g
        v = hive.key(k)
        v.append(("", REG_SZ, "%s %s Class" % (product["name"], self.pick(WORDS))))
        if self.p(0.2):
            v.append(("AppID", REG_SZ, self.guid()))
        roll = self.r(10)
        if roll < 7:
            s = hive.key(k + "\\InprocServer32")
            if wow:
                path = self.pick(["C:\\Windows\\SysWOW64\\" + self.pick(self.wow64),
                                  product["folder"] + "\\" + self.pick(product["files"])])
                s.append(("", REG_SZ, path))
            elif self.p(0.3):
                s.append(("", REG_EXPAND_SZ, "%SystemRoot%\\System32\\" + self.pick(self.sys32)))
            else:
                s.append(("", REG_SZ, self.existing_file()))
            s.append(("ThreadingModel", REG_SZ, self.pick(["Apartment", "Both", "Free", "Neutral"])))
            self.site("wow_inproc" if wow else "inproc", s, "")
        elif roll < 9:
            s = hive.key(k + "\\LocalServer32")
            exe = product["folder"] + "\\" + product["exe"]
            s.append(("", REG_SZ, '"%s" %s' % (exe, self.pick(["/automation", "-Embedding", "/server"]))))
            if not wow:
                self.site("localserver", s, "")
        if self.p(0.6):
            progid = "%s.%s.%d" % (product["vendor"], self.pick(WORDS), 1 + self.r(3))
            hive.key(k + "\\ProgID").append(("", REG_SZ, progid))
            hive.key(k + "\\VersionIndependentProgID").append(("", REG_SZ, progid.rsplit(".", 1)[0]))
        if self.p(0.35):
            hive.key(k + "\\TypeLib").append(("", REG_SZ, self.guid()))
            hive.key(k + "\\Version").append(("", REG_SZ, "1.0"))
        if self.p(0.3):
            hive.key(k + "\\Implemented Categories\\" + self.guid())
        if self.p(0.1):
            hive.key(k + "\\DefaultIcon").append(("", REG_SZ, self.existing_file() + ",%d" % self.r(20)))

    def interface(self, hive, base):
        k = base + "\\Interface\\" + self.guid()
        hive.key(k).append(("", REG_SZ, "I" + self.word() + self.pick(WORDS)))
        hive.key(k + "\\ProxyStubClsid32").append(("", REG_SZ, "{00020424-0000-0000-C000-000000000046}"))
        if self.p(0.5):
            hive.key(k + "\\TypeLib").extend([("", REG_SZ, self.guid()), ("Version", REG_SZ, "1.0")])
        if self.p(0.3):
            hive.key(k + "\\NumMethods").append(("", REG_SZ, str(3 + self.r(40))))

    def typelib(self, hive, base):
        product = self.pick(self.products)
        k = base + "\\TypeLib\\" + self.guid() + "\\%d.%d" % (1 + self.r(3), self.r(10))
        hive.key(k).append(("", REG_SZ, product["name"] + " Type Library"))
        tlb = [f for f in product["files"] if f.endswith((".tlb", ".dll"))] or product["files"]
        w = hive.key(k + "\\0\\win64")
        w.append(("", REG_SZ, product["folder"] + "\\" + self.pick(tlb)))
        self.site("typelib", w, "")
        if self.p(0.5):
            hive.key(k + "\\0\\win32").append(("", REG_SZ, product["folder"] + "\\" + self.pick(tlb)))
        hive.key(k + "\\FLAGS").append(("", REG_SZ, "0"))
        hive.key(k + "\\HELPDIR").append(("", REG_SZ, product["folder"]))

    def progid(self, hive, base):
        product = self.pick(self.products)
        name = self.unique(lambda: "%s.%s.%d" % (product["vendor"], self.word(), 1 + self.r(9)))
        k = base + "\\" + name
        hive.key(k).append(("", REG_SZ, "%s %s" % (product["name"], self.pick(["Document", "File", "Project"]))))
        if self.p(0.5):
            hive.key(k + "\\CLSID").append(("", REG_SZ, self.guid()))
        if self.p(0.7):
            c = hive.key(k + "\\shell\\open\\command")
            c.append(("", REG_SZ, '"%s\\%s" "%%1"' % (product["folder"], product["exe"])))
            self.site("command", c, "")
        if self.p(0.6):
            d = hive.key(k + "\\DefaultIcon")
            d.append(("", REG_SZ, "%s\\%s,%d" % (product["folder"], product["exe"], self.r(5))))
            self.site("icon", d, "")
        if self.p(0.2):
            hive.key(k + "\\CurVer").append(("", REG_SZ, name))

    def extension(self, hive, base):
        ext = self.unique(lambda: "." + self.pick(EXTS) + self.pick(["", "x", "m", "b", "2", "z"]) +
                          ("" if self.p(0.5) else self.word()[:3].lower()))
        k = base + "\\" + ext
        v = hive.key(k)
        v.append(("", REG_SZ, "%s.%s" % (self.word(), ext[1:])))
        if self.p(0.5):
            v.append(("Content Type", REG_SZ, "application/x-" + ext[1:]))
        if self.p(0.5):
            o = hive.key(k + "\\OpenWithProgids")
            for _ in range(1 + self.r(4)):
                o.append(("%s.%s" % (self.word(), ext[1:]), REG_SZ, ""))
        if self.p(0.1):
            hive.key(k + "\\ShellNew").append(("NullFile", REG_SZ, ""))

    def appid(self, hive, base):
        product = self.pick(self.products)
        g = self.guid()
        hive.key(base + "\\AppID\\" + g).extend([("", REG_SZ, product["name"]), ("DllSurrogate", REG_SZ, "")])
        if self.p(0.3):
            hive.key(base + "\\AppID\\" + product["exe"] + str(self.r(1000))).append(("AppID", REG_SZ, g))

    def installer_classes(self, hive):
        base = "Software\\Classes\\Installer"
        code = self.packed()
        product = self.pick(self.products)
        k = base + "\\Products\\" + code
        hive.key(k).extend([("ProductName", REG_SZ, product["name"]), ("PackageCode", REG_SZ, self.packed()),
                            ("Language", REG_DWORD, 1033), ("Version", REG_DWORD, self.rnd.getrandbits(31)),
                            ("Assignment", REG_DWORD, 1), ("AdvertiseFlags", REG_DWORD, 388),
                            ("InstanceType", REG_DWORD, 0), ("AuthorizedLUAApp", REG_DWORD, 0)])
        hive.key(k + "\\SourceList").extend([("PackageName", REG_SZ, product["name"].replace(" ", "") + ".msi"),
                                             ("LastUsedSource", REG_EXPAND_SZ, "n;1;C:\\ProgramData\\Package Cache\\" + self.guid() + "v" + product["version"] + "\\")])
        hive.key(k + "\\SourceList\\Media").extend([("1", REG_SZ, ";"), ("DiskPrompt", REG_SZ, product["name"])])
        hive.key(k + "\\SourceList\\Net").append(("1", REG_EXPAND_SZ, "C:\\ProgramData\\Package Cache\\" + self.guid() + "\\"))
        f = hive.key(base + "\\Features\\" + code)
        for _ in range(2 + self.r(8)):
            f.append((self.word() + self.pick(WORDS), REG_SZ, ""))

    def components(self, hive, count):
        base = "Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Components"
        for _ in range(count):
            v = hive.key(base + "\\" + self.packed())
            for i in range(1 + (self.r(4) == 0)):
                if self.p(0.85):
                    self.site("component", v, v.add(self.packed(), REG_SZ, self.existing_file()))
                else:
                    v.append((self.packed(), REG_SZ, "02:\\Software\\%s\\%s\\%s" % (self.word(), self.word(), self.pick(SETTINGS))))

    def installer_products(self, hive):
        product = self.pick(self.products)
        k = ("Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Products\\" + self.packed())
        hive.key(k + "\\InstallProperties").extend([
            ("LocalPackage", REG_SZ, "C:\\Windows\\Installer\\%x.msi" % self.rnd.getrandbits(24)),
            ("DisplayName", REG_SZ, product["name"]), ("DisplayVersion", REG_SZ, product["version"]),
            ("Publisher", REG_SZ, product["vendor"]), ("InstallLocation", REG_SZ, product["folder"] + "\\"),
            ("InstallDate", REG_SZ, "2023%02d%02d" % (1 + self.r(12), 1 + self.r(28))),
            ("EstimatedSize", REG_DWORD, self.r(1 << 20)), ("Language", REG_DWORD, 1033),
            ("ModifyPath", REG_EXPAND_SZ, "MsiExec.exe /I" + product["code"]),
            ("UninstallString", REG_EXPAND_SZ, "MsiExec.exe /X" + product["code"])])
        f = hive.key(k + "\\Features")
        for _ in range(1 + self.r(6)):
            f.append((self.word(), REG_SZ, self.packed()))
        hive.key(k + "\\Usage").append(("Product", REG_DWORD, self.r(100)))

    def vendor_tree(self, hive, base, depth=None):
        """A program's own settings: a few levels of named groups, settings values in each."""
        product = self.pick(self.products)
        root = "%s\\%s\\%s" % (base, product["vendor"], product["name"])
        top = hive.key(root)
        top.extend([("InstallPath", REG_SZ, product["folder"]), ("DataPath", REG_SZ, product["data"]),
                    ("Version", REG_SZ, product["version"])])
        if self.p(0.5):
            self.site("vendor_path", top, top.add("Path", REG_SZ, product["folder"] + "\\" + product["exe"]))
        stack = [(root, 0)]
        made = 0
        depth = depth or 2 + self.r(5)
        while stack and made < 4 + self.r(30):
            path, level = stack.pop(self.r(len(stack)))
            child = path + "\\" + self.pick([self.word(), self.pick(SETTINGS), self.pick(WORDS), "Recent", "Options"])
            v = hive.key(child)
            self.settings(v, self.r(4))
            self.settings_keys.append(v)
            made += 1
            if level < depth:
                stack.extend([(child, level + 1)] * (1 + self.r(2)))
            stack.append((path, level))

    def settings(self, values, count):
        for _ in range(count):
            name = self.pick(SETTINGS) + ("" if self.p(0.6) else str(self.r(100)))
            roll = self.r(20)
            if roll < 7:
                values.append((name, REG_DWORD, self.rnd.getrandbits(31 if self.p(0.3) else 4)))
            elif roll < 11:
                values.append((name, REG_SZ, self.sentence(2 + self.r(12))))
            elif roll < 12:
                values.append((name, REG_SZ, self.pick(CHINESE) * (1 + self.r(3)) + self.pick(CHINESE)))
            elif roll < 13:
                values.append((name, REG_SZ, self.guid()))
            elif roll < 14:
                values.append((name, REG_QWORD, self.rnd.getrandbits(63)))
            elif roll < 16:
                values.append((name, REG_BINARY, self.blob(8 + self.r(120))))
            elif roll < 17:
                values.append((name, REG_MULTI_SZ, [self.word() for _ in range(1 + self.r(6))]))
            elif roll < 18:
                values.append((name, REG_SZ, "C:\\Users\\%s\\Documents\\%s.%s" % (self.user_name, self.word(), self.pick(EXTS))))
            elif roll < 19:
                values.append((name, REG_SZ, self.existing_file()))
            else:
                # Long data: a history of a few kilobytes, now and then more than the scan reads.
                size = self.pick([1024, 2048, 3000, 6000, 12000])
                if self.p(0.5):
                    values.append((name, REG_BINARY, self.blob(size)))
                else:
                    values.append((name, REG_SZ, " ".join(self.pick(LOREM) for _ in range(size // 6))))

    def uninstall(self, hive, base, x86=False):
        product = self.pick(self.products32 if x86 else self.products)
        k = hive.key(base + "\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + self.unique(self.guid))
        exe = product["folder"] + "\\" + product["exe"]
        k.extend([("DisplayName", REG_SZ, product["name"]), ("DisplayVersion", REG_SZ, product["version"]),
                  ("Publisher", REG_SZ, product["vendor"] + " Inc."), ("InstallLocation", REG_SZ, product["folder"]),
                  ("EstimatedSize", REG_DWORD, self.r(1 << 20)), ("NoModify", REG_DWORD, 1),
                  ("URLInfoAbout", REG_SZ, "https://www.%s.example/" % product["vendor"].lower()),
                  ("HelpLink", REG_SZ, "https://support.%s.example/" % product["vendor"].lower())])
        if x86:
            k.append(("UninstallString", REG_SZ, "MsiExec.exe /X" + product["code"]))
            k.append(("DisplayIcon", REG_SZ, "C:\\Windows\\Installer\\%s\\app.ico" % product["code"]))
        else:
            self.site("uninstall", k, k.add("DisplayIcon", REG_SZ, exe + ",0"))
            self.site("uninstall", k, k.add("UninstallString", REG_SZ, '"%s\\unins000.exe" /SILENT' % product["folder"]))
            self.files_to_make.add(product["folder"] + "\\unins000.exe")

    def app_paths(self, hive, base):
        product = self.pick(self.products)
        v = hive.key(base + "\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + self.unique(lambda: self.word().lower() + ".exe"))
        v.append(("", REG_SZ, product["folder"] + "\\" + product["exe"]))
        v.append(("Path", REG_SZ, product["folder"]))
        self.site("apppath", v, "")

    def run_values(self, hive, key, count, category):
        v = hive.key(key)
        for _ in range(count):
            product = self.pick(self.products)
            name = v.add(product["name"], REG_SZ, '"%s\\%s" /background' % (product["folder"], product["exe"]))
            if name:
                self.sites.setdefault(category, []).append((v, name))

    def wide_values(self, hive, key, count, kind):
        """One key with thousands of values, as SharedDLLs, Installer\\Folders and MuiCache are."""
        v = hive.key(key)
        for attempt in range(count * 20):
            if len(v) >= count:
                break
            product = self.pick(self.products)
            some_file = product["folder"] + "\\" + self.pick(product["files"])
            if kind == "shared":
                name = v.add(self.existing_file(), REG_DWORD, 1 + self.r(4))
            elif kind == "folders":
                name = v.add(product["folder"] + "\\" + self.pick(["", "bin\\", "lib\\", "res\\", "%d\\" % self.r(100)]), REG_SZ, "")
            elif kind == "muicache":
                name = v.add(some_file + self.pick([".FriendlyAppName", ".ApplicationCompany"]), REG_SZ, product["name"])
            elif kind == "layers":
                name = v.add(some_file, REG_SZ, "~ HIGHDPIAWARE")
            else:
                name = v.add(some_file, REG_BINARY, self.blob(60 + self.r(600)))

    def publisher(self, hive):
        k = "Software\\Microsoft\\Windows\\CurrentVersion\\WINEVT\\Publishers\\" + self.guid(upper=False)
        v = hive.key(k)
        dll = self.pick(self.sys32)
        v.extend([("", REG_SZ, "Microsoft-Windows-" + self.word() + "-" + self.pick(WORDS)),
                  ("MessageFileName", REG_EXPAND_SZ, "%SystemRoot%\\system32\\" + dll),
                  ("ResourceFileName", REG_EXPAND_SZ, "%SystemRoot%\\system32\\" + dll), ("Enabled", REG_DWORD, 1)])
        self.site("publisher", v, "MESSAGEFILENAME")
        for i in range(self.r(5)):
            hive.key(k + "\\ChannelReferences\\%d" % i).extend([("", REG_SZ, "Microsoft-Windows-%s/Operational" % self.word()),
                                                                ("Id", REG_DWORD, 16 + i), ("Flags", REG_DWORD, 0)])

    def servicing(self, hive):
        arch = self.pick(["amd64", "x86", "wow64", "msil"])
        name = "Package_for_KB%d~31bf3856ad364e35~%s~~10.0.%d.%d" % (4000000 + self.r(999999), arch, 19041 + self.r(3000), self.r(4000))
        k = "Software\\Microsoft\\Windows\\CurrentVersion\\Component Based Servicing\\Packages\\" + name
        hive.key(k).extend([("InstallClient", REG_SZ, "UpdateAgentLCU"), ("CurrentState", REG_DWORD, 112),
                            ("InstallLocation", REG_SZ, "\\\\?\\C:\\Windows\\SoftwareDistribution\\Download\\" + self.packed().lower()),
                            ("InstallTimeHigh", REG_DWORD, self.rnd.getrandbits(31)), ("InstallTimeLow", REG_DWORD, self.rnd.getrandbits(31)),
                            ("Visibility", REG_DWORD, 2)])
        o = hive.key(k + "\\Owners")
        o.append((name, REG_DWORD, 0x20070))
        winner = "%s_microsoft-windows-%s-%s_31bf3856ad364e35_none_%016x" % (
            arch, self.word().lower(), self.pick(WORDS).lower(), self.rnd.getrandbits(64))
        w = hive.key("Software\\Microsoft\\Windows\\CurrentVersion\\SideBySide\\Winners\\" + winner[:100] + "\\10.0")
        w.extend([("", REG_SZ, "10.0.%d.%d" % (19041 + self.r(3000), self.r(4000))),
                  ("10.0.%d.1" % (19041 + self.r(3000)), REG_BINARY, b"\x01")])

    def service(self, hive):
        name = self.unique(lambda: self.word() + self.pick(["Svc", "Service", "", "Agent", "Drv"]))
        k = "System\\ControlSet001\\Services\\" + name
        v = hive.key(k)
        driver = self.p(0.4)
        v.extend([("Type", REG_DWORD, 1 if driver else 16), ("Start", REG_DWORD, self.r(5)), ("ErrorControl", REG_DWORD, 1)])
        if driver:
            sys_file = self.pick(self.drivers) if self.drivers else "null.sys"
            v.append(("ImagePath", REG_EXPAND_SZ, self.pick(["\\SystemRoot\\System32\\drivers\\", "system32\\DRIVERS\\"]) + sys_file))
            v.append(("Group", REG_SZ, self.pick(["Base", "Boot Bus Extender", "PNP Filter", "NDIS", "Extended Base"])))
        elif self.p(0.5):
            product = self.pick(self.products)
            self.site("service", v, v.add("ImagePath", REG_EXPAND_SZ, '"%s\\%s"' % (product["folder"], product["exe"])))
            v.append(("ObjectName", REG_SZ, "LocalSystem"))
        else:
            v.append(("ImagePath", REG_EXPAND_SZ, "%SystemRoot%\\System32\\svchost.exe -k " + self.pick(["netsvcs -p", "LocalService", "NetworkService"])))
            p = hive.key(k + "\\Parameters")
            p.append(("ServiceDll", REG_EXPAND_SZ, "%SystemRoot%\\System32\\" + self.pick(self.sys32)))
            self.site("service_dll", p, "SERVICEDLL")
            v.append(("ObjectName", REG_SZ, "NT AUTHORITY\\LocalService"))
        v.append(("DisplayName", REG_SZ, "@%%SystemRoot%%\\system32\\%s,-%d" % (self.pick(self.sys32), 100 + self.r(900))))
        v.append(("Description", REG_SZ, self.sentence(8 + self.r(20))))
        if self.p(0.4):
            v.append(("DependOnService", REG_MULTI_SZ, [self.word() for _ in range(1 + self.r(3))]))
        if self.p(0.5):
            hive.key(k + "\\Security").append(("Security", REG_BINARY, self.blob(100 + self.r(120))))
        if self.p(0.3):
            for i in range(1 + self.r(3)):
                hive.key(k + "\\TriggerInfo\\%d" % i).extend([("Type", REG_DWORD, 1 + self.r(6)), ("Action", REG_DWORD, 1),
                                                             ("GUID", REG_BINARY, self.blob(16))])
        if self.p(0.3):
            hive.key(k + "\\Enum").extend([("0", REG_SZ, "ROOT\\LEGACY_%s\\0000" % name.upper()), ("Count", REG_DWORD, 1)])

    def device(self, hive):
        bus = self.pick(["PCI", "USB", "HID", "SWD\\MMDEVAPI", "ROOT", "ACPI", "STORAGE\\Volume", "DISPLAY", "BTHENUM"])
        vid, pid = self.r(0xFFFF), self.r(0xFFFF)
        hwid = "VEN_%04X&DEV_%04X&SUBSYS_%08X&REV_%02X" % (vid, pid, self.rnd.getrandbits(32), self.r(255)) if bus == "PCI" else "VID_%04X&PID_%04X" % (vid, pid)
        inst = "%d&%x&%d&%d" % (self.r(8), self.rnd.getrandbits(28), self.r(2), self.r(255))
        k = "System\\ControlSet001\\Enum\\%s\\%s\\%s" % (bus, hwid, inst)
        cls = self.pick(DEVICE_CLASSES)
        v = hive.key(k)
        v.extend([("DeviceDesc", REG_SZ, "@oem%d.inf,%%%s%%;%s %s" % (self.r(80), self.word().lower(), self.word(), self.pick(WORDS))),
                  ("HardwareID", REG_MULTI_SZ, ["%s\\%s" % (bus, hwid), "%s\\%s" % (bus, hwid.split("&")[0])]),
                  ("CompatibleIDs", REG_MULTI_SZ, ["%s\\CC_%06X" % (bus, self.r(1 << 24))]),
                  ("ClassGUID", REG_SZ, cls), ("Driver", REG_SZ, "%s\\%04d" % (cls, self.r(40))),
                  ("Mfg", REG_SZ, "@oem%d.inf,%%mfg%%;%s" % (self.r(80), self.word())),
                  ("ConfigFlags", REG_DWORD, 0), ("Capabilities", REG_DWORD, self.r(1024)),
                  ("ContainerID", REG_SZ, self.guid(upper=False))])
        d = hive.key(k + "\\Device Parameters")
        self.settings(d, self.r(3))
        if self.p(0.4):
            hive.key(k + "\\Device Parameters\\Interrupt Management\\MessageSignaledInterruptProperties").append(("MSISupported", REG_DWORD, 1))
        if self.p(0.5):
            hive.key(k + "\\LogConf")
        # Properties: the deepest of the device tree.
        for _ in range(self.r(4)):
            hive.key(k + "\\Properties\\%s\\%04d" % (self.guid(), 2 + self.r(30))).append(("", REG_BINARY, self.blob(8 + self.r(40))))

    def driver_class(self, hive):
        cls = self.pick(DEVICE_CLASSES)
        k = "System\\ControlSet001\\Control\\Class\\%s\\%04d" % (cls, self.r(10000))
        product = self.pick(self.products)
        hive.key(k).extend([("DriverDesc", REG_SZ, product["name"]), ("ProviderName", REG_SZ, product["vendor"]),
                            ("DriverVersion", REG_SZ, product["version"]), ("InfPath", REG_SZ, "oem%d.inf" % self.r(200)),
                            ("MatchingDeviceId", REG_SZ, "pci\\ven_%04x" % self.r(0xFFFF)),
                            ("DriverDate", REG_SZ, "%d-%d-2022" % (1 + self.r(12), 1 + self.r(28)))])
        dc = "System\\ControlSet001\\Control\\DeviceClasses\\%s\\##?#USB#VID_%04X&PID_%04X#%x#%s" % (
            self.pick(DEVICE_CLASSES), self.r(0xFFFF), self.r(0xFFFF), self.rnd.getrandbits(32), cls)
        hive.key(dc).append(("DeviceInstance", REG_SZ, "USB\\VID_%04X\\%x" % (self.r(0xFFFF), self.rnd.getrandbits(32))))
        hive.key(dc + "\\#\\Device Parameters").append(("FriendlyName", REG_SZ, product["name"]))

    def bag_mru(self, hive, base):
        """Explorer's folder memory: a deep tree of numbered keys, a binary item in each."""
        path = base + "\\BagMRU"
        for level in range(3 + self.r(14)):
            path += "\\%d" % self.r(12)
            v = hive.key(path)
            if not v:
                v.extend([("MRUListEx", REG_BINARY, self.blob(4 * (1 + self.r(12)))), ("NodeSlot", REG_DWORD, self.r(5000))])
                for i in range(1 + self.r(6)):
                    v.append(("%d" % i, REG_BINARY, self.blob(40 + self.r(300))))
        if self.p(0.3):
            b = hive.key(base + "\\Bags\\%d\\Shell\\%s" % (self.r(5000), self.guid()))
            for name in ["Mode", "LogicalViewMode", "FFlags", "IconSize", "Sort", "GroupView", "ColInfo", "Vid"]:
                b.append((name, REG_BINARY if name in ("Sort", "ColInfo") else REG_DWORD,
                          self.blob(60 + self.r(200)) if name in ("Sort", "ColInfo") else self.r(64)))

    def office(self, hive):
        app = self.pick(OFFICE_APPS)
        k = "Software\\Microsoft\\Office\\16.0\\%s\\%s" % (app, self.pick(["Options", "File MRU", "Place MRU", "Security", "Addins", "Resiliency", "Recent Templates", self.word()]))
        v = hive.key(k)
        if "MRU" in k:
            for i in range(1 + self.r(25)):
                v.append(("Item %d" % (i + 1), REG_SZ, "[F00000000][T01D%013X][O00000000]*C:\\Users\\%s\\Documents\\%s.%s" % (
                    self.rnd.getrandbits(48), self.user_name, self.word(), self.pick(["docx", "xlsx", "pptx", "pdf"]))))
        else:
            self.settings(v, 1 + self.r(8))
            self.settings_keys.append(v)

    def user_explorer(self, hive):
        base = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer"
        roll = self.r(6)
        if roll == 0:
            ext = "." + self.pick(EXTS)
            v = hive.key(base + "\\FileExts\\" + ext + "\\OpenWithList")
            v.extend([("a", REG_SZ, self.pick(self.products)["exe"]), ("MRUList", REG_SZ, "a")])
            hive.key(base + "\\FileExts\\" + ext + "\\UserChoice").extend([("ProgId", REG_SZ, self.word() + ext), ("Hash", REG_SZ, self.packed()[:11])])
        elif roll == 1:
            v = hive.key(base + "\\UserAssist\\" + self.pick(["{CEBFF5CD-ACE2-4F4F-9178-9926F41749EA}", "{F4E57C4B-2036-45F0-A9AB-443BCFE33D9F}"]) + "\\Count")
            for _ in range(1 + self.r(10)):
                v.append((self.rot13(self.existing_file()), REG_BINARY, self.blob(72)))
        elif roll == 2:
            v = hive.key(base + "\\RecentDocs\\." + self.pick(EXTS))
            for i in range(1 + self.r(12)):
                v.append(("%d" % i, REG_BINARY, self.blob(40 + self.r(200))))
        elif roll == 3:
            v = hive.key(base + "\\ComDlg32\\OpenSavePidlMRU\\" + self.pick(EXTS))
            for i in range(1 + self.r(12)):
                v.append(("%d" % i, REG_BINARY, self.blob(80 + self.r(400))))
        else:
            self.bag_mru(hive, "Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\Shell")

    @staticmethod
    def rot13(text):
        return text.translate(str.maketrans("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz",
                                            "NOPQRSTUVWXYZABCDEFGHIJKLMnopqrstuvwxyzabcdefghijklm"))

    def user_clsid(self, hive):
        g = self.guid()
        k = "Software\\Classes\\CLSID\\" + g
        hive.key(k).append(("", REG_SZ, self.word() + " Shell Extension"))
        folder = "C:\\Users\\%s\\AppData\\Local\\%s\\%d.%d" % (self.user_name, self.word(), 20 + self.r(5), self.r(999))
        f = folder + "\\" + self.word() + "Shell64.dll"
        self.files_to_make.add(f)
        s = hive.key(k + "\\InprocServer32")
        s.extend([("", REG_SZ, f), ("ThreadingModel", REG_SZ, "Apartment")])
        self.site("user_inproc", s, "")

    # ---- the whole ----

    def build(self):
        sysh, user, default = self.system, self.user, self.default
        base_keys = self.total_keys()
        to_add = max(0, self.target_keys - base_keys)

        def fill(hive, share, *units):
            goal = hive.new_keys() + int(to_add * share)
            weights = [w for w, _ in units]
            while hive.new_keys() < goal:
                self.rnd.choices(units, weights)[0][1]()

        # Keys with thousands of values, their widths growing with the machine.
        scale = self.target_keys / 700000
        soft = "Software\\Microsoft\\Windows\\CurrentVersion"
        self.wide_values(sysh, soft + "\\SharedDLLs", int(1500 * scale) + 50, "shared")
        self.wide_values(sysh, soft + "\\Installer\\Folders", int(3000 * scale) + 50, "folders")
        self.wide_values(sysh, "Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers", int(300 * scale) + 10, "layers")
        self.wide_values(user, "Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\Shell\\MuiCache", int(800 * scale) + 20, "muicache")
        self.wide_values(user, "Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Compatibility Assistant\\Store", int(600 * scale) + 20, "store")
        self.run_values(sysh, soft + "\\Run", 15, "run")
        self.run_values(user, soft + "\\Run", 12, "user_run")

        classes = "Software\\Classes"
        wow_classes = "Software\\Classes\\Wow6432Node"
        fill(sysh, 0.30,
             (40, lambda: self.clsid(sysh, classes)), (25, lambda: self.interface(sysh, classes)),
             (4, lambda: self.typelib(sysh, classes)), (15, lambda: self.progid(sysh, classes)),
             (8, lambda: self.extension(sysh, classes)), (4, lambda: self.appid(sysh, classes)),
             (4, lambda: self.installer_classes(sysh)))
        fill(sysh, 0.06, (60, lambda: self.clsid(sysh, wow_classes, wow=True)), (40, lambda: self.interface(sysh, wow_classes)))
        fill(sysh, 0.13, (90, lambda: self.components(sysh, 20)), (10, lambda: self.installer_products(sysh)))
        fill(sysh, 0.13,
             (50, lambda: self.vendor_tree(sysh, "Software")), (10, lambda: self.uninstall(sysh, "Software")),
             (5, lambda: self.app_paths(sysh, "Software")), (15, lambda: self.publisher(sysh)),
             (20, lambda: self.servicing(sysh)))
        fill(sysh, 0.05, (80, lambda: self.vendor_tree(sysh, "Software\\Wow6432Node")),
             (20, lambda: self.uninstall(sysh, "Software\\Wow6432Node", x86=True)))
        fill(sysh, 0.14, (5, lambda: self.service(sysh)), (55, lambda: self.device(sysh)), (40, lambda: self.driver_class(sysh)))
        fill(user, 0.15,
             (25, lambda: self.office(user)), (30, lambda: self.user_explorer(user)),
             (25, lambda: self.vendor_tree(user, "Software")), (10, lambda: self.user_clsid(user)),
             (10, lambda: self.progid(user, "Software\\Classes")))
        # The rest goes to the default user and the programs' trees until the count is reached.
        fill(default, 0.03, (50, lambda: self.vendor_tree(default, "Software")), (50, lambda: self.office(default)))
        while self.total_keys() < self.target_keys:
            self.vendor_tree(sysh, "Software")

        # Values: more settings in the programs' keys until the count is reached.
        missing = self.target_values - self.total_values()
        if missing < 0:
            sys.stderr.write("%d values more than asked for before the settings were added\n" % -missing)
        while missing > 0:
            v = self.pick(self.settings_keys)
            before = len(v)
            self.settings(v, 1)
            missing -= len(v) - before
        self.plant()

    # The broken references, spread over every kind of place that holds one.
    # The scan judges a value by its data, also where its name is what matched: a missing file
    # named by a value's name (SharedDLLs, MuiCache, Layers) is no finding, so those names all
    # stay files that exist.
    WEIGHTS = {"inproc": 18, "localserver": 6, "command": 8, "icon": 7, "typelib": 3, "component": 16,
               "uninstall": 9, "apppath": 3, "run": 1, "user_run": 1, "service": 4, "service_dll": 3,
               "wow_inproc": 7, "user_inproc": 5, "publisher": 3, "vendor_path": 6}

    def plant(self):
        cats = [c for c in self.WEIGHTS if self.sites.get(c)]
        total_weight = sum(self.WEIGHTS[c] for c in cats)
        quota = {c: self.broken * self.WEIGHTS[c] // total_weight for c in cats}
        left = self.broken - sum(quota.values())
        for c in sorted(cats, key=lambda c: -len(self.sites[c])):
            if left == 0:
                break
            quota[c] += 1
            left -= 1
        chosen = []
        spare = 0
        for c in cats:
            n = min(quota[c] + spare, len(self.sites[c]))
            spare = quota[c] + spare - n
            chosen += [(c, s) for s in self.rnd.sample(self.sites[c], n)]
        if spare:
            raise SystemExit("not enough places for %d broken references" % self.broken)
        planted = 0
        self.planted_list = []
        seen = set()
        for c, (values, name) in chosen:
            if (id(values), name) in seen:
                raise SystemExit("one value chosen twice: " + name)
            seen.add((id(values), name))
            old = values[name]
            for _ in range(100):
                new = self.broken_value(c, *old)
                if fold(new[0]) == name:
                    values[name] = new
                    break
                if fold(new[0]) not in values:
                    del values[name]
                    values.add(*new)
                    break
            else:
                raise SystemExit("no free name for a broken reference in " + c)
            planted += 1
            self.planted_list.append((c, values, fold(new[0])))
        self.planted = planted

    def broken_value(self, category, name, vtype, data):
        gone = self.missing_file
        if category in ("shared_name", "layers_name"):
            return (gone(".dll" if category == "shared_name" else ".exe"), vtype, data)
        if category == "mui_name":
            return (gone(".exe") + ".FriendlyAppName", vtype, data)
        if category == "wow_inproc":
            return (name, REG_SZ, "C:\\Windows\\SysWOW64\\%s%d.dll" % (self.word().lower(), self.r(100)))
        if category == "user_inproc":
            return (name, REG_SZ, "C:\\Users\\%s\\AppData\\Local\\%s\\%d.0\\%sShell64.dll" % (
                self.user_name, self.word(), 10 + self.r(9), self.word()))
        if category in ("service_dll", "publisher"):
            return (name, REG_EXPAND_SZ, "%%SystemRoot%%\\System32\\%s%s.dll" % (self.word().lower(), self.pick(["svc", "res", "evt"])))
        if category == "service":
            return (name, REG_EXPAND_SZ, '"%s"' % gone(".exe"))
        if category == "inproc" and self.p(0.3):
            product = self.pick(self.removed)
            return (name, REG_EXPAND_SZ, "%%ProgramFiles%%\\%s\\%s\\%s" % (product["vendor"], product["name"], product["files"][-1]))
        if category in ("localserver", "run", "user_run"):
            return (name, REG_SZ, '"%s" %s' % (gone(".exe"), self.pick(["/automation", "/background", "-silent"])))
        if category == "command":
            return (name, REG_SZ, '"%s" "%%1"' % gone(".exe"))
        if category in ("icon", "uninstall"):
            return (name, REG_SZ, "%s,%d" % (gone(".exe"), self.r(10)))
        if category == "typelib":
            return (name, REG_SZ, gone(".tlb"))
        return (name, REG_SZ, gone())

    def write(self):
        for hive in self.hives:
            hive.append()
        where = {}
        for hive in self.hives:
            for path, values in hive.keys.values():
                where[id(values)] = (os.path.basename(hive.path), path)
        with open(os.path.join(self.prefix, "big-registry-broken.txt"), "w", encoding="utf-8") as f:
            for c, values, name in self.planted_list:
                hive, path = where[id(values)]
                f.write("%s\t%s\t%s\t%s\t%r\n" % (c, hive, path, values[name][0], values[name][2]))
        drive = os.path.join(self.prefix, "drive_c")
        for path in sorted(self.files_to_make):
            assert path[:3].upper() == "C:\\"
            local = drive
            parts = path[3:].split("\\")
            # The folders Wine made keep their letters (C:\\users, not C:\\Users): the file system
            # is not case-blind, and a second folder would hide the first one's files.
            for i, part in enumerate(parts):
                here = {n.lower(): n for n in os.listdir(local)} if os.path.isdir(local) else {}
                local = os.path.join(local, here.get(part.lower(), part))
                if i < len(parts) - 1:
                    os.makedirs(local, exist_ok=True)
            with open(local, "wb"):
                pass
        with open(os.path.join(self.prefix, "big-registry.txt"), "w") as f:
            f.write("keys %d\nvalues %d\nbroken %d\nfiles %d\n" % (
                self.total_keys(), self.total_values(), self.planted, len(self.files_to_make)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("prefix")
    parser.add_argument("--keys", type=int, required=True)
    parser.add_argument("--values", type=int, help="default: 12/7 of the keys, as on the measured machine")
    parser.add_argument("--broken", type=int, default=3000)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    values = args.values if args.values is not None else args.keys * 12 // 7
    machine = Machine(args.prefix, args.seed, args.keys, values, args.broken)
    machine.build()
    machine.write()
    sys.stdout.write("registry of %d keys and %d values, %d broken references, %d program files made\n" % (
        machine.total_keys(), machine.total_values(), machine.planted, len(machine.files_to_make)))


if __name__ == "__main__":
    main()
