#!/usr/bin/python3
"""Generates the compiled-in font tables from the plain tables in data/.

    /usr/bin/python3 pdf/fonts/fontbook/gen_fontbook.py

data/FontBook.txt        -> QVPDFFontBookPlist.cpp        (QVResourceFontBookPlist)
                         -> QVPDFFontBookIndex.cpp        (kQVFontBookNames)
data/FontBookReplace.txt -> QVPDFFontBookReplacePlist.cpp (QVResourceFontBookReplacePlist)
                         -> QVPDFFontBookReplaceIndex.cpp (kQVFontBookReplaceFamilies)

The Plist sources hold an XML property list as a C string, written line by line: the tables
in the form the font-name services describe them. The Index sources hold the same answers
ready to search, so that no run parses a list: every name of the font book beside the full
name its first face in key order answers (sorted by bytes), and every replacement family in
key order with its listed names and their prepared forms.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def read_blocks(path):
    """[(heading, [indented lines])] of a table file; comments and blank lines skipped."""
    blocks = []
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            if line[0] in " \t":
                if not blocks:
                    sys.exit("%s: an indented line before any heading" % path)
                blocks[-1][1].append(line.strip())
            else:
                blocks.append((line.strip(), []))
    return blocks


def xml_escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def font_book(path):
    book = {}
    for family, lines in read_blocks(path):
        faces = {}
        entries = [entry.strip() for line in lines for entry in line.split(";") if entry.strip()]
        if not entries:
            entries = ["%s = Regular" % family.replace(" ", "")]
        for entry in entries:
            ps, _, rest = entry.partition("=")
            parts = [p.strip() for p in rest.split("|")]
            ps = ps.strip()
            face = parts[0]
            if not ps or not face:
                sys.exit("%s: bad face %r" % (path, entry))
            full = parts[1] if len(parts) > 1 else (family if face == "Regular" else family + " " + face)
            word = parts[2] if len(parts) > 2 else (full + " Regular" if face == "Regular" else full)
            if ps in faces:
                sys.exit("%s: %s listed twice in %s" % (path, ps, family))
            faces[ps] = {"Full name": full, "PostScript name": ps, "Word name": word, "face": face}
        if family in book:
            sys.exit("%s: family %s listed twice" % (path, family))
        book[family] = faces
    return book


def book_plist(book):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
           '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', "<dict>"]
    key = lambda s: s.encode("utf-8")
    for family in sorted(book, key=key):
        out.append("\t<key>%s</key>" % xml_escape(family))
        out.append("\t<dict>")
        for ps in sorted(book[family], key=key):
            out.append("\t\t<key>%s</key>" % xml_escape(ps))
            out.append("\t\t<dict>")
            for field, value in sorted(book[family][ps].items(), key=lambda kv: key(kv[0])):
                out.append("\t\t\t<key>%s</key>" % xml_escape(field))
                out.append("\t\t\t<string>%s</string>" % xml_escape(value))
            out.append("\t\t</dict>")
        out.append("\t</dict>")
    out += ["</dict>", "</plist>"]
    return out


def replace_plist(path):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
           '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', "<dict>"]
    blocks = read_blocks(path)
    for family, names in sorted(blocks, key=lambda b: b[0].encode("utf-8")):
        out.append("\t<key>%s</key>" % xml_escape(family))
        out.append("\t<array>")
        for name in names:
            out.append("\t\t<string>%s</string>" % xml_escape(name))
        out.append("\t</array>")
    out += ["</dict>", "</plist>"]
    return out


def c_literal(line):
    return c_string(line + "\n")


def c_string(text):
    body = []
    for byte in text.encode("utf-8"):
        ch = chr(byte)
        if ch == "\\" or ch == '"':
            body.append("\\" + ch)
        elif ch == "\n":
            body.append("\\n")
        elif ch == "\t":
            body.append("\\t")
        elif 0x20 <= byte < 0x7F and ch != "?":
            body.append(ch)
        else:
            body.append("\\%03o" % byte)
    return '"%s"' % "".join(body)


def write_source(name, symbol, lines, source_table, counts):
    text = "\n".join(lines) + "\n"
    size = len(text.encode("utf-8"))
    path = os.path.join(HERE, name)
    with open(path, "w", encoding="ascii") as f:
        f.write("// Generated by gen_fontbook.py from data/%s; do not edit.\n" % source_table)
        f.write("// %s\n" % counts)
        f.write('#include "pdf/fonts/fontbook/QVPDFFontBookData.h"\n\n')
        f.write("const char %s[] =\n" % symbol)
        for line in lines:
            f.write("    %s\n" % c_literal(line))
        f.write("    ;\n")
        f.write("const size_t %sSize = %d;\n" % (symbol, size))


def book_index(book):
    """(name, full name, family) of every name of the book, the first face in key order
    answering."""
    key = lambda s: s.encode("utf-8")
    answers = {}
    for family in sorted(book, key=key):
        for ps in sorted(book[family], key=key):
            face = book[family][ps]
            for field in ("Full name", "Word name", "PostScript name"):
                answers.setdefault(face[field], (face["Full name"], family))
    return sorted(((n, f, fam) for n, (f, fam) in answers.items()), key=lambda t: key(t[0]))


def prepared(name):
    """ASCII lower case, with "_", "-", ",", "+" and "@" as blanks."""
    out = []
    for ch in name:
        if "A" <= ch <= "Z":
            ch = ch.lower()
        out.append(" " if ch in "_-,+@" else ch)
    return "".join(out)


def write_index(name, source_table, counts, body):
    path = os.path.join(HERE, name)
    with open(path, "w", encoding="ascii") as f:
        f.write("// Generated by gen_fontbook.py from data/%s; do not edit.\n" % source_table)
        f.write("// %s\n" % counts)
        f.write('#include "pdf/fonts/fontbook/QVPDFFontBookData.h"\n\n')
        f.write("\n".join(body) + "\n")


def write_book_index(book):
    names = book_index(book)
    body = ["const QVFontBookName kQVFontBookNames[] = {"]
    body += ["    {%s, %s, %s}," % (c_string(n), c_string(f), c_string(fam))
             for n, f, fam in names]
    body += ["};", "const size_t kQVFontBookNameCount = %d;" % len(names)]
    write_index("QVPDFFontBookIndex.cpp", "FontBook.txt", "%d names" % len(names), body)


def write_replace_index(blocks):
    body = []
    families = sorted(blocks, key=lambda b: b[0].encode("utf-8"))
    for i, (family, names) in enumerate(families):
        body.append("static const QVFontBookReplaceName kNames%d[] = {" % i)
        body += ["    {%s, %s}," % (c_string(n), c_string(prepared(n))) for n in names]
        body.append("};")
    body.append("const QVFontBookReplaceFamily kQVFontBookReplaceFamilies[] = {")
    body += ["    {%s, kNames%d, %d}," % (c_string(f), i, len(n))
             for i, (f, n) in enumerate(families)]
    body += ["};", "const size_t kQVFontBookReplaceFamilyCount = %d;" % len(families)]
    write_index("QVPDFFontBookReplaceIndex.cpp", "FontBookReplace.txt",
                "%d families" % len(families), body)


def main():
    book = font_book(os.path.join(HERE, "data", "FontBook.txt"))
    faces = sum(len(f) for f in book.values())
    write_source("QVPDFFontBookPlist.cpp", "QVResourceFontBookPlist", book_plist(book),
                 "FontBook.txt", "%d families, %d faces" % (len(book), faces))
    replace_path = os.path.join(HERE, "data", "FontBookReplace.txt")
    blocks = read_blocks(replace_path)
    write_source("QVPDFFontBookReplacePlist.cpp", "QVResourceFontBookReplacePlist",
                 replace_plist(replace_path), "FontBookReplace.txt",
                 "%d families, %d names" % (len(blocks), sum(len(b[1]) for b in blocks)))
    write_book_index(book)
    write_replace_index(blocks)


if __name__ == "__main__":
    main()
