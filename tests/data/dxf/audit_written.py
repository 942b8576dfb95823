"""Loads a DXF file with ezdxf, audits it and prints what the audit found and
the layers, blocks and entity kinds it read.

usage: audit_written.py FILE
"""
import sys
import ezdxf

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
print(f"errors {len(auditor.errors)} fixes {len(auditor.fixes)}")
for e in auditor.errors:
    print("error", e.message)
for f in auditor.fixes:
    print("fix", f.message)
print("layers", " ".join(sorted(l.dxf.name for l in doc.layers)))
print("blocks", " ".join(sorted(b.name for b in doc.blocks if not b.name.lower().startswith("*model")
                                and not b.name.lower().startswith("*paper"))))
print("entities", " ".join(e.dxftype() for e in doc.modelspace()))
