#!/usr/bin/env python3
"""Writes small language files byte by byte from the file layout, independently of the C++
writer, into tests/fixtures/langfile/ (or the folder given as the first argument).

  v7_native.lng    native file, format 7: units, forms, components, groups, all value types
  v7_native_z.lng  the same bytes LZV-compressed (literal runs and one back-reference)
  v5_german.lng    German translation of v7_native, format 5 (16-bit string lengths)
  v1_native.lng    native file, format 1: no attribute words, build, based-on or groups
  v2_native.lng ... v6_native.lng
                   v7_native without its groups in formats 2 (attribute words, but no
                   based-on language and no bytes for numbers), 3 (based-on language),
                   4 (numbers stored, no build), 5 (16-bit string lengths) and 6 (compact
                   lengths, no groups)
"""
import os
import struct
import sys


def u16(v):
    return struct.pack('<H', v)


def i32(v):
    return struct.pack('<i', v)


def u32(v):
    return struct.pack('<I', v)


def f64(v):
    return struct.pack('<d', v)


def length(n, v):
    if v <= 5:
        return u16(n)
    if n < 128:
        return bytes([n])
    if n < 16384:
        return bytes([(n & 0x7F) | 0x80, n >> 7])
    return bytes([(n & 0x7F) | 0x80, ((n >> 7) & 0x7F) | 0x80]) + u16(n >> 14)


def ansi(s, v):
    b = s.encode('cp1252')
    return length(len(b), v) + b


def wide(s, v):
    b = s.encode('utf-16-le')
    return length(len(b) // 2, v) + b


def header(v, version, build, locale, based_on, eng, loc, native, attrs, cmax, pmax, emax):
    out = b'LF' + u16(v) + i32(version)
    if v > 4:
        out += u32(build)
    out += u16(locale)
    if v > 2:
        out += u16(based_on)
    out += ansi(eng, 5) + wide(loc, 5) + u16(1 if native else 0)
    if v > 1:
        out += u16(attrs)
    out += i32(cmax) + i32(pmax)
    if v > 6:
        out += i32(emax)
    return out


PT_FLOAT, PT_INTEGER, PT_STRING, PT_STRINGLIST = 0, 1, 2, 4


def value(ptype, text, v):
    if ptype in (PT_STRING, PT_STRINGLIST):
        return wide(text, v)
    if v <= 3:
        return b''
    if ptype == PT_FLOAT:
        return f64(float(text))
    return i32(int(text))


def attr(a, v):
    return u16(a) if v > 1 else b''


def constant(name, attrs, string_id, ident, text, version, modified, v):
    return (ansi(name, v) + attr(attrs, v) + u16(string_id) + i32(ident) + wide(text, v) +
            i32(version) + f64(modified))


def prop(name, attrs, ident, ptype, text, version, modified, v):
    return (ansi(name, v) + attr(attrs, v) + i32(ident) + u32(ptype) + value(ptype, text, v) +
            i32(version) + f64(modified))


def ext_item(name, attrs, ident, text, version, modified, v):
    return ansi(name, v) + u16(attrs) + i32(ident) + wide(text, v) + i32(version) + f64(modified)


LONG_TEXT = 'Long text ' * 20  # 200 characters: a two-byte length from format 6 on


def v7_native():
    return native(7)


def native(v):
    out = header(v, 3, 2, 0x0409, 0, 'English', 'English', True, 1, 5, 14, 2)
    # Units, sorted by name; constants sorted case-sensitively.
    out += u16(3)
    out += ansi('MainUnit', v) + u16(1) + u16(2)
    out += constant('SHello', 0, 65000, 1, 'Hello', 1, 45000.25, v)
    out += constant('SLong', 8, 65001, 2, LONG_TEXT, 3, 45001.5, v)
    out += ansi('Other', v) + u16(0) + u16(1)
    out += constant('sLower', 0, 64999, 3, 'lower case', 2, 0.0, v)
    # Names are 8-bit in the system code page (1252): one byte each for these letters.
    out += ansi('\u00dcmlaut', v) + u16(0) + u16(1)
    out += constant('S\u00c4rger', 0, 64998, 4, '\u20ac and \u00e4', 1, 0.0, v)
    # Forms.
    out += u16(1)
    out += ansi('Form1', v) + u16(1)
    out += u16(1) + prop('Caption', 0, 10, PT_STRING, 'Main window', 3, 45002.0, v)
    out += u16(2)
    out += ansi('Button1', v) + u16(0) + u16(2)
    out += prop('Caption', 32, 11, PT_STRING, '&OK', 1, 45003.0, v)
    out += prop('Hint', 0, 12, PT_STRINGLIST, 'line one\r\nline two', 2, 45004.0, v)
    out += ansi('Edit1', v) + u16(4) + u16(2)
    out += prop('Tag', 0, 13, PT_INTEGER, '42', 1, 45005.0, v)
    out += prop('Width', 0, 14, PT_FLOAT, '1.5', 1, 45006.0, v)
    if v <= 6:
        return out
    # External groups.
    out += u16(1)
    out += ansi('Reports', v) + u16(2) + u16(2)
    out += ext_item('Title', 0x104, 1, 'Sales', 1, 45007.0, v)
    out += ext_item('Total', 0, 2, 'Sum', 3, 45008.0, v)
    return out


def v5_german():
    v = 5
    out = header(v, 3, 7, 0x0407, 0x0409, 'German', 'Deutsch', False, 1, 5, 14, 0)
    out += u16(2)
    out += ansi('MainUnit', v) + u16(1) + u16(3)
    # Verified but older than the native value (version 1 < 3): loses the mark.
    out += constant('SLong', 0x0100, 65001, 2, 'Langer Text', 1, 45101.0, v)
    out += constant('SHello', 0x0100, 65000, 1, 'Hallo', 1, 45100.0, v)
    out += constant('SGone', 0, 65002, 99, 'Weg', 1, 0.0, v)  # no such item: skipped
    out += ansi('Other', v) + u16(0) + u16(1)
    out += constant('sLower', 0, 64999, 3, 'klein', 2, 0.0, v)
    out += u16(1)
    out += ansi('Form1', v) + u16(1)
    # The native Caption is a string; this record says integer: read past and dropped.
    out += u16(1) + prop('Caption', 0, 10, PT_INTEGER, '7', 3, 0.0, v)
    out += u16(2)
    out += ansi('Button1', v) + u16(0) + u16(2)
    out += prop('Caption', 0, 11, PT_STRING, '&Gut', 1, 45103.0, v)
    # Another type than native (float for a string list): read past and dropped.
    out += prop('Hint', 0, 12, PT_FLOAT, '2.25', 2, 0.0, v)
    out += ansi('Edit1', v) + u16(0) + u16(1)
    out += prop('Width', 0x0100, 14, PT_FLOAT, '2.75', 1, 45106.0, v)
    return out


def v1_native():
    v = 1
    out = header(v, 1, 0, 0x0409, 0, 'English', 'English', True, 0, 2, 3, 0)
    out += u16(1)
    out += ansi('Strings', v) + u16(2)
    out += constant('SOne', 0, 100, 1, 'One', 1, 0.0, v)
    out += constant('STwo', 0, 101, 2, 'Two', -1, 0.0, v)  # a negative version becomes 1
    out += u16(1)
    out += ansi('Form1', v)
    out += u16(1) + prop('Caption', 0, 1, PT_STRING, 'Old form', 1, 0.0, v)
    out += u16(1)
    out += ansi('Label1', v) + u16(2)
    # Before format 4 a number stores no value bytes.
    out += prop('Tag', 0, 2, PT_INTEGER, '', 1, 0.0, v)
    out += prop('Caption', 0, 3, PT_STRING, 'Label', 1, 0.0, v)
    return out


def lzv(data):
    """Literal runs of at most 127 bytes, and one back-reference token at the first stretch of
    6 bytes that repeats within the 2047-byte window, so the reader meets both kinds."""
    out = bytearray(b'LZV00' + u32(0))
    pending = bytearray()

    def flush():
        if pending:
            out.append(len(pending) << 1)
            out.extend(pending)
            pending.clear()

    i, done_ref = 0, False
    while i < len(data):
        if not done_ref and len(data) - i >= 6:
            j = data.find(data[i:i + 6], max(0, i - 2047), i)
            if 0 <= j and j + 6 <= i:
                flush()
                out += u16(((6 - 3) << 12) | ((i - j) << 1) | 1)
                i += 6
                done_ref = True
                continue
        pending.append(data[i])
        i += 1
        if len(pending) == 127:
            flush()
    flush()
    assert done_ref
    return bytes(out)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', 'fixtures', 'langfile')
    os.makedirs(folder, exist_ok=True)
    native7 = v7_native()
    files = {
        'v7_native.lng': native7,
        'v7_native_z.lng': lzv(native7),
        'v5_german.lng': v5_german(),
        'v1_native.lng': v1_native(),
    }
    for v in (2, 3, 4, 5, 6):
        files['v%d_native.lng' % v] = native(v)
    for name, data in files.items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
