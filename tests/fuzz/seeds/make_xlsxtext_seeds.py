#!/usr/bin/python3
"""Writes the seeds of the xlsxtext fuzz target into seeds/xlsxtext (run from this folder):
cell texts with valid and broken UTF-8 as PDF fonts and OCR hand them over."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SEEDS = {
    "ascii.txt": b"Total Sales 1,234.50\tQ1\r\n",
    "accents.txt": "caf\u00e9 \u20ac 12 \u00a0\u3000 \U0001F600".encode("utf-8"),
    "surrogates.bin": b"lone \xed\xb0\x80 low \xed\xa0\x80 high",
    "stray.bin": b"stray \x80\xbf bytes \xff\xfe and \xc0\xaf overlong",
    "cut.bin": b"cut \xe2\x82 middle \xf0\x9f\x98",
    "controls.bin": b"ctl \x01\x08\x0b\x0c\x1b\x7f end\x00after",
    "noncharacters.bin": "\ufffe\uffff\ufffd".encode("utf-8", "surrogatepass"),
}
os.makedirs(os.path.join(HERE, "xlsxtext"), exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(HERE, "xlsxtext", name), "wb") as f:
        f.write(data)
