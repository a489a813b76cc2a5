#!/usr/bin/env python3
"""Prints what a compiled Windows resource file (.res) or the resource section of a Windows
program (.exe, .dll) holds, one fact a line, so that a check can compare it with the expected
text.

Icons are reported as the file they were made from when their pixels match it byte for
byte; the version record is decoded down to its numbers, strings and translations; the manifest
down to what it asks of the system, each in the namespace the system reads it from.

Usage: read_resources.py FILE.res|FILE.exe [ICON.ico ...]
"""
import struct
import sys
import xml.etree.ElementTree as ElementTree

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
TYPE_NAMES = {RT_ICON: "ICON", RT_GROUP_ICON: "GROUP_ICON", RT_VERSION: "VERSION", RT_MANIFEST: "MANIFEST"}

ASSEMBLY = "{urn:schemas-microsoft-com:asm.v1}"
APPLICATION = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
SETTINGS = "{http://schemas.microsoft.com/SMI/"
# The elements that only hold others.
MANIFEST_CONTAINERS = {
    ASSEMBLY + "assembly", ASSEMBLY + "dependency", ASSEMBLY + "dependentAssembly",
    APPLICATION + "trustInfo", APPLICATION + "security", APPLICATION + "requestedPrivileges",
    COMPATIBILITY + "compatibility", COMPATIBILITY + "application",
    APPLICATION + "application", APPLICATION + "windowsSettings",
}
SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}": "Windows Vista",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}


IMAGE_DIRECTORY_ENTRY_RESOURCE = 2


def align4(offset):
    return (offset + 3) & ~3


def read_name(data, offset):
    """A resource type or name: an ordinal (0xFFFF, id) or a NUL-ended UTF-16 string."""
    (first,) = struct.unpack_from("<H", data, offset)
    if first == 0xFFFF:
        (ordinal,) = struct.unpack_from("<H", data, offset + 2)
        return ordinal, offset + 4
    end = offset
    while struct.unpack_from("<H", data, end)[0] != 0:
        end += 2
    return data[offset:end].decode("utf-16-le"), end + 2


def read_entries(data):
    offset = 0
    while offset < len(data):
        data_size, header_size = struct.unpack_from("<II", data, offset)
        type_id, name_offset = read_name(data, offset + 8)
        name, after_name = read_name(data, name_offset)
        _, _, language = struct.unpack_from("<IHH", data, align4(after_name))
        body = data[offset + header_size : offset + header_size + data_size]
        if data_size:  # the leading empty entry only marks the file as 32-bit
            yield type_id, name, language, body
        offset = align4(offset + header_size + data_size)


def resource_section(data):
    """The resource section of a PE file and its address once loaded: (bytes, RVA)."""
    (pe_offset,) = struct.unpack_from("<I", data, 0x3C)
    if data[pe_offset : pe_offset + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    sections, optional_size = struct.unpack_from("<H12xH", data, pe_offset + 6)
    optional = pe_offset + 24
    (magic,) = struct.unpack_from("<H", data, optional)
    directories = optional + (96 if magic == 0x10B else 112)
    rva, size = struct.unpack_from("<II", data, directories + 8 * IMAGE_DIRECTORY_ENTRY_RESOURCE)
    for index in range(sections):
        header = optional + optional_size + 40 * index
        virtual_size, address, raw_size, raw_offset = struct.unpack_from("<4I", data, header + 8)
        if address <= rva < address + max(virtual_size, raw_size):
            start = raw_offset + rva - address
            return data[start : start + size], rva
    raise ValueError("no resource section")


def read_pe_entries(data):
    """The resources of a PE file, through its three-level directory: type, name, language."""
    section, section_rva = resource_section(data)

    def directory(offset):
        named, numbered = struct.unpack_from("<HH", section, offset + 12)
        for index in range(named + numbered):
            name, target = struct.unpack_from("<II", section, offset + 16 + 8 * index)
            if name & 0x80000000:
                (length,) = struct.unpack_from("<H", section, name & 0x7FFFFFFF)
                start = (name & 0x7FFFFFFF) + 2
                name = section[start : start + 2 * length].decode("utf-16-le")
            yield name, target

    for type_id, types in directory(0):
        for name, names in directory(types & 0x7FFFFFFF):
            for language, entry in directory(names & 0x7FFFFFFF):
                rva, size = struct.unpack_from("<II", section, entry)
                start = rva - section_rva
                yield type_id, name, language, section[start : start + size]


def read_block(data, offset):
    """One node of the version tree: (key, value bytes, is_text, children, next offset)."""
    length, value_length, value_type = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    key_end = offset + 6
    while struct.unpack_from("<H", data, key_end)[0] != 0:
        key_end += 2
    key = data[offset + 6 : key_end].decode("utf-16-le")
    value_start = align4(key_end + 2)
    value_bytes = value_length * 2 if value_type == 1 else value_length
    value = data[value_start : value_start + value_bytes]
    children = []
    child = align4(value_start + value_bytes)
    while child < end:
        node = read_block(data, child)
        children.append(node)
        child = align4(node[4])
    return key, value, value_type == 1, children, end


def describe_version(body):
    key, fixed, _, children, _ = read_block(body, 0)
    lines = [f"version key {key}"]
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    _, flags, file_os, file_type, file_subtype = struct.unpack_from("<5I", fixed, 24)
    if signature != 0xFEEF04BD:
        lines.append(f"fixed signature wrong {signature:#x}")

    def dotted(ms, ls):
        return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"

    lines.append(f"fixed FileVersion {dotted(file_ms, file_ls)}")
    lines.append(f"fixed ProductVersion {dotted(product_ms, product_ls)}")
    lines.append(f"fixed FileFlags {flags:#x} FileOS {file_os:#x} FileType {file_type:#x} FileSubtype {file_subtype:#x}")
    for info_key, _, _, tables, _ in children:
        for table_key, table_value, _, entries, _ in tables:
            if info_key == "StringFileInfo":
                for name, text, _, _, _ in entries:
                    lines.append(f"string {table_key} {name} {text.decode('utf-16-le').rstrip(chr(0))}")
            else:
                pairs = struct.iter_unpack("<HH", table_value)
                lines += [f"var {table_key} {lang:#06x} {codepage}" for lang, codepage in pairs]
    return lines


def describe_manifest(body):
    """One line for each thing the manifest asks; an element the system would not read where it
    stands (a misspelt name, a wrong namespace) shows as an unknown element."""
    root = ElementTree.fromstring(body.rstrip(b"\0"))
    parents = {child: parent for parent in root.iter() for child in parent}
    lines = [f"manifest assembly version {root.get('manifestVersion')}"]
    for element in root.iter():
        tag, parent = element.tag, parents.get(element)
        if tag in MANIFEST_CONTAINERS:
            continue
        if tag == APPLICATION + "requestedExecutionLevel":
            lines.append(f"manifest execution level {element.get('level')} uiAccess {element.get('uiAccess')}")
        elif tag == COMPATIBILITY + "supportedOS":
            lines.append(f"manifest supported {SUPPORTED_OS.get(element.get('Id'), element.get('Id'))}")
        elif parent is not None and parent.tag == APPLICATION + "windowsSettings" and tag.startswith(SETTINGS):
            namespace, name = tag[len(SETTINGS):].split("}")
            lines.append(f"manifest setting {name} ({namespace}) {element.text.strip()}")
        elif tag == ASSEMBLY + "assemblyIdentity" and parent.tag == ASSEMBLY + "dependentAssembly":
            names = ("type", "name", "version", "processorArchitecture", "publicKeyToken", "language")
            lines.append("manifest dependency " + " ".join(str(element.get(name)) for name in names))
        else:
            lines.append(f"manifest unknown element {tag}")
    return lines


def icon_images(path):
    data = open(path, "rb").read()
    _, _, count = struct.unpack_from("<HHH", data)
    for index in range(count):
        size, offset = struct.unpack_from("<II", data, 6 + 16 * index + 8)
        yield data[offset : offset + size]


def main():
    res_path, icon_paths = sys.argv[1], sys.argv[2:]
    known_images = {image: path for path in icon_paths for image in icon_images(path)}
    data = open(res_path, "rb").read()
    entries = read_pe_entries(data) if data[:2] == b"MZ" else read_entries(data)
    for type_id, name, language, body in entries:
        type_name = TYPE_NAMES.get(type_id, str(type_id))
        line = f"resource {type_name} {name} language {language:#06x}"
        if type_id == RT_ICON:
            line += f" image of {known_images.get(body, 'an unknown file')}"
        elif type_id == RT_GROUP_ICON:
            _, _, count = struct.unpack_from("<HHH", body)
            line += f" with {count} image(s)"
        print(line)
        if type_id == RT_VERSION:
            print("\n".join(describe_version(body)))
        elif type_id == RT_MANIFEST:
            print("\n".join(describe_manifest(body)))


if __name__ == "__main__":
    main()
