"""The resources of a PE executable, read from the file as the loader finds
them: the data directory's resource tree, three levels deep (type, name,
language), each leaf an RVA into a section."""
import struct

RT_MANIFEST = 24
_RESOURCE_DIRECTORY = 2
_SUBDIRECTORY = 0x80000000


def _rva_to_offset(sections, rva):
    for virtual_address, virtual_size, raw_size, raw_offset in sections:
        if virtual_address <= rva < virtual_address + max(virtual_size, raw_size):
            return raw_offset + rva - virtual_address
    raise ValueError(f"RVA {rva:#x} lies in no section")


def resources(data: bytes):
    """{(type, name, language): bytes}; numeric IDs as ints, named ones as str."""
    assert data[:2] == b"MZ", "no DOS header"
    (pe,) = struct.unpack_from("<I", data, 0x3C)
    assert data[pe:pe + 4] == b"PE\0\0", "no PE signature"
    section_count, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    (magic,) = struct.unpack_from("<H", data, optional)
    directories = optional + {0x10B: 96, 0x20B: 112}[magic]
    root_rva, root_size = struct.unpack_from("<II", data, directories + 8 * _RESOURCE_DIRECTORY)
    if not root_size:
        return {}
    sections = []
    for i in range(section_count):
        virtual_size, virtual_address, raw_size, raw_offset = struct.unpack_from(
            "<IIII", data, optional + optional_size + 40 * i + 8)
        sections.append((virtual_address, virtual_size, raw_size, raw_offset))
    root = _rva_to_offset(sections, root_rva)

    def key(name_field):
        if not name_field & _SUBDIRECTORY:
            return name_field
        at = root + (name_field & ~_SUBDIRECTORY)
        (length,) = struct.unpack_from("<H", data, at)
        return data[at + 2:at + 2 + 2 * length].decode("utf-16-le")

    def walk(directory, path):
        named, numbered = struct.unpack_from("<HH", data, directory + 12)
        for i in range(named + numbered):
            name_field, target = struct.unpack_from("<II", data, directory + 16 + 8 * i)
            here = path + (key(name_field),)
            if target & _SUBDIRECTORY:
                yield from walk(root + (target & ~_SUBDIRECTORY), here)
            else:
                rva, size = struct.unpack_from("<II", data, root + target)
                offset = _rva_to_offset(sections, rva)
                yield here, data[offset:offset + size]

    found = dict(walk(root, ()))
    assert all(len(k) == 3 for k in found), f"a resource tree not three levels deep: {list(found)}"
    return found
