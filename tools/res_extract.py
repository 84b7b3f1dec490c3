#!/usr/bin/env python3
"""Writes the data of the first resource of a given numeric type in a .res file to a file.
usage: res_extract.py FILE.res TYPE OUT"""
import struct
import sys


def read_name(data, pos):
    if struct.unpack_from("<H", data, pos)[0] == 0xFFFF:
        return struct.unpack_from("<H", data, pos + 2)[0], pos + 4
    end = pos
    while struct.unpack_from("<H", data, end)[0] != 0:
        end += 2
    return data[pos:end].decode("utf-16-le"), end + 2


def main(res, wanted, out):
    data = open(res, "rb").read()
    pos = 0
    while pos + 8 <= len(data):
        size, header = struct.unpack_from("<II", data, pos)
        kind, _ = read_name(data, pos + 8)
        if kind == wanted:
            open(out, "wb").write(data[pos + header:pos + header + size])
            return
        pos = (pos + header + size + 3) & ~3
    sys.exit("no resource of type %d in %s" % (wanted, res))


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]), sys.argv[3])
