#!/usr/bin/python3
"""Writes the fixed parts every presentation package copies: eleven slide layouts, the slide
master, the theme and the thumbnail picture. Written from ECMA-376 Part 1 (PresentationML
19.3.1.39 sldLayout, 19.3.1.42 sldMaster; DrawingML 20.1.6.9 theme). Run it from anywhere:

    /usr/bin/python3 Resources.bundle/QVPDF2PowerPoint.bundle/make_resources.py

The outputs are committed beside this script; the build never runs it.
"""
import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
NS_A = "http://schemas.openxmlformats.org/drawingml/2006/main"
NS_R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
NS_P = "http://schemas.openxmlformats.org/presentationml/2006/main"
DECLARATION = '\ufeff<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>'
ROOT_NS = f'xmlns:a="{NS_A}" xmlns:r="{NS_R}" xmlns:p="{NS_P}"'

# A 4:3 slide of 10 × 7.5 inches in EMU; placeholders sit on a one-inch grid inside it.
SLIDE_W, SLIDE_H = 9144000, 6858000
INCH = 914400


def write(name, text):
    with open(os.path.join(HERE, name), "w", encoding="utf-8", newline="") as f:
        f.write(DECLARATION + text)


def group():
    return ('<p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>'
            '<p:grpSpPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/>'
            '<a:chOff x="0" y="0"/><a:chExt cx="0" cy="0"/></a:xfrm></p:grpSpPr>')


def placeholder(shape_id, name, ph, box=None, vertical=False):
    """One placeholder shape; ph is the p:ph element's attributes, box (x, y, w, h) in EMU or
    None to inherit the master's position."""
    xfrm = ""
    if box is not None:
        x, y, w, h = box
        xfrm = f'<a:xfrm><a:off x="{x}" y="{y}"/><a:ext cx="{w}" cy="{h}"/></a:xfrm>'
    body = '<a:bodyPr vert="eaVert"/>' if vertical else "<a:bodyPr/>"
    return (f'<p:sp><p:nvSpPr><p:cNvPr id="{shape_id}" name="{name}"/>'
            '<p:cNvSpPr><a:spLocks noGrp="1"/></p:cNvSpPr>'
            f'<p:nvPr><p:ph {ph}/></p:nvPr></p:nvSpPr>'
            f'<p:spPr>{xfrm}</p:spPr>'
            f'<p:txBody>{body}<a:lstStyle/><a:p><a:endParaRPr lang="en-US"/></a:p></p:txBody>'
            '</p:sp>')


TITLE_BOX = (INCH // 2, INCH // 3, SLIDE_W - INCH, INCH + INCH // 4)
BODY_BOX = (INCH // 2, 2 * INCH, SLIDE_W - INCH, SLIDE_H - 2 * INCH - INCH // 2)
HALF_W = (SLIDE_W - INCH - INCH // 4) // 2
LEFT_BOX = (INCH // 2, 2 * INCH, HALF_W, BODY_BOX[3])
RIGHT_BOX = (INCH // 2 + HALF_W + INCH // 4, 2 * INCH, HALF_W, BODY_BOX[3])

# (type, name, placeholders as (name, p:ph attributes, box, vertical)). Layout 1 is the one
# every converted slide uses: blank, since a slide holds free text boxes and pictures.
LAYOUTS = [
    ("blank", "Blank", []),
    ("title", "Title Slide", [
        ("Title 1", 'type="ctrTitle"', (INCH, 2 * INCH, SLIDE_W - 2 * INCH, INCH + INCH // 2), False),
        ("Subtitle 2", 'type="subTitle" idx="1"', (INCH + INCH // 2, 4 * INCH, SLIDE_W - 3 * INCH, INCH + INCH // 2), False)]),
    ("obj", "Title and Content", [
        ("Title 1", 'type="title"', None, False),
        ("Content Placeholder 2", 'idx="1"', None, False)]),
    ("secHead", "Section Header", [
        ("Title 1", 'type="title"', (INCH // 2, 4 * INCH, SLIDE_W - INCH, INCH + INCH // 2), False),
        ("Text Placeholder 2", 'type="body" idx="1"', (INCH // 2, 3 * INCH, SLIDE_W - INCH, INCH), False)]),
    ("twoObj", "Two Content", [
        ("Title 1", 'type="title"', None, False),
        ("Content Placeholder 2", 'sz="half" idx="1"', LEFT_BOX, False),
        ("Content Placeholder 3", 'sz="half" idx="2"', RIGHT_BOX, False)]),
    ("twoTxTwoObj", "Comparison", [
        ("Title 1", 'type="title"', None, False),
        ("Text Placeholder 2", 'type="body" sz="quarter" idx="1"', (LEFT_BOX[0], LEFT_BOX[1], HALF_W, INCH // 2), False),
        ("Content Placeholder 3", 'sz="quarter" idx="2"', (LEFT_BOX[0], LEFT_BOX[1] + INCH // 2, HALF_W, LEFT_BOX[3] - INCH // 2), False),
        ("Text Placeholder 4", 'type="body" sz="quarter" idx="3"', (RIGHT_BOX[0], RIGHT_BOX[1], HALF_W, INCH // 2), False),
        ("Content Placeholder 5", 'sz="quarter" idx="4"', (RIGHT_BOX[0], RIGHT_BOX[1] + INCH // 2, HALF_W, RIGHT_BOX[3] - INCH // 2), False)]),
    ("titleOnly", "Title Only", [
        ("Title 1", 'type="title"', None, False)]),
    ("objTx", "Content with Caption", [
        ("Title 1", 'type="title"', (INCH // 2, INCH // 3, 3 * INCH, INCH), False),
        ("Content Placeholder 2", 'idx="1"', (4 * INCH, INCH // 3, SLIDE_W - 4 * INCH - INCH // 2, SLIDE_H - INCH), False),
        ("Text Placeholder 3", 'type="body" sz="half" idx="2"', (INCH // 2, INCH + INCH // 2, 3 * INCH, SLIDE_H - 2 * INCH), False)]),
    ("picTx", "Picture with Caption", [
        ("Title 1", 'type="title"', (2 * INCH, 5 * INCH, 6 * INCH, INCH // 2), False),
        ("Picture Placeholder 2", 'type="pic" idx="1"', (2 * INCH, INCH // 2, 6 * INCH, 4 * INCH), False),
        ("Text Placeholder 3", 'type="body" sz="half" idx="2"', (2 * INCH, 5 * INCH + INCH // 2, 6 * INCH, INCH), False)]),
    ("vertTx", "Title and Vertical Text", [
        ("Title 1", 'type="title"', None, False),
        ("Vertical Text Placeholder 2", 'type="body" orient="vert" idx="1"', None, True)]),
    ("vertTitleAndTx", "Vertical Title and Text", [
        ("Vertical Title 1", 'type="title" orient="vert"', (SLIDE_W - 2 * INCH - INCH // 2, INCH // 3, 2 * INCH, SLIDE_H - INCH), True),
        ("Vertical Text Placeholder 2", 'type="body" orient="vert" idx="1"', (INCH // 2, INCH // 3, SLIDE_W - 3 * INCH - INCH // 2, SLIDE_H - INCH), True)]),
]


def layout(kind, name, shapes):
    tree = group() + "".join(
        placeholder(i + 2, label, ph, box, vertical)
        for i, (label, ph, box, vertical) in enumerate(shapes))
    return (f'<p:sldLayout {ROOT_NS} type="{kind}" preserve="1">'
            f'<p:cSld name="{name}"><p:spTree>{tree}</p:spTree></p:cSld>'
            '<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>')


def level_style(level, size, bullet):
    indent = 342900 * (level - 1)
    bullets = ('<a:buFont typeface="Arial"/><a:buChar char="&#8226;"/>' if bullet
               else "<a:buNone/>")
    mar = f' marL="{indent + (342900 if bullet else 0)}" indent="{-342900 if bullet else 0}"'
    return (f'<a:lvl{level}pPr{mar} algn="l" rtl="0">'
            f'<a:spcBef><a:spcPct val="20000"/></a:spcBef>{bullets}'
            f'<a:defRPr sz="{size}" kern="1200"><a:solidFill><a:schemeClr val="tx1"/></a:solidFill>'
            '<a:latin typeface="+mn-lt"/><a:ea typeface="+mn-ea"/><a:cs typeface="+mn-cs"/>'
            f'</a:defRPr></a:lvl{level}pPr>')


def master():
    tree = (group() +
            placeholder(2, "Title Placeholder 1", 'type="title"', TITLE_BOX) +
            placeholder(3, "Text Placeholder 2", 'type="body" idx="1"', BODY_BOX))
    layouts = "".join(f'<p:sldLayoutId id="{2147483649 + i}" r:id="rId{i + 1}"/>'
                      for i in range(len(LAYOUTS)))
    title = ('<p:titleStyle><a:lvl1pPr algn="ctr" rtl="0"><a:spcBef><a:spcPct val="0"/></a:spcBef>'
             '<a:buNone/><a:defRPr sz="4000" kern="1200"><a:solidFill><a:schemeClr val="tx1"/>'
             '</a:solidFill><a:latin typeface="+mj-lt"/><a:ea typeface="+mj-ea"/>'
             '<a:cs typeface="+mj-cs"/></a:defRPr></a:lvl1pPr></p:titleStyle>')
    sizes = [3000, 2600, 2200, 2000, 2000, 2000, 2000, 2000, 2000]
    body = ("<p:bodyStyle>" + "".join(level_style(k + 1, sizes[k], True) for k in range(9)) +
            "</p:bodyStyle>")
    other = ("<p:otherStyle>" + "".join(level_style(k + 1, 1800, False) for k in range(9)) +
             "</p:otherStyle>")
    return (f'<p:sldMaster {ROOT_NS}><p:cSld>'
            '<p:bg><p:bgRef idx="1001"><a:schemeClr val="bg1"/></p:bgRef></p:bg>'
            f'<p:spTree>{tree}</p:spTree></p:cSld>'
            '<p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" '
            'accent2="accent2" accent3="accent3" accent4="accent4" accent5="accent5" '
            'accent6="accent6" hlink="hlink" folHlink="folHlink"/>'
            f'<p:sldLayoutIdLst>{layouts}</p:sldLayoutIdLst>'
            f'<p:txStyles>{title}{body}{other}</p:txStyles></p:sldMaster>')


# A quiet palette of this project's own: ink, paper, slate, mist and six accents.
COLORS = [("dk1", "1A1A1A"), ("lt1", "FFFFFF"), ("dk2", "2E3A4B"), ("lt2", "E9EBEE"),
          ("accent1", "3A6EA5"), ("accent2", "C8553D"), ("accent3", "6A994E"),
          ("accent4", "7B5EA7"), ("accent5", "2A9D8F"), ("accent6", "E09F3E"),
          ("hlink", "1F5FA8"), ("folHlink", "7A4E9C")]


def fill(variant):
    if variant == 0:
        return '<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>'
    shade = {1: "<a:tint val=\"60000\"/>", 2: "<a:shade val=\"80000\"/>"}[variant]
    return f'<a:solidFill><a:schemeClr val="phClr">{shade}</a:schemeClr></a:solidFill>'


def line(width):
    return (f'<a:ln w="{width}" cap="flat" cmpd="sng" algn="ctr">'
            '<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>'
            '<a:prstDash val="solid"/></a:ln>')


def theme():
    colors = "".join(f'<a:{n}><a:srgbClr val="{v}"/></a:{n}>' for n, v in COLORS)
    fonts = ('<a:majorFont><a:latin typeface="Liberation Sans"/><a:ea typeface=""/>'
             '<a:cs typeface=""/></a:majorFont>'
             '<a:minorFont><a:latin typeface="Liberation Sans"/><a:ea typeface=""/>'
             '<a:cs typeface=""/></a:minorFont>')
    fmt = ("<a:fillStyleLst>" + "".join(fill(v) for v in range(3)) + "</a:fillStyleLst>" +
           "<a:lnStyleLst>" + "".join(line(w) for w in (9525, 19050, 28575)) + "</a:lnStyleLst>" +
           "<a:effectStyleLst>" + "<a:effectStyle><a:effectLst/></a:effectStyle>" * 3 +
           "</a:effectStyleLst>" +
           "<a:bgFillStyleLst>" + "".join(fill(v) for v in range(3)) + "</a:bgFillStyleLst>")
    return (f'<a:theme xmlns:a="{NS_A}" name="Office Theme"><a:themeElements>'
            f'<a:clrScheme name="Vellum">{colors}</a:clrScheme>'
            f'<a:fontScheme name="Vellum">{fonts}</a:fontScheme>'
            f'<a:fmtScheme name="Vellum">{fmt}</a:fmtScheme>'
            '</a:themeElements><a:objectDefaults/><a:extraClrSchemeLst/></a:theme>')


def thumbnail():
    # A blank 4:3 slide with a hairline frame.
    image = Image.new("RGB", (256, 192), (255, 255, 255))
    ImageDraw.Draw(image).rectangle((0, 0, 255, 191), outline=(200, 200, 200))
    image.save(os.path.join(HERE, "thumbnail.jpeg"), "JPEG", quality=85)


def main():
    for i, (kind, name, shapes) in enumerate(LAYOUTS, start=1):
        write(f"slideLayout{i}.xml", layout(kind, name, shapes))
    write("slideMaster1.xml", master())
    write("theme1.xml", theme())
    thumbnail()


if __name__ == "__main__":
    main()
