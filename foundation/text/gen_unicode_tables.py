#!/usr/bin/python3
"""Writes foundation/QVUnicodeTables.cpp from the Unicode Character Database.

Run by hand when the data changes (the build never runs it):
    /usr/bin/python3 foundation/text/gen_unicode_tables.py [UCD folder] > foundation/text/QVUnicodeTables.cpp
The folder defaults to /usr/share/unicode (Debian's unicode-data).

Layouts (see QVUnicodeTables.h):
- property tables, two levels: Data[Index[cp >> 5] + (cp & 31)];
- mappings, three levels: i = Index2[Index1[cp >> 12] + ((cp >> 5) & 0x7F)] + (cp & 31);
  Data[i] = byte length << 24 | offset into MappingStringData (UTF-8 text).
"""
import os
import sys

UCD = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"
MAX_CP = 0x110000

S_BASE, L_BASE, V_BASE, T_BASE = 0xAC00, 0x1100, 0x1161, 0x11A7
L_COUNT, V_COUNT, T_COUNT = 19, 21, 28
N_COUNT = V_COUNT * T_COUNT
S_COUNT = L_COUNT * N_COUNT


def data_lines(name):
    with open(os.path.join(UCD, name), encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                yield [field.strip() for field in line.split(";")]


def code_range(text):
    if ".." in text:
        first, last = text.split("..")
        return range(int(first, 16), int(last, 16) + 1)
    return range(int(text, 16), int(text, 16) + 1)


def read_version():
    with open(os.path.join(UCD, "ReadMe.txt"), encoding="utf-8") as f:
        for line in f:
            if "for Version" in line:
                return line.split("for Version", 1)[1].split("of", 1)[0].strip()
    return "unknown"


# --- UnicodeData.txt -------------------------------------------------------------------------
category = {}
ccc = {}
decomposition = {}  # cp -> (is_compat, [cps])
simple_upper, simple_lower, simple_title = {}, {}, {}

pending_first = None
for fields in data_lines("UnicodeData.txt"):
    cp = int(fields[0], 16)
    name = fields[1]
    if name.endswith(", First>"):
        pending_first = cp
        continue
    cps = [cp]
    if name.endswith(", Last>"):
        cps = range(pending_first, cp + 1)
        pending_first = None
    for c in cps:
        category[c] = fields[2]
        if int(fields[3]):
            ccc[c] = int(fields[3])
    if fields[5]:
        parts = fields[5].split()
        compat = parts[0].startswith("<")
        if compat:
            parts = parts[1:]
        decomposition[cp] = (compat, [int(p, 16) for p in parts])
    if fields[12]:
        simple_upper[cp] = [int(fields[12], 16)]
    if fields[13]:
        simple_lower[cp] = [int(fields[13], 16)]
    if fields[14]:
        simple_title[cp] = [int(fields[14], 16)]
    elif fields[12]:
        # An empty title-case field means the upper-case mapping.
        simple_title[cp] = [int(fields[12], 16)]

# --- SpecialCasing.txt: unconditional full mappings override the simple ones ----------------
upper, lower, title = dict(simple_upper), dict(simple_lower), dict(simple_title)
for fields in data_lines("SpecialCasing.txt"):
    if len(fields) > 4 and fields[4]:
        continue  # language- or context-dependent; the context rules live in the code
    cp = int(fields[0], 16)
    for table, text in ((lower, fields[1]), (title, fields[2]), (upper, fields[3])):
        mapped = [int(p, 16) for p in text.split()]
        if mapped == [cp]:
            table.pop(cp, None)
        else:
            table[cp] = mapped

# --- Normalization properties ---------------------------------------------------------------
quick_check = {"NFD_QC": {}, "NFC_QC": {}, "NFKD_QC": {}, "NFKC_QC": {}}
full_exclusion = set()
for fields in data_lines("DerivedNormalizationProps.txt"):
    prop = fields[1]
    if prop in quick_check:
        value = {"N": 2, "M": 1}[fields[2]]
        for c in code_range(fields[0]):
            quick_check[prop][c] = value
    elif prop == "Full_Composition_Exclusion":
        full_exclusion.update(code_range(fields[0]))


def hangul_decompose(cp):
    s = cp - S_BASE
    out = [L_BASE + s // N_COUNT, V_BASE + (s % N_COUNT) // T_COUNT]
    if s % T_COUNT:
        out.append(T_BASE + s % T_COUNT)
    return out


def full_decomposition(cp, compat):
    if S_BASE <= cp < S_BASE + S_COUNT:
        return hangul_decompose(cp)
    entry = decomposition.get(cp)
    if entry is None or (entry[0] and not compat):
        return [cp]
    out = []
    for part in entry[1]:
        out.extend(full_decomposition(part, compat))
    return out


# --- Output helpers --------------------------------------------------------------------------
def utf8(cps):
    return "".join(chr(c) for c in cps).encode("utf-8")


def two_level(values, name, ctype):
    """values: cp -> small int. Deduplicated 32-entry blocks."""
    blocks = {}
    data = []
    index = []
    for base in range(0, MAX_CP, 32):
        block = tuple(values.get(c, 0) for c in range(base, base + 32))
        if block not in blocks:
            blocks[block] = len(data)
            data.extend(block)
        index.append(blocks[block])
    assert max(index) < 65536, name
    emit_array(name + "Index", "uint16_t", index)
    emit_array(name + "Data", ctype, data)


class StringPool:
    def __init__(self):
        self.data = bytearray()
        self.offsets = {}

    def add(self, text):
        if text not in self.offsets:
            found = self.data.find(text)
            if found < 0:
                found = len(self.data)
                self.data.extend(text)
            self.offsets[text] = found
        offset = self.offsets[text]
        assert len(text) < 256 and offset < (1 << 24)
        return (len(text) << 24) | offset


def three_level(mapping, name, pool):
    """mapping: cp -> UTF-8 bytes."""
    data = [0] * 32  # block 0: no mapping
    data_blocks = {tuple(data): 0}
    index2 = [0] * 128  # block 0: every entry points at the empty data block
    index2_blocks = {tuple(index2): 0}
    index1 = []
    for plane_base in range(0, MAX_CP, 4096):
        entries = []
        for base in range(plane_base, plane_base + 4096, 32):
            block = tuple(pool.add(mapping[c]) if c in mapping else 0 for c in range(base, base + 32))
            if block not in data_blocks:
                data_blocks[block] = len(data)
                data.extend(block)
            entries.append(data_blocks[block])
        entries = tuple(entries)
        if entries not in index2_blocks:
            index2_blocks[entries] = len(index2)
            index2.extend(entries)
        index1.append(index2_blocks[entries])
    emit_array(name + "Index1", "uint32_t", index1)
    emit_array(name + "Index2", "uint32_t", index2)
    emit_array(name + "Data", "uint32_t", data)


out = []


def emit_array(name, ctype, values, per_line=16):
    out.append("const %s %s[%d] = {" % (ctype, name, len(values)))
    for i in range(0, len(values), per_line):
        out.append("    " + ", ".join(str(v) for v in values[i:i + per_line]) + ",")
    out.append("};")
    out.append("const %s* %sPtr = %s;" % (ctype, name, name))
    out.append("")


# --- Tables ----------------------------------------------------------------------------------
FLAG = {"L": 1, "M": 4, "N": 8, "P": 0x10, "S": 0x20, "Z": 0x40}
OTHER = {"Cc", "Cf", "Co", "Cs"}
has_case = set(upper) | set(lower) | set(title)
flags = {}
for c, cat in category.items():
    value = FLAG.get(cat[0], 0)
    if cat in OTHER:
        value = 0x80
    if c in has_case:
        value |= 2
    if value:
        flags[c] = value

pool = StringPool()
nfd = {}
nfkd = {}
for c in decomposition:
    if S_BASE <= c < S_BASE + S_COUNT:
        continue
    canonical = full_decomposition(c, False)
    if canonical != [c]:
        nfd[c] = utf8(canonical)
    compat = full_decomposition(c, True)
    if compat != [c]:
        nfkd[c] = utf8(compat)

compositions = []
for c, (compat, parts) in decomposition.items():
    if compat or len(parts) != 2 or c in full_exclusion:
        continue
    compositions.append(((parts[0] << 32) | parts[1], c))
compositions.sort()

version = read_version()
out.append("// Generated by foundation/text/gen_unicode_tables.py from the Unicode Character Database")
out.append("// version %s (Debian unicode-data). Do not edit; run the script again instead." % version)
out.append('#include "foundation/text/QVUnicodeTables.h"')
out.append("")
out.append('const char* const UnicodeDataVersion = "%s";' % version)
out.append("")
two_level(flags, "GeneralCategory", "uint8_t")
two_level(ccc, "CanonicalCombiningClass", "uint8_t")
two_level(quick_check["NFC_QC"], "QuickCheckNFC", "uint8_t")
two_level(quick_check["NFD_QC"], "QuickCheckNFD", "uint8_t")
two_level(quick_check["NFKC_QC"], "QuickCheckNFKC", "uint8_t")
two_level(quick_check["NFKD_QC"], "QuickCheckNFKD", "uint8_t")
three_level(nfd, "NFD", pool)
three_level(nfkd, "NFKD", pool)
three_level({c: utf8(m) for c, m in upper.items()}, "Uppercase", pool)
three_level({c: utf8(m) for c, m in lower.items()}, "Lowercase", pool)
three_level({c: utf8(m) for c, m in title.items()}, "Titlecase", pool)

out.append("const size_t UnicodeCompositionRecordCount = %d;" % len(compositions))
out.append("const UnicodeCompositionRecord UnicodeCompositionRecords[%d] = {" % len(compositions))
for key, value in compositions:
    out.append("    {0x%016XULL, 0x%X}," % (key, value))
out.append("};")
out.append("const UnicodeCompositionRecord* UnicodeCompositionRecordPtr = UnicodeCompositionRecords;")
out.append("")

out.append("const size_t MappingStringDataSize = %d;" % len(pool.data))
out.append("const char MappingStringData[%d] = {" % (len(pool.data) + 1))
for i in range(0, len(pool.data), 24):
    out.append("    " + ", ".join("'\\x%02X'" % b for b in pool.data[i:i + 24]) + ",")
out.append("    0,")
out.append("};")
out.append("const char* MappingStringDataPtr = MappingStringData;")

sys.stdout.write("\n".join(out) + "\n")
sys.stderr.write("compositions: %d, pool bytes: %d\n" % (len(compositions), len(pool.data)))
