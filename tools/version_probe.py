#!/usr/bin/env python3
# Prints the FileVersion and LegalCopyright of a PE file's version resource, one per line,
# from the string table that the first entry of its translation table names (pefile reads
# the tables; the translation table is read from the resource's bytes, since pefile keeps
# only one entry of it). Prints nothing when the file has no version resource.
import struct
import sys

import pefile


def version_resource(pe):
    for entry in getattr(pe, 'DIRECTORY_ENTRY_RESOURCE', None).entries if hasattr(
            pe, 'DIRECTORY_ENTRY_RESOURCE') else []:
        if entry.id == pefile.RESOURCE_TYPE['RT_VERSION']:
            data = entry.directory.entries[0].directory.entries[0].data.struct
            return pe.get_data(data.OffsetToData, data.Size)
    return None


def first_translation(data):
    key = 'Translation\0'.encode('utf-16-le')
    at = data.find(key)
    if at < 0:
        return None
    at = (at + len(key) + 3) & ~3
    language, code_page = struct.unpack_from('<HH', data, at)
    return '%04X%04X' % (language, code_page)


def main():
    pe = pefile.PE(sys.argv[1])
    data = version_resource(pe)
    if data is None:
        return
    table = first_translation(data)
    for info in getattr(pe, 'FileInfo', []):
        for block in info:
            if block.Key != b'StringFileInfo':
                continue
            for strings in block.StringTable:
                if strings.LangID.decode().upper() == table:
                    print(strings.entries.get(b'FileVersion', b'').decode())
                    print(strings.entries.get(b'LegalCopyright', b'').decode())
                    return


main()
