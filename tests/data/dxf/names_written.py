"""Reads a DXF file with ezdxf.readfile (not the recover mode), audits it and
prints its code page, the audit's errors and the names and texts it holds,
with "\\U+XXXX" escapes decoded by ezdxf's own decoder, one per line:

  codepage NAME
  errors N          then one "error MESSAGE" line each
  layer NAME        (every layer, in table order)
  block NAME        (every block but the model and paper spaces)
  text TEXT         (every TEXT of the model space, in order)

usage: names_written.py FILE
"""
import sys

import ezdxf


def main(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    print("codepage", doc.header.get("$DWGCODEPAGE", ""))
    print("errors", len(auditor.errors))
    for e in auditor.errors:
        print("error", e.message)
    for layer in doc.layers:
        print("layer", ezdxf.decode_dxf_unicode(layer.dxf.name))
    for block in doc.blocks:
        if not block.name.lower().startswith(("*model", "*paper")):
            print("block", ezdxf.decode_dxf_unicode(block.name))
    for e in doc.modelspace():
        if e.dxftype() == "TEXT":
            print("text", ezdxf.decode_dxf_unicode(e.dxf.text))


if __name__ == "__main__":
    main(sys.argv[1])
