#!/usr/bin/python3
"""Checks an Open Packaging Conventions package (PPTX, DOCX, XLSX) the way a strict reader
would, with the standard library alone (zipfile, xml.etree):

- every part is typed by [Content_Types].xml (a Default for its extension or an Override), and
  every Override names a part that is there;
- every part is reached from the package's relationships (_rels/.rels and on, part by part);
- every internal relationship target is present, and no relationships part repeats an Id;
- every XML part is well-formed;
- every r:id, r:embed, r:link (and other attribute in the relationships namespace) of a part
  names a relationship of that part.

    /usr/bin/python3 tests/support/check_package.py PACKAGE

prints "ok: N parts" and exits 0, or one line per problem and exits 1.
"""
import posixpath
import sys
import zipfile
import xml.etree.ElementTree as ET

CT_NS = "{http://schemas.openxmlformats.org/package/2006/content-types}"
RELS_NS = "{http://schemas.openxmlformats.org/package/2006/relationships}"
R_NS = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"


def rels_part_of(part):
    folder, name = posixpath.split(part)
    return posixpath.join(folder, "_rels", name + ".rels")


def source_of_rels(rels):
    folder, name = posixpath.split(rels)
    return posixpath.join(posixpath.dirname(folder), name[: -len(".rels")])


def resolve(source, target):
    if target.startswith("/"):
        return target[1:]
    return posixpath.normpath(posixpath.join(posixpath.dirname(source), target))


def check(path):
    problems = []
    try:
        archive = zipfile.ZipFile(path)
    except (OSError, zipfile.BadZipFile) as error:
        return [f"not a zip archive: {error}"], 0
    names = [n for n in archive.namelist() if not n.endswith("/")]
    present = set(names)
    if "[Content_Types].xml" not in present:
        return ["[Content_Types].xml is missing"], len(names)

    parsed = {}
    for name in names:
        if name.endswith(".xml") or name.endswith(".rels"):
            try:
                parsed[name] = ET.fromstring(archive.read(name))
            except ET.ParseError as error:
                problems.append(f"{name}: not well-formed: {error}")

    types = parsed.get("[Content_Types].xml")
    defaults, overrides = {}, {}
    if types is not None:
        for element in types:
            if element.tag == CT_NS + "Default":
                defaults[element.get("Extension", "").lower()] = element.get("ContentType")
            elif element.tag == CT_NS + "Override":
                overrides[element.get("PartName", "").lstrip("/")] = element.get("ContentType")
    for part in overrides:
        if part not in present:
            problems.append(f"[Content_Types].xml lists {part}, which is not in the package")
    for name in names:
        if name == "[Content_Types].xml":
            continue
        extension = name.rsplit(".", 1)[-1].lower() if "." in name else ""
        if name not in overrides and extension not in defaults:
            problems.append(f"{name}: no content type")

    relationships = {}  # source part ("" for the package) -> {id: target part or None}
    for name in names:
        if not name.endswith(".rels"):
            continue
        root = parsed.get(name)
        if root is None:
            continue
        source = "" if name == "_rels/.rels" else source_of_rels(name)
        if source and source not in present:
            problems.append(f"{name}: relationships of {source}, which is not in the package")
        ids = {}
        for element in root:
            if element.tag != RELS_NS + "Relationship":
                continue
            rid, target = element.get("Id"), element.get("Target", "")
            if rid in ids:
                problems.append(f"{name}: the Id {rid} is used twice")
            if element.get("TargetMode") == "External":
                ids[rid] = None
                continue
            resolved = resolve(source, target)
            ids[rid] = resolved
            if resolved not in present:
                problems.append(f"{name}: {rid} targets {target}, which is not in the package")
        relationships[source] = ids

    reached, queue = set(), [""]
    while queue:
        source = queue.pop()
        for target in relationships.get(source, {}).values():
            if target and target not in reached:
                reached.add(target)
                queue.append(target)
    for name in names:
        if name == "[Content_Types].xml" or name.endswith(".rels"):
            continue
        if name not in reached:
            problems.append(f"{name}: no relationship reaches it")

    for name, root in parsed.items():
        if name.endswith(".rels") or name == "[Content_Types].xml":
            continue
        ids = relationships.get(name, {})
        for element in root.iter():
            for key, value in element.attrib.items():
                if key.startswith(R_NS) and value not in ids:
                    local = key[len(R_NS):]
                    problems.append(f"{name}: r:{local}=\"{value}\" is no relationship of the part")
    return problems, len(names)


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-3].strip(), file=sys.stderr)
        return 2
    problems, count = check(sys.argv[1])
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"ok: {count} parts")
    return 0


if __name__ == "__main__":
    sys.exit(main())
