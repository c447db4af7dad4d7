#!/usr/bin/env python3
"""Writes the small seed corpora of the engine's fuzz targets (fuzz/corpus/<target>/).

The inputs are the worked examples and edge cases of each filter, so that the fuzzers start
from every path the filters have. Run from anywhere; it rewrites the files it owns.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "..", "corpus")


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("latin-1"))


# The Compress chain, to make valid compressed texts.
def shift_encode(b, r):
    n = len(b)
    return bytes(((b[i] >> r) | (b[i - 1] << (8 - r))) & 0xFF for i in range(n))


def put_run(out, count, value):
    if count == 0:
        return
    if count > 3 or value == 100:
        out += bytes([100, count & 0xFF, value])
    else:
        out += bytes([value]) * count


def run_code(out, elements):
    current, count = elements[0], 1
    for e in elements[1:]:
        if e == current:
            count += 1
            if count == 250:
                put_run(out, 250, current)
                count = 0
        else:
            put_run(out, count, current)
            current, count = e, 1
    put_run(out, count, current)


def dpcm(b):
    out = bytearray()
    put_run(out, 1, b[0])
    if len(b) > 1:
        run_code(out, [(b[i] - b[i - 1]) & 0xFF for i in range(1, len(b))])
    return bytes(out)


def compress(text):
    b = shift_encode(bytes(reversed(text)), 3)
    b = bytes(x ^ 0xA5 for x in b)
    return dpcm(b).hex().upper().encode()


assert compress(b"a") == b"89"
assert compress(b"Hello, world!\n") == b"A43DA89F03BD63F65F8820E001E3"

hexa = {
    "abc": "616263", "odd": "61626", "cases": "6a6A", "digit_then_g": "6G",
    "prefix": "0x410X42", "signs_and_blanks": " 5-1+F\t9", "no_number": "zzG6",
    "one": "A", "empty": "", "zero_byte": "\x00A4\x00",
}
for name, data in hexa.items():
    write("decode_hexa", name, data)

runs = {
    "bbbbbc": "64 05 42 43", "bbbc": "42 42 42 43", "d": "64 01 64", "dd": "64 02 64",
    "zero_d": "00 64 01 64", "254": "64 FA 42 64 04 42", "count_0": "45 64 00 42 43",
    "cut_escape": "45 64 05", "cut_escape_short": "45 64", "empty": "",
    "count_255": "64 FF 01 64 FF 02", "dpcm_klmnop": "6B 64 05 01",
    "dpcm_500": "42 64 FA 00 64 F9 00", "dpcm_zyx": "7A FF FF",
}
for name, data in runs.items():
    for target in ("decode_rle", "decode_dpcm"):
        write(target, name, bytes.fromhex(data))

texts = {
    "a": b"a", "hello": b"Hello, world!\n", "1000_equal": b"x" * 1000,
    "binary": bytes(range(256)) * 2, "zeros": b"\x00" * 5 + b"a\x00b",
    "escapes": b"d" * 300 + b"\x00d", "long_line": b"The quick brown fox. " * 40,
}
for name, data in texts.items():
    write("roundtrip", name, data)
    write("filtertext_backward", name + "_compressed", compress(data))
write("roundtrip", "empty", b"")
# SHIFT count -3 (XOR key 0xFD), then a chain of 4 stages: SHIFT, XOR, RLE, DPCM.
write("roundtrip", "chain", struct.pack("<i", -3) + bytes([4, 1, 2, 3, 4]) + b"ddddd abc \x00")
write("roundtrip", "chain_all", struct.pack("<i", 13) + bytes([4, 0, 5, 3, 1]) + b"aaaa" * 70)

backward = {
    "golden_broken": b"A4 3D a8\n9F-03BD_63\r\nF65F8820E001E3", "no_digit": b"-- ..\n",
    "one_digit": b"7", "prefix": b"0x0X41", "beyond_f": b"G6zz", "empty": b"",
    "expanding": b"64FF01" * 20,
}
for name, data in backward.items():
    write("filtertext_backward", name, data)


# qnbuffer_ops: operation, slot, other slot, then the operation's arguments.
def op(code, slot=0, other=0, args=b""):
    return bytes([code, slot, other]) + args


def reach(blocks, delta, slot=0):  # delta from -2 to 2
    return op(1, slot, 0, bytes([blocks, delta + 2, 0, 0]))


ops = {
    "boundaries": reach(1, -2) + op(2, 0, 0, struct.pack("<i", 0x162)) + op(2, 0, 0, b"\0" * 4)
    + reach(2, 0) + reach(3, 1),
    "first_appends": op(0, 0, 0, b"\0\0\x03") + op(0, 1, 0, b"\0\0\x00") + reach(1, -1, 2),
    "wrap_copy_assign": op(7, 0, 0, b"\x10\0\x0a\0\0") + op(6, 1, 0) + op(3, 2, 0) + op(3, 0, 1)
    + op(5, 1) + op(3, 2, 1),
    "wrap_append": op(7, 1, 0, b"\0\0\xff\xff\x01") + op(0, 1, 0, b"\0\0\x10") + op(12, 1),
    "take": reach(2, 1) + op(4, 1, 0) + op(7, 2, 0, b"\x05\0\x05\0\0") + op(4, 0, 2),
    "begin_end": op(8, 0, 0, b"\x12\0\x05\0\0\0") + op(8, 1, 0, b"\x12\0\x00\0\0\0")
    + op(8, 2, 0, b"\x01\0") + op(7, 2, 0, b"\0\0\x03\0\0") + op(8, 2, 0, b"\x05\0\0\0\0\0"),
    "self_append": reach(1, -1) + op(9, 0, 0, b"\0\0\xff\xff") + op(9, 0, 0, b"\x05\0\x03\0"),
    "limit": op(10, 0, 0, b"\x01") + reach(1, -2) + reach(1, 0) + op(6, 1, 0) + op(10, 0, 0, b"\0")
    + reach(1, 0),
    "kept_blocks": reach(65, 1) + op(5) + reach(64, 0, 1) + op(11) + op(12, 1),
}
for name, data in ops.items():
    write("qnbuffer_ops", name, data)

# rtf_read: broken and hostile files (the writer's own output comes from fuzz_rtf_seeds).
rtf = {
    "truncated.rtf": r"{\rtf1\ansi{\fonttbl{\f0 Times;}}\f0 Hello \b wor",
    "unbalanced.rtf": r"{\rtf1 a}}}} b {{{ c\par d",
    "deep.rtf": r"{\rtf1 " + "{\\b " * 3000 + "x" + "}" * 3000 + "}",
    "bin.rtf": r"{\rtf1 a\bin2147483647 xyz}",
    "uc.rtf": r"{\rtf1\uc999999 \u20320\'41 b\u-3000? c\uc0\u8364 d\uc1\u233\'e9}",
    "picture.rtf": r"{\rtf1{\pict\pngblip\picw99999999\pich99999999\picwgoal2147483647"
                   r"\pichgoal-5 89504e470d0a1a0a}{\pict\wmetafile8\picscalex99999 0102}}",
    "sizes.rtf": r"{\rtf1\fs2147483647 big\fs-5 small\li-99999999\fi2147483647\sb99999999 x"
                 r"\tx5\tx5\tqr\tx-1\par\sl-2147483648 y}",
    "codepages.rtf": r"{\rtf1\ansi\ansicpg99999{\fonttbl{\f0\fcharset255 X;}{\f1\cpg-1 Y;}"
                     r"{\f2\fcharset128 Z;}}\f0\'e9\f1\'e9\f2\'82\'a0\'82\f7\'41}",
    "object.rtf": r"{\rtf1{\object\objemb{\*\objclass Package}\objw100\objh-100"
                  r"{\*\objdata 0102zz0}{\result{\pict\wmetafile8 00}}}{\object\objlink}}",
    "field.rtf": r'{\rtf1{\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt link}}'
                 r'{\field{\*\fldinst{HYPERLINK}}}{\field{\fldrslt}}}',
    "table.rtf": r"{\rtf1\trowd\cellx-5\cellx99999999 a\cell\row\intbl\itap99 b\nestcell"
                 r"\nestrow\cell\cell\row\trowd" + r"\cellx10" * 80 + r" c\cell\row}",
    "symbols.rtf": "{\\rtf1 \\~\\-\\_\\{\\}\\\\\\'zz\\'4\\u\\par\\line\\tab\\emdash\r\n\\*x}",
    "colors.rtf": r"{\rtf1{\colortbl;\red999\green-1\blue256;;\red1;}\cf2 a\cf99999 b\cb-1 c}",
    "not_rtf.txt": "plain text, not RTF",
    "empty": "",
}
for name, data in rtf.items():
    write("rtf_read", name, data)

# document_check: a byte naming the file (its index in the target's table of names), then the
# file: OLE files and zip packages of each kind the check tells, and a package given by parts.
MEMO_DOC, BOOK_XLS, TALK_PPT, MEMO_DOCX, TEXT_ODT, NOTE_TXT, PHOTO_PNG, MEMO_DOT, PAGE_EPS = (
    0, 1, 2, 3, 6, 8, 9, 12, 14)


def zip_of(entries):
    import io
    import zipfile
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_STORED) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(2027, 1, 1, 0, 0, 0))
            z.writestr(info, data)
    return out.getvalue()


def ole_of(streams, storages=()):
    """An OLE compound file of `streams` (each padded to 4096 bytes, in regular sectors of 512)
    and empty `storages`, all children of the root in a chain of right siblings."""
    end, none, fat_sector = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD
    entries = 1 + len(streams) + len(storages)
    directory_sectors = (entries + 3) // 4
    fat = [fat_sector]
    for i in range(directory_sectors):
        fat.append(len(fat) + 1 if i + 1 < directory_sectors else end)
    body, starts, sizes = b"", [], []
    for _, data in streams:
        data = data.ljust(max(len(data), 4096), b"\0")
        data = data.ljust((len(data) + 511) // 512 * 512, b"\0")
        starts.append(len(fat))
        sizes.append(len(data))
        count = len(data) // 512
        for i in range(count):
            fat.append(len(fat) + 1 if i + 1 < count else end)
        body += data
    fat += [none] * (128 - len(fat))
    header = bytearray(512)
    header[0:8] = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"
    struct.pack_into("<HHHHH", header, 24, 0x3E, 3, 0xFFFE, 9, 6)
    struct.pack_into("<II", header, 44, 1, 1)  # one allocation sector, then the directory
    struct.pack_into("<I", header, 56, 4096)
    struct.pack_into("<I", header, 60, end)
    struct.pack_into("<I", header, 68, end)
    for i in range(109):
        struct.pack_into("<I", header, 76 + 4 * i, 0 if i == 0 else none)
    directory = bytearray(directory_sectors * 512)

    def entry(index, name, kind, start, size):
        at = index * 128
        encoded = name.encode("utf-16-le")
        directory[at:at + len(encoded)] = encoded
        struct.pack_into("<H", directory, at + 64, len(encoded) + 2)
        directory[at + 66], directory[at + 67] = kind, 1
        struct.pack_into("<III", directory, at + 68, none,
                         index + 1 if index + 1 < entries else none,
                         1 if index == 0 and entries > 1 else none)
        struct.pack_into("<II", directory, at + 116, start, size)

    entry(0, "Root Entry", 5, end, 0)
    index = 1
    for (name, _), start, size in zip(streams, starts, sizes):
        entry(index, name, 2, start, size)
        index += 1
    for name in storages:
        entry(index, name, 1, 0, 0)
        index += 1
    return bytes(header) + struct.pack("<128I", *fat) + bytes(directory) + body


def word_header(template):
    return struct.pack("<HHIH", 0xA5EC, 0x00C1, 0, 1 if template else 0).ljust(32, b"\0")


def excel_sheet(kind):  # a BOUNDSHEET record, then EOF
    return struct.pack("<HHIBB", 0x85, 6, 0, 0, kind) + b"b" + struct.pack("<HH", 0x0A, 0)


ODT = b"application/vnd.oasis.opendocument.text"
CONTENT_TYPES = (b'<Types><Override PartName="/word/document.xml" ContentType="application/'
                 b'vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
checks = {
    "word.doc": (MEMO_DOC, ole_of([("WordDocument", word_header(False))])),
    "word-template.dot": (MEMO_DOT, ole_of([("WordDocument", word_header(True))])),
    "word-macros.doc": (MEMO_DOC, ole_of([("WordDocument", word_header(False))], ["Macros"])),
    "excel.xls": (BOOK_XLS, ole_of([("Workbook", excel_sheet(0))])),
    "excel-macro-sheet.xls": (BOOK_XLS, ole_of([("Workbook", excel_sheet(1))])),
    "powerpoint.ppt": (TALK_PPT, ole_of([("PowerPoint Document", b"\0" * 16)])),
    "ole-of-no-kind.doc": (MEMO_DOC, ole_of([("Contents", b"x")])),
    "opendocument.odt": (TEXT_ODT, zip_of([("mimetype", ODT), ("content.xml", b"<c/>")])),
    "opendocument-basic.odt": (TEXT_ODT, zip_of([("mimetype", ODT), ("content.xml", b"<c/>"),
                                                 ("Basic/Standard/Module1.xml", b"<m/>")])),
    "opendocument-events.odt": (TEXT_ODT, zip_of([("mimetype", ODT), (
        "content.xml", b"<office:event-listeners><script:event-listener/>")])),
    "officeopenxml.docx": (MEMO_DOCX, zip_of([("[Content_Types].xml", CONTENT_TYPES),
                                              ("word/document.xml", b"<w:document/>")])),
    "officeopenxml-vba.docx": (MEMO_DOCX, zip_of([("[Content_Types].xml", CONTENT_TYPES),
                                                  ("word/vbaProject.bin", b"\0")])),
    "jar.docx": (MEMO_DOCX, zip_of([("META-INF/MANIFEST.MF", b"Main-Class: x")])),
    "parts.odt": (TEXT_ODT, b"\x1emimetype\x1f" + ODT + b"\x1econtent.xml\x1f<c/>"),
    "text.txt": (NOTE_TXT, b"a note\n"),
    "script.txt": (NOTE_TXT, b"#!/bin/sh\nrm -rf ~\n"),
    "postscript.eps": (PAGE_EPS, b"%!PS-Adobe-3.0 EPSF-3.0\n"),
    "png.png": (PHOTO_PNG, b"\x89PNG\r\n\x1a\n\0\0\0\rIHDR"),
}
for name, (index, data) in checks.items():
    write("document_check", name, bytes([index]) + data)
