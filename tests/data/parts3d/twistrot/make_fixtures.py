#!/usr/bin/python3
"""Writes the hostile and damaged TwistRot part files the tests read (run once)."""
import io
import zipfile


def main_ini(version="v1.00", riv="", extra=""):
    return ("[General]\r\nVersion=%s\r\n[Rivoluzione]\r\nHeight_MM=150.00000000\r\n%s%s" % (version, riv, extra)).encode()


def archive(name, entries):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        for entry, data in entries:
            z.writestr(zipfile.ZipInfo(entry), data)
    data = buf.getvalue()
    with open(name, "wb") as f:
        f.write(data)
    return data


archive("entry_dotdot.ptw", [("Main.ini", main_ini()), ("../x", b"outside")])
archive("entry_absolute.ptw", [("Main.ini", main_ini()), ("/etc/x", b"outside")])
archive("unknown_names.ptw", [("Readme.txt", b"hello"), ("Other.cur", b"\x00\x01")])
archive("no_main_ini.ptw", [("TwistCurvaGeneratriceBase.cur", b"\x00\x01\x02")])
archive("version_101.ptw", [("Main.ini", main_ini("v1.01"))])
full = archive("rotations_zero.ptw", [("Main.ini", main_ini(riv="WMStepMM=-1.00000000\r\n",
                                                         extra="[Rotazioni]\r\nRotationsNumber=0\r\n"
                                                         "KXYAxes=0.00000000\r\n"))])
with open("truncated.ptw", "wb") as f:
    f.write(full[: len(full) * 2 // 3])
