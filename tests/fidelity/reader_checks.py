"""What a reader sees of a converted document, beyond its words in order (used by
docx_fidelity.py): the pages LibreOffice prints it on, the class of the face each word is
printed in, ligature words read once, words broken at a line end joined again, no symbol font's
private-use code, a blank kept between a comma and a minus sign, right-to-left lines in logical
order, and the same words on the slides as in the document.

Every check answers (right, asked): right of asked cases; asked is 0 where the page has no such
case.
"""
import collections
import difflib
import re
import subprocess
import unicodedata
import xml.etree.ElementTree as ET
import zipfile

A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"

# Parts of a font's name that say its class; a symbol font says none and is not scored.
MONO_NAMES = ("mono", "courier", "typewriter", "consol", "cmtt", "nimbusmon", "lmmono", "menlo",
              "fixed")
SANS_NAMES = ("sans", "arial", "helvet", "gothic", "verdana", "tahoma", "calibri", "cmss",
              "nimbussan", "swiss", "frutiger", "segoe")
SYMBOL_NAMES = ("symbol", "wingding", "dingbat", "cmsy", "cmmi", "cmex", "msam", "msbm", "zapf",
                "d050000l")
PRIVATE_USE = re.compile("[\ue000-\uf8ff]")
LIGATURE_CODES = re.compile("[\ufb00-\ufb06]")


def nfkc(text):
    return unicodedata.normalize("NFKC", text)


def font_class(name):
    """serif, sans or mono for a PDF font's name (its subset tag dropped); None for a symbol
    font."""
    bare = re.sub(r"^[A-Z]{6}\+", "", name).lower().replace(" ", "").replace("-", "")
    if any(s in bare for s in SYMBOL_NAMES):
        return None
    if any(s in bare for s in MONO_NAMES):
        return "mono"
    if any(s in bare for s in SANS_NAMES):
        return "sans"
    return "serif"


def bare_word(word):
    return nfkc(word).strip(".,;:!?()\u2022").lower()


# ---------------------------------------------------------------- printing

def page_count(pdf):
    try:
        out = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    except OSError:
        return 0
    for line in out.splitlines():
        if line.startswith("Pages:"):
            return int(line.split()[1])
    return 0


def printed_words(pdf):
    """[(word, font name)] of a PDF in mutool's reading order; a word's font is its first
    character's."""
    xml = subprocess.run(["mutool", "draw", "-q", "-F", "stext", "-o", "-", pdf],
                         capture_output=True).stdout
    try:
        root = ET.fromstring(xml)
    except ET.ParseError:
        return []
    out = []
    for line in root.iter("line"):
        word, font = "", None
        for element in line.iter():
            if element.tag == "font":
                current = element.get("name", "")
            elif element.tag == "char":
                c = element.get("c", "")
                if c.isspace():
                    if word:
                        out.append((word, font))
                    word, font = "", None
                else:
                    if not word:
                        font = current
                    word += c
        if word:
            out.append((word, font))
    return out


def classes_kept(known_classes, printed):
    """Of the known words whose face class is known ([(word, class)]) and that the print
    holds, those printed in a face of that class: (right, asked). Words are matched in order; a
    word the print lacks is not asked here (the order score counts it)."""
    want = [(bare_word(w), c) for w, c in known_classes if bare_word(w)]
    got = [(bare_word(w), font_class(f or "")) for w, f in printed if bare_word(w)]
    matcher = difflib.SequenceMatcher(None, [w for w, _ in want], [w for w, _ in got],
                                      autojunk=False)
    right = asked = 0
    for block in matcher.get_matching_blocks():
        for k in range(block.size):
            got_class = got[block.b + k][1]
            if got_class is not None:
                asked += 1
                right += int(got_class == want[block.a + k][1])
    return right, asked


def known_classes(truth):
    """[(word, class)] of the paragraphs that name their face's class."""
    out = []
    for p in truth.get("paragraphs", []):
        cls = p.get("font") if isinstance(p, dict) else None
        if cls:
            for text, _, _ in p["runs"]:
                out.extend((w, cls) for w in text.split())
    return out


# ---------------------------------------------------------------- text checks

def occurrences(text, word):
    return len(re.findall(r"(?<!\w)%s(?!\w)" % re.escape(word), text))


def reader_checks(truth, known_text, out_text):
    """{check: (right, asked)} of one output's text against the page's known cases."""
    got = " ".join(nfkc(out_text).split())
    known = " ".join(nfkc(known_text).split())
    checks = {}
    ligatures = truth.get("ligatures", [])
    checks["ligatures"] = (sum(occurrences(got, w) == occurrences(known, w) for w in ligatures),
                           len(ligatures))
    # Each ligature code left as one character, over the page.
    codes = len(LIGATURE_CODES.findall(out_text))
    checks["ligature codes"] = (0 if codes else 1, 1) if ligatures else (0, 0)
    broken = truth.get("hyphenated", [])
    checks["hyphens"] = (sum(occurrences(got, w) == occurrences(known, w) for w in broken),
                         len(broken))
    # A private-use code anywhere is an empty box; asked on every page with a list.
    boxes = len(PRIVATE_USE.findall(out_text))
    checks["boxes"] = ((0 if boxes else 1), 1) if truth.get("bullets") else (0, 0)
    numbers = truth.get("numbers", [])
    checks["numbers"] = (sum(n in got or n.replace("\u2212", "-") in got for n in numbers),
                         len(numbers))
    rtl = [" ".join(nfkc(line).split()) for line in truth.get("rtl", [])]
    checks["rtl"] = (sum(line in got for line in rtl), len(rtl))
    return checks


# ---------------------------------------------------------------- slides

def pptx_text(path):
    """The slides' a:t texts, a paragraph per line, slide after slide ('' when unreadable)."""
    lines = []
    try:
        with zipfile.ZipFile(path) as z:
            names = [n for n in z.namelist() if re.match(r"ppt/slides/slide\d+\.xml$", n)]
            names.sort(key=lambda n: int(re.findall(r"\d+", n)[-1]))
            for name in names:
                root = ET.fromstring(z.read(name))
                for p in root.iter(A + "p"):
                    lines.append(" ".join("".join(t.text or "" for t in p.iter(A + "t")).split()))
    except (zipfile.BadZipFile, ET.ParseError, OSError, KeyError):
        return ""
    return "\n".join(lines)


def text_words(text):
    return [w for w in nfkc(text).split() if any(c.isalnum() for c in w)]


def same_words(document_text, slides_text):
    """The words the document and the slides share (as multisets), of the larger count:
    (right, asked). A word glued to the next or split in two counts against."""
    a = collections.Counter(text_words(document_text))
    b = collections.Counter(text_words(slides_text))
    asked = max(sum(a.values()), sum(b.values()))
    return sum((a & b).values()), asked
