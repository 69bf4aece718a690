#!/usr/bin/env python3
"""The Windows zip as a player downloads it looks finished:

    check-zip.py ZIP FOLDER...

Both programs carry no symbol table and no debug sections, name none of the
FOLDERs (the source, build and dependency folders of the machine that built
them) nor any home or work folder, in ASCII or UTF-16; each has a version
resource naming it, an RT_MANIFEST that supports Windows 7 to 11 and is
longPathAware, and an icon group whose icons are there; README.txt tells
how to convert, Cancel, what happens to input during a build and where the
cache of converted copies is and how to empty it.
"""
import struct
import sys
import xml.etree.ElementTree as ElementTree
import zipfile

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
SUPPORTED_OS = {  # Windows 7, 8, 8.1, and 10 and 11
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}
ASM_V1, ASM_V3 = "urn:schemas-microsoft-com:asm.v1", "urn:schemas-microsoft-com:asm.v3"
COMPATIBILITY = "urn:schemas-microsoft-com:compatibility.v1"
SETTINGS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"
# Folders of a build machine; none belongs in a program a player runs.
# (/tmp/ does: FFmpeg's template for temporary files, never used here.)
MACHINE_FOLDERS = ["/work/", "/root/", "/home/", "/build/"]

failures = []


def check(condition, what):
    print(("ok: " if condition else "FAIL: ") + what)
    if not condition:
        failures.append(what)


class Pe:
    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE file")
        (_, sections, _, self.symbol_table, self.symbols, optional_size, _) = struct.unpack_from(
            "<HHIIIHH", data, pe + 4)
        optional = pe + 24
        if struct.unpack_from("<H", data, optional)[0] != 0x20B:
            raise ValueError("not a 64-bit program")
        self.resource_rva = struct.unpack_from("<I", data, optional + 112 + 2 * 8)[0]
        self.sections = []
        for i in range(sections):
            header = optional + optional_size + 40 * i
            name = data[header:header + 8].rstrip(b"\0").decode("latin-1")
            size, rva, raw_size, raw = struct.unpack_from("<IIII", data, header + 8)
            self.sections.append((self.LongName(name), rva, max(size, raw_size), raw))

    def LongName(self, name):
        """"/4" names a string table entry: only a program with a symbol table has one."""
        if not name.startswith("/") or not self.symbol_table:
            return name
        table = self.symbol_table + 18 * self.symbols + int(name[1:])
        return self.data[table:self.data.index(b"\0", table)].decode("latin-1")

    def At(self, rva):
        for _, start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError("address outside every section")

    def Resources(self):
        """{type: {id: bytes}} of the resources with numeric type and id."""
        found = {}
        if not self.resource_rva:
            return found
        base = self.At(self.resource_rva)

        def entries(directory):
            named, numbered = struct.unpack_from("<HH", self.data, base + directory + 12)
            for i in range(named + numbered):
                key, target = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)
                yield key, target

        for kind, types in entries(0):
            for number, names in entries(types & 0x7FFFFFFF):
                for _, leaf in entries(names & 0x7FFFFFFF):  # the first language
                    rva, size = struct.unpack_from("<II", self.data, base + leaf)
                    found.setdefault(kind, {})[number] = self.data[self.At(rva):self.At(rva) + size]
                    break
        return found


def CheckManifest(name, manifest):
    try:
        root = ElementTree.fromstring(manifest)
    except ElementTree.ParseError as error:
        check(False, f"{name}: its manifest is XML ({error})")
        return
    check(root.tag == f"{{{ASM_V1}}}assembly", f"{name}: the manifest is an assembly")
    ids = {os.get("Id") for os in root.iter(f"{{{COMPATIBILITY}}}supportedOS")}
    check(ids == SUPPORTED_OS, f"{name}: supportedOS names Windows 7, 8, 8.1 and 10/11 ({sorted(ids)})")
    paths = [element.text for element in root.findall(
        f"{{{ASM_V3}}}application/{{{ASM_V3}}}windowsSettings/{{{SETTINGS_2016}}}longPathAware")]
    check(paths == ["true"], f"{name}: longPathAware is true in the 2016 windowsSettings namespace")
    levels = [element.get("level") for element in root.iter() if element.tag.endswith("requestedExecutionLevel")]
    check(levels == ["asInvoker"], f"{name}: it runs as the user who starts it")


def CheckVersion(name, version):
    utf16 = lambda text: text.encode("utf-16-le")
    check(utf16("VS_VERSION_INFO") in version, f"{name}: a version resource")
    fixed = version.find(struct.pack("<I", 0xFEEF04BD))
    check(fixed > 0 and struct.unpack_from("<I", version, fixed + 8)[0] > 0, f"{name}: a file version")
    check(utf16("OriginalFilename") in version and utf16(name + "\0") in version,
          f"{name}: the version resource names {name}")
    check(utf16("ProductName") in version and utf16("Harvola\0") in version, f"{name}: product Harvola")


def CheckIcons(name, resources):
    groups = resources.get(RT_GROUP_ICON, {})
    check(len(groups) == 1, f"{name}: one icon group")
    for group in groups.values():
        count = struct.unpack_from("<H", group, 4)[0]
        ids = [struct.unpack_from("<H", group, 6 + 14 * i + 12)[0] for i in range(count)]
        sizes = sorted(group[6 + 14 * i] or 256 for i in range(count))
        check(sizes == [16, 32, 48, 256], f"{name}: icons of 16, 32, 48 and 256 pixels ({sizes})")
        check(all(i in resources.get(RT_ICON, {}) for i in ids), f"{name}: every icon of the group is there")


def CheckProgram(name, data, folders):
    pe = Pe(data)
    check(pe.symbol_table == 0 and pe.symbols == 0, f"{name}: no symbol table ({pe.symbols} symbols)")
    debug = [section[0] for section in pe.sections if section[0].startswith((".debug", ".zdebug", "/"))]
    check(not debug, f"{name}: no debug sections ({debug})")
    for folder in folders + MACHINE_FOLDERS:
        for encoding in ("utf-8", "utf-16-le"):
            count = data.count(folder.encode(encoding))
            check(count == 0, f"{name}: {folder} appears {count} times in {encoding}")
    resources = pe.Resources()
    CheckVersion(name, resources.get(RT_VERSION, {}).get(1, b""))
    manifests = resources.get(RT_MANIFEST, {})
    check(list(manifests) == [1], f"{name}: one RT_MANIFEST, the process's (id 1)")
    for manifest in manifests.values():
        CheckManifest(name, manifest)
    CheckIcons(name, resources)


def CheckReadme(text):
    check("\r\n" in text and "\n" not in text.replace("\r\n", ""), "README.txt: Windows line ends")
    for words in ['"Convert other formats and VBR files to MP3 (slower)"', "FLAC, WAV, AIFF, M4A", "Cancel",
                  "--convert", "is not lost", "Exit and the", r"%LOCALAPPDATA%\Harvola\converted",
                  r'rmdir /s /q "%LOCALAPPDATA%\Harvola\converted"', "delete that folder while no"]:
        check(words in text.replace("\r\n", " ").replace("  ", " "), f"README.txt: says {words}")


def main():
    zip_path, folders = sys.argv[1], [folder.rstrip("/") + "/" for folder in sys.argv[2:]]
    with zipfile.ZipFile(zip_path) as archive:
        names = sorted(archive.namelist())
        check(names == ["LICENSE.txt", "LICENSES.txt", "README.txt", "harvola-build.exe", "harvola.exe"],
              f"the zip holds the two programs and three texts ({names})")
        for program in ("harvola.exe", "harvola-build.exe"):
            CheckProgram(program, archive.read(program), folders)
        CheckReadme(archive.read("README.txt").decode("utf-8"))
    if failures:
        print(f"{len(failures)} checks failed", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
