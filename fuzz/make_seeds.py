#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/*)."""
import os
import pathlib
import struct

ROOT = pathlib.Path(__file__).resolve().parent
SLOTS = {name: i for i, name in enumerate(
    "OpenDisplay CloseDisplay ReserveMemory ReleaseMemory GetWorkBuffer ShowIdentification GetScreenExtent "
    "GetColour SetColour GetZoom SetZoom SetClipWindow SetOrigin TrackCursor SetCursorStyle SaveState "
    "RestoreState FillArcBand Reserved18 BusLine BusLineRel Circle CircleRel DottedLine DottedLineRel DrawGrid "
    "DrawGridOffset DrawDots Line LineRel MoveTo MoveRel PutBitmap BoardText BoardTextRel StrokeText "
    "StrokeTextRel BoardLabel BoardLabelRel StrokeLabel StrokeLabelRel Trace TraceRel EraseBox FillBox InvertBox "
    "SetGhostMode SetNormalMode SetXorMode SaveScreenBlock RestoreScreenBlock PrepareRasterRows".split())}


def word(v):
    return bytes([200]) + struct.pack("<H", v & 0xFFFF)


def data(b, long=False):
    return (struct.pack("<H", len(b)) if long else bytes([len(b)])) + b


def call(name, *args):
    return bytes([SLOTS[name]]) + b"".join(args)


OPEN = bytes([0, 0]) + call("OpenDisplay", word(4)) + call("SetClipWindow", word(0), word(0), word(1023), word(1023))
W = word
SEEDS = {
    "lines": OPEN + call("Line", W(0), W(0), W(100), W(50)) + call("DottedLine", W(-5), W(3), W(2000), W(900))
    + call("BusLine", W(10), W(10), W(40), W(40)) + call("SetZoom", W(4)) + call("LineRel", W(7), W(9)),
    "boxes": OPEN + call("FillBox", W(5), W(5), W(50), W(50)) + call("InvertBox", W(0), W(0), W(2000), W(2000))
    + call("EraseBox", W(1), W(2), W(3), W(4)) + call("DrawGrid", W(10)),
    "fills": OPEN + call("Circle", W(100), W(100), W(20), W(8), W(1)) + call("Trace", W(10), W(10), W(90), W(40), W(9), W(2))
    + call("FillArcBand", W(300), W(300), W(400), W(300), W(300), W(400), W(20), W(7)),
    "text": OPEN + call("StrokeLabel", data(b"\x05HELLO"), W(100), W(100), W(2))
    + call("BoardText", W(20), data(b"Board text\x00"), W(10), W(300)) + call("ShowIdentification"),
    "overlay": OPEN + call("TrackCursor", W(1), W(100), W(200)) + call("SaveScreenBlock", W(0), W(0), W(31), W(31))
    + call("RestoreScreenBlock") + call("PutBitmap", data(bytes(range(32)), long=True), W(8), W(2), W(3), W(4), W(15), W(7), W(5))
    + call("PrepareRasterRows", W(1000), W(50)),
    "memory": bytes([1, 1, 0x10, 0x08]) + call("ReserveMemory", W(32)) + call("SetZoom", W(32)) + call("ReleaseMemory")
    + call("OpenDisplay", W(2)) + call("CloseDisplay") + call("DrawDots", W(3), data(struct.pack("<6h", 5, 5, 1, 0, 0, 1))),
}

BOARD_SEEDS = {
    # Whole words (0xF_ opcodes write a word after the byte access): a point, a line, a block read.
    "commands": bytes([0xF1, 0x2E, 0x01, 0x03, 0x00, 0xF1, 0, 10, 0, 0xF1, 0, 200, 3,
                       0xF1, 0, 4, 0, 0xF1, 0, 1, 0, 0xF1, 0, 1, 0, 0xF1, 0, 100, 0, 0xF1, 0, 50, 0,
                       0xF1, 0, 17, 0, 0xF1, 0, 0, 0, 0xF1, 0, 3, 0, 0xF1, 0, 2, 0, 0xF1, 0, 0, 0,
                       0x00, 0x02, 0x00, 0x02, 0x00, 0x02]),
    "reset": bytes([0x05, 0x01, 0x01, 0x34, 0x03, 0x12, 0x05, 0x01, 0x00, 0x04]),
}


def write(folder, seeds):
    path = ROOT / "corpus" / folder
    path.mkdir(parents=True, exist_ok=True)
    for name, blob in seeds.items():
        (path / name).write_bytes(blob)


write("call_sequence", SEEDS)
write("board", BOARD_SEEDS)
script_dir = ROOT / "corpus" / "script"
script_dir.mkdir(parents=True, exist_ok=True)
for example in sorted((ROOT.parent / "examples").glob("*.vidi")):
    (script_dir / example.name).write_bytes(example.read_bytes()[:4000])
(script_dir / "errors.vidi").write_bytes(b'Line 1 2\nFoo\nStrokeLabel "unterminated\nDrawDots 2 (1,2) (3,\nSetColour 70000\n')
(script_dir / "data.vidi").write_bytes(b'PutBitmap x"81 18" 2 1 10 20 0 0 0\nBoardText 5 "a\\x41\\"b" 1 2\nDrawDots 2 (0,0) (1,1)\n')
