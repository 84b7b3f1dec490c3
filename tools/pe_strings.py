#!/usr/bin/env python3
"""Prints every string-table entry of a PE image, one a line: its ID and its text as the hex of
its UTF-8 bytes.
usage: pe_strings.py IMAGE"""
import sys

import pefile


def main(image):
    pe = pefile.PE(image)
    if not hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        return
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if kind.id != pefile.RESOURCE_TYPE["RT_STRING"]:
            continue
        for block in kind.directory.entries:
            for lang in block.directory.entries:
                data = pe.get_data(lang.data.struct.OffsetToData, lang.data.struct.Size)
                pos = 0
                for i in range(16):
                    count = int.from_bytes(data[pos:pos + 2], "little")
                    text = data[pos + 2:pos + 2 + 2 * count].decode("utf-16-le")
                    pos += 2 + 2 * count
                    if count:
                        print((block.id - 1) * 16 + i, text.encode("utf-8").hex())


if __name__ == "__main__":
    main(sys.argv[1])
