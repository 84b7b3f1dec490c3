#!/usr/bin/env python3
"""Checks a table file and its memo file against the file layouts, independently of the engine.

Usage: vbase_check.py TABLEFILE [MEMOFILE]
Prints a JSON description (header, fields, records in chain order with their values, free
slots, memo free chain, info text) and exits 0 when every rule holds; otherwise prints the
broken rules on stderr and exits 1.
"""
import json
import math
import os
import struct
import sys

HEADER = 135
DESC = 109
RECHDR = 18
MEMOHDR = 61
BLOCKHDR = 14
FREE = 0xFFFF

# type ordinal: (name, data size or None when it is the declared size)
TYPES = {
    0: ("unknown", 0), 1: ("string", None), 2: ("smallint", 2), 3: ("integer", 4),
    4: ("word", 2), 5: ("boolean", 1), 6: ("float", 8), 7: ("currency", 8), 8: ("date", 8),
    9: ("time", 8), 10: ("datetime", 8), 11: ("memo", 4), 12: ("widestring", None),
    13: ("widememo", 4), 14: ("autoinc", 4), 15: ("blob", 4),
}
MEMO_TYPES = (11, 13, 15)

errors = []


def fail(msg):
    errors.append(msg)


def short_string(buf, off, cap):
    n = buf[off]
    if n > cap:
        fail("short string at %d longer than its capacity" % off)
        n = cap
    return buf[off + 1:off + 1 + n].decode("latin-1")


def data_size(ftype, size):
    name, ds = TYPES[ftype]
    if ds is None:
        return size if ftype == 1 else size * 2
    return ds


class Memo:
    def __init__(self, path):
        self.ok = False
        if not os.path.exists(path):
            fail("memo file missing")
            return
        self.buf = open(path, "rb").read()
        if len(self.buf) < MEMOHDR:
            fail("memo header truncated")
            return
        (self.version, attr, self.total, self.bsize, self.first, self.fempty,
         self.lempty) = struct.unpack_from("<7i", self.buf, 0)
        if self.version != 1:
            fail("memo version %d" % self.version)
        if attr != 0:
            fail("memo attribute not 0")
        if any(self.buf[28:61]):
            fail("memo reserved bytes not zero")
        if self.bsize <= BLOCKHDR:
            fail("memo block size %d" % self.bsize)
            return
        if len(self.buf) != MEMOHDR + self.bsize * self.total:
            fail("memo file size %d, expected %d" % (len(self.buf), MEMOHDR + self.bsize * self.total))
            return
        self.bds = self.bsize - BLOCKHDR
        self.owner = {}
        self.ok = True

    def block(self, n):
        off = MEMOHDR + self.bsize * (n - 1)
        attr, res, size, nxt = struct.unpack_from("<Hiii", self.buf, off)
        return attr, res, size, nxt, self.buf[off + BLOCKHDR:off + self.bsize]

    def value(self, first, who):
        """Reads the chain of a value and checks every block's DataSize and the chain length."""
        if not self.ok:
            return b""
        if not 1 <= first <= self.total:
            fail("%s: block %d outside the memo file" % (who, first))
            return b""
        attr, res, size, nxt, data = self.block(first)
        if size < 0:
            fail("%s: negative size" % who)
            return b""
        count = max(1, math.ceil(size / self.bds))
        out = b""
        n = first
        for k in range(count):
            if not 1 <= n <= self.total:
                fail("%s: chain leaves the file at block %d" % (who, n))
                return out
            if n in self.owner:
                fail("%s: block %d already belongs to %s" % (who, n, self.owner[n]))
                return out
            self.owner[n] = who
            attr, res, dsize, nxt, data = self.block(n)
            if attr != 0 or res != 0:
                fail("%s: block %d header fields not zero" % (who, n))
            if dsize != size - k * self.bds:
                fail("%s: block %d DataSize %d, expected %d" % (who, n, dsize, size - k * self.bds))
            out += data[:min(dsize, self.bds)]
            if k == count - 1:
                if nxt != 0:
                    fail("%s: last block %d has Next %d" % (who, n, nxt))
            elif nxt == 0:
                fail("%s: chain ends after %d of %d blocks" % (who, k + 1, count))
                return out
            n = nxt
        return out

    def free_chain(self):
        if not self.ok:
            return []
        chain = []
        n = self.fempty
        while n != 0:
            if not 1 <= n <= self.total:
                fail("memo free chain leaves the file at %d" % n)
                break
            if n in self.owner:
                fail("memo free block %d also belongs to %s" % (n, self.owner[n]))
                break
            self.owner[n] = "free"
            chain.append(n)
            n = self.block(n)[3]
        if (chain[-1] if chain else 0) != self.lempty:
            fail("memo LastEmpty %d, chain ends at %d" % (self.lempty, chain[-1] if chain else 0))
        return chain

    def check_all_owned(self):
        if not self.ok:
            return
        for n in range(1, self.total + 1):
            if n not in self.owner:
                fail("memo block %d belongs to no chain" % n)
        if self.total and not 1 <= self.first <= self.total:
            fail("memo FirstBlock %d" % self.first)
        if self.total == 0 and self.first != 0:
            fail("memo FirstBlock set in an empty file")


def decode(ftype, raw, memo, who):
    if ftype == 1:
        return raw.split(b"\0", 1)[0].decode("latin-1")
    if ftype == 12:
        units = [raw[i:i + 2] for i in range(0, len(raw), 2)]
        text = b""
        for u in units:
            if u == b"\0\0":
                break
            text += u
        return text.decode("utf-16-le", errors="replace")
    if ftype in (2, 4):
        return struct.unpack("<H", raw)[0]
    if ftype in (3, 14):
        return struct.unpack("<i", raw)[0]
    if ftype == 5:
        return raw[0]
    if 6 <= ftype <= 10:
        return struct.unpack("<d", raw)[0]
    if ftype in MEMO_TYPES:
        block = struct.unpack("<i", raw)[0]
        if block == 0:
            return None
        value = memo.value(block, who)
        if ftype == 11:
            return value.split(b"\0", 1)[0].decode("latin-1")
        if ftype == 13:
            text = b""
            for i in range(0, len(value) - 1, 2):
                if value[i:i + 2] == b"\0\0":
                    break
                text += value[i:i + 2]
            return text.decode("utf-16-le", errors="replace")
        return value.hex()
    return None


def check(table_path, memo_path):
    buf = open(table_path, "rb").read()
    if len(buf) < HEADER:
        fail("header truncated")
        return None
    if buf[0:3] != b"vtb":
        fail("signature")
    version, attr = struct.unpack_from("<Hi", buf, 3)
    title = short_string(buf, 9, 64)
    (rec_count, total, rec_size, field_count, first, last, fempty, lempty, dbver, info,
     last_id) = struct.unpack_from("<iiHHiiiiiii", buf, 74)
    read_locks, write_locks = struct.unpack_from("<HH", buf, 131)
    if version != 6:
        fail("version %d" % version)
    if attr != 0:
        fail("attribute %d" % attr)
    if any(buf[114:131]):
        fail("reserved header bytes not zero")
    data_start = HEADER + DESC * field_count
    fields = []
    total_size = RECHDR
    for i in range(field_count):
        off = HEADER + DESC * i
        if off + DESC > len(buf):
            fail("descriptor %d truncated" % i)
            return None
        name = short_string(buf, off, 30)
        size, ftype = struct.unpack_from("<HB", buf, off + 31)
        desc = short_string(buf, off + 34, 64)
        locale, memidx = struct.unpack_from("<IB", buf, off + 99)
        if any(buf[off + 104:off + 109]):
            fail("descriptor %d reserved bytes not zero" % i)
        if ftype not in TYPES:
            fail("descriptor %d type %d" % (i, ftype))
            return None
        if memidx not in (0, 1):
            fail("descriptor %d memory-index flag %d" % (i, memidx))
        if TYPES[ftype][1] is not None and size != 0:
            fail("descriptor %d: size %d for a fixed-size type" % (i, size))
        ds = data_size(ftype, size)
        fields.append({"name": name, "size": size, "type": TYPES[ftype][0], "ordinal": ftype,
                       "description": desc, "locale": locale, "memoryIndex": memidx,
                       "offset": total_size - RECHDR, "dataSize": ds})
        total_size += ds
    if total_size != rec_size:
        fail("RecSize %d, descriptors give %d" % (rec_size, total_size))
        return None
    expected = data_start + rec_size * (total + 1)
    if len(buf) != expected:
        fail("table file size %d, expected %d" % (len(buf), expected))
        if len(buf) < expected:
            return None

    memo = Memo(memo_path)

    def slot(n):
        off = data_start + rec_size * n
        a, owner, res, prior, nxt = struct.unpack_from("<Hiiii", buf, off)
        return a, owner, res, prior, nxt, buf[off + RECHDR:off + rec_size]

    def values(n, data):
        out = {}
        for f in fields:
            raw = data[f["offset"]:f["offset"] + f["dataSize"]]
            out[f["name"]] = decode(f["ordinal"], raw, memo, "slot %d field %s" % (n, f["name"]))
        return out

    if any(buf[data_start:data_start + RECHDR]):
        fail("defaults record header not zero")
    defaults = values(0, slot(0)[5])

    owner = {}
    records = []
    n, prev = first, 0
    while n != 0:
        if not 1 <= n <= total:
            fail("record chain leaves the file at %d" % n)
            break
        if n in owner:
            fail("record chain revisits slot %d" % n)
            break
        owner[n] = "record"
        a, own, res, prior, nxt, data = slot(n)
        if a != 0:
            fail("record slot %d attribute %d" % (n, a))
        if own != 0 or res != 0:
            fail("record slot %d owner/reserved not zero" % n)
        if prior != prev:
            fail("record slot %d Prior %d, expected %d" % (n, prior, prev))
        records.append({"slot": n, "values": values(n, data)})
        prev, n = n, nxt
    if prev != last:
        fail("LastRec %d, chain ends at %d" % (last, prev))
    if len(records) != rec_count:
        fail("RecCount %d, chain has %d" % (rec_count, len(records)))

    free = []
    n = fempty
    while n != 0:
        if not 1 <= n <= total:
            fail("free chain leaves the file at %d" % n)
            break
        if n in owner:
            fail("free chain meets slot %d of the %s chain" % (n, owner[n]))
            break
        owner[n] = "free"
        a, own, res, prior, nxt, data = slot(n)
        if a != FREE:
            fail("free slot %d attribute %d" % (n, a))
        for f in fields:
            if f["ordinal"] in MEMO_TYPES:
                block = struct.unpack_from("<i", data, f["offset"])[0]
                if block != 0:
                    fail("free slot %d keeps memo block %d" % (n, block))
        free.append(n)
        n = nxt
    if (free[-1] if free else 0) != lempty:
        fail("LastEmpty %d, free chain ends at %d" % (lempty, free[-1] if free else 0))
    for s in range(1, total + 1):
        if s not in owner:
            fail("slot %d belongs to no chain" % s)

    info_text = None
    if info:
        raw = memo.value(info, "info text")
        info_text = raw.decode("utf-16-le", errors="replace")
    memo_free = memo.free_chain()
    memo.check_all_owned()

    return {
        "version": version, "title": title, "recCount": rec_count, "totalRecCount": total,
        "recSize": rec_size, "fieldCount": field_count, "firstRec": first, "lastRec": last,
        "firstEmpty": fempty, "lastEmpty": lempty, "dbVersion": dbver, "infoBlock": info,
        "lastId": last_id, "readLocks": read_locks, "writeLocks": write_locks,
        "dataStart": data_start, "fields": fields, "defaults": defaults, "records": records,
        "free": free, "memoBlockSize": getattr(memo, "bsize", 0),
        "memoBlocks": getattr(memo, "total", 0), "memoFree": memo_free, "infoText": info_text,
    }


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    table = sys.argv[1]
    memo = sys.argv[2] if len(sys.argv) > 2 else os.path.splitext(table)[0] + ".mem"
    result = check(table, memo)
    print(json.dumps(result if result is not None else {}, ensure_ascii=True))
    for e in errors:
        print("vbase_check: " + e, file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
