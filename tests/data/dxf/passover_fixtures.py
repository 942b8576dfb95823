"""Writes the drawings of what an open must not lose in silence, with ezdxf.

usage: passover_fixtures.py OUT_FOLDER

  layer_states.dxf  (R2000) one LINE on each of the layers NORMAL, OFF (negative
                    colour), FROZEN (flag 1) and NOPLOT (plot flag 0), from
                    (0, i) to (10, i) in that order
  many_tables.dxf   (R2000) 300 layers L000..L299 with one LINE each, from
                    (i, 0) to (i, 1), and 3,000 blocks B0000..B2999 of one
                    CIRCLE each (radius 0.25), each inserted once at (i % 100,
                    10 + i // 100)
  bad_numbers.dxf   (R12) four LINEs: from (1, 1) to (2, 2) whole, then one
                    whose start X reads "abc", one "nan" and one "1e400"
  out_of_range.dxf  (R12) two LINEs: one whole, one whose end Y is 5e12
  unsupported.dxf   (R2000) a LINE, two WIPEOUTs, an INSERT of a block
                    with two attribute definitions and two attributes
                    (ATTRIB after the INSERT), and an INSERT of a block
                    that holds only an attribute definition
  truncated.dxf     r2000 many_tables cut in the middle of its ENTITIES
  binary.dxf        layer_states as binary DXF
  stray_endsec.dxf  (R12) three LINEs with an ENDSEC written between the
                    first and the second
"""
import sys

import ezdxf


def layer_states(path):
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    doc.layers.add("NORMAL")
    doc.layers.add("OFF").off()
    doc.layers.add("FROZEN").freeze()
    doc.layers.add("NOPLOT").dxf.plot = 0
    for i, name in enumerate(("NORMAL", "OFF", "FROZEN", "NOPLOT")):
        msp.add_line((0, i), (10, i), dxfattribs={"layer": name})
    doc.saveas(path)
    return doc


def many_tables(path):
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for i in range(300):
        name = "L%03d" % i
        doc.layers.add(name, color=1 + i % 255)
        msp.add_line((i, 0), (i, 1), dxfattribs={"layer": name})
    for i in range(3000):
        name = "B%04d" % i
        doc.blocks.new(name).add_circle((0, 0), 0.25)
        msp.add_blockref(name, (i % 100, 10 + i // 100))
    doc.saveas(path)


def lines_r12(path, count):
    doc = ezdxf.new("R12")
    msp = doc.modelspace()
    for i in range(count):
        msp.add_line((1 + i * 100, 1), (2, 2))
    doc.saveas(path)
    with open(path, "r", encoding="cp1252") as f:
        return f.read()


def replace_value(text, old, new):
    # The value line of a group: whole lines only.
    assert ("\n%s\n" % old) in text, old
    return text.replace("\n%s\n" % old, "\n%s\n" % new, 1)


def bad_numbers(path):
    text = lines_r12(path, 4)
    text = replace_value(text, "101.0", "abc")
    text = replace_value(text, "201.0", "nan")
    text = replace_value(text, "301.0", "1e400")
    with open(path, "w", encoding="cp1252", newline="") as f:
        f.write(text)


def out_of_range(path):
    doc = ezdxf.new("R12")
    msp = doc.modelspace()
    msp.add_line((1, 1), (2, 2))
    msp.add_line((3, 3), (4, 5e12))
    doc.saveas(path)


def unsupported(path):
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_line((0, 0), (1, 1))
    msp.add_wipeout([(0, 0), (1, 0), (1, 1)])
    msp.add_wipeout([(2, 0), (3, 0), (3, 1)])
    tagged = doc.blocks.new("TAGGED")
    tagged.add_line((0, 0), (2, 0))
    tagged.add_attdef("A", (0, 1))
    tagged.add_attdef("B", (0, 2))
    ref = msp.add_blockref("TAGGED", (5, 5))
    ref.add_auto_attribs({"A": "one", "B": "two"})
    doc.blocks.new("ONLYTAG").add_attdef("C", (0, 0))
    msp.add_blockref("ONLYTAG", (8, 8))
    doc.saveas(path)


def stray_endsec(path):
    text = lines_r12(path, 3)
    at = text.index("\nLINE\n", text.index("ENTITIES"))
    at = text.index("\nLINE\n", at + 1)
    # at: the line end before the second LINE's name; its code line precedes it.
    code_start = text.rindex("\n", 0, at) + 1
    text = text[:code_start] + "  0\nENDSEC\n" + text[code_start:]
    with open(path, "w", encoding="cp1252", newline="") as f:
        f.write(text)


def main(out):
    doc = layer_states(out + "/layer_states.dxf")
    doc.saveas(out + "/binary.dxf", fmt="bin")
    many_tables(out + "/many_tables.dxf")
    with open(out + "/many_tables.dxf", "rb") as f:
        data = f.read()
    cut = data.index(b"ENTITIES") + (len(data) - data.index(b"ENTITIES")) // 2
    with open(out + "/truncated.dxf", "wb") as f:
        f.write(data[:cut])
    bad_numbers(out + "/bad_numbers.dxf")
    out_of_range(out + "/out_of_range.dxf")
    unsupported(out + "/unsupported.dxf")
    stray_endsec(out + "/stray_endsec.dxf")


if __name__ == "__main__":
    main(sys.argv[1])
