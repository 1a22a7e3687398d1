#!/usr/bin/env python3
"""Writes the seed corpora in fuzz/corpus/<target>/: a handful of small valid
inputs per target, each laid out as the target reads its input (the fields at
the front, then the stream or the file). Run it again after changing a
target's input layout; the files it writes are committed."""

import binascii
import os
import shutil
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(bytes(data))


def cuts(*offsets):
    """The cut plan: a count byte, then each offset as two bytes."""
    return bytes([len(offsets)]) + b"".join(struct.pack("<H", o) for o in offsets)


BYTE_AT_A_TIME = bytes([255])


# ---- Sync/escape frames ------------------------------------------------------

def syncesc_frame(values, sync=0xBA, esc=0xDA, mask=0xFF):
    """SYNC, the values after it (length, opcode, ...) escaped, and the checksum."""
    out = [sync]
    total = 0
    for v in values + [None]:
        if v is None:
            v = (-total) & mask
        else:
            total += v
        if v in (sync, esc):
            out.append(esc)
        out.append(v)
    return bytes(out)


def syncesc_header(bits=8, sync=0xBA, esc=0xDA, extended=0, dst=1):
    return bytes([bits, sync, esc, extended]) + struct.pack("<i", dst)


def syncesc_seeds():
    h = syncesc_header()
    write("syncesc", "plain", h + cuts(3) + syncesc_frame([4, 0x10, 0x01, 0xBA]))
    write("syncesc", "opcode-only", h + cuts() + syncesc_frame([2, 0x05]))
    write("syncesc", "two-frames-noise", h + cuts(2, 9) + b"\x00zz" + syncesc_frame([3, 0x20, 0xDA])
          + b"\xDA\x01" + syncesc_frame([2, 0x21]))
    write("syncesc", "bytewise", h + BYTE_AT_A_TIME + syncesc_frame([5, 0x30, 1, 2, 3]))
    write("syncesc", "seven-bits", syncesc_header(7, 0x3A, 0x5A) + cuts(4)
          + syncesc_frame([3, 0x05, 0x3A], 0x3A, 0x5A, 0x7F))
    write("syncesc", "extended", syncesc_header(8, 0xBA, 0xDA, 1) + cuts(1)
          + syncesc_frame([0, 4, 1, 2, 3]))

    h = syncesc_header(dst=65535)
    rs = "syncesc_rs485"
    write(rs, "to-all", h + cuts(5) + syncesc_frame([6, 0x10, 0xFF, 0xFF, 0x00, 0x07]))
    write(rs, "with-data", h + cuts(2, 8) + syncesc_frame([8, 0x10, 0xFF, 0xFE, 0x00, 0x01, 0x01, 0x02]))
    write(rs, "escaped-address", h + BYTE_AT_A_TIME + syncesc_frame([6, 0x10, 0x00, 0xBA, 0xFF, 0xFE]))
    write(rs, "extended", syncesc_header(8, 0xBA, 0xDA, 1, 7) + cuts(3)
          + syncesc_frame([0, 7, 0x11, 0xFF, 0xFE, 0x00, 0x07, 0x42]))


# ---- VKP frames --------------------------------------------------------------

def vkp_frame(letters, port, func, data, transparent=False):
    soh, stx, eot, dle, cr = 1, 2, 4, 0x10, 13
    out = bytearray([soh])
    bcc = soh
    def put(c):
        nonlocal bcc
        out.append(c)
        bcc ^= c
    for c in letters.encode():
        put(c)
    put(ord("."))
    put(ord("0") + port)
    put(ord(func))
    if transparent:
        out.append(dle)
    put(stx)
    for c in data:
        if transparent and c in (0, 1, 2, 5, 6, 0x10, 0x13, 0x15):
            out.append(dle)
        put(c)
    if transparent:
        out.append(dle)
    elif func != "r":
        put(cr)
    put(eot)
    out.append(bcc)
    return bytes(out)


def vkp_header(unit_id, func, port, kind=0):
    return struct.pack("<I", unit_id) + bytes([kind, ord(func) - ord("a"), port & 255])


def vkp_seeds():
    write("vkp", "hello", vkp_header(1, "s", 3) + cuts(4) + vkp_frame("A", 3, "s", b"HELLO"))
    write("vkp", "read-reply", vkp_header(1, "r", 0) + cuts() + vkp_frame("A", 0, "r", b""))
    write("vkp", "transparent", vkp_header(418, "w", 1) + cuts(8, 11)
          + vkp_frame("AJB", 1, "w", b"A\x04B", transparent=True))
    write("vkp", "controls", vkp_header(7, "q", 5) + BYTE_AT_A_TIME + b"\x06\x15\x13\x05"
          + vkp_frame("G", 5, "q", b"Z"))
    write("vkp", "eight-letters", vkp_header(0xFFFFFFFF, "g", 9) + cuts(6)
          + vkp_frame("OOOOOOOO", 9, "g", b"x"))


# ---- S-records ---------------------------------------------------------------

def srecord(letter, rtype, address, data):
    width = {"2": 3, "8": 1}.get(rtype, 2)
    body = bytes([len(data) + width + 1]) + address.to_bytes(width, "big") + bytes(data)
    body += bytes([(255 - sum(body)) & 255])
    return (letter + rtype).encode() + binascii.hexlify(body).upper() + b"\r\n"


def srecord_header(address, length, letter="S", type_index=1):
    return struct.pack("<iH", address, length) + bytes([ord(letter) - ord("A"), type_index])


def srecord_seeds():
    write("srecord", "s1", srecord_header(0x1000, 4) + cuts(5)
          + srecord("S", "1", 0x1000, b"\x01\x02\x03\x04"))
    write("srecord", "s2-wide", srecord_header(0x10000, 3) + cuts(3, 12)
          + srecord("S", "2", 0x12345, b"\xAA\xBB\xCC"))
    write("srecord", "reply", srecord_header(0x20, 2, "R") + BYTE_AT_A_TIME
          + b"junk " + srecord("R", "1", 0x0020, b"\x7F\x00"))
    write("srecord", "s8-and-s9", srecord_header(0, 0) + cuts(2)
          + srecord("S", "8", 0x12, b"") + srecord("S", "9", 0x0000, b""))
    write("srecord", "lower-case", srecord_header(0xFFF0, 32) + cuts()
          + srecord("S", "1", 0xABCD, b"\x10\x20").lower().replace(b"s1", b"S1"))


# ---- CR/LF lines -------------------------------------------------------------

def memorydump_seeds():
    """The time-out period, the cut plan, then the records of a read."""
    eeprom = b"".join(srecord("R", "1", at, bytes((at + k) & 255 for k in range(24))) for at in range(0, 384, 24))
    ends = srecord("R", "9", 0, b"") + srecord("R", "8", 0, b"")
    ram = b"".join(srecord("R", "1", at, bytes(range(16))) for at in range(0, 2048, 16))
    write("memorydump", "whole-read", bytes([0]) + cuts(40, 700) + eeprom + ends + ram + ends)
    write("memorydump", "early-end", bytes([0]) + cuts() + eeprom[:200] + ends + srecord("R", "8", 5, b"") + ram[:300])
    write("memorydump", "past-the-end", bytes([3]) + BYTE_AT_A_TIME + srecord("R", "1", 380, b"\x01\x02\x03\x04\x05")
          + srecord("S", "1", 0, b"\x09") + ends)


def quietersweep_seeds():
    """The two lengths, the seconds, the model and serial numbers, the line."""
    def seed(name, model, serial, seconds, line):
        write("quietersweep", name, bytes([len(model), len(serial)]) + struct.pack("<i", seconds) + model + serial + line)
    seed("volts", b"ZELT-450", b"A1234", 3725, b"rssi voltage: 085")
    seed("long-model", b"M" * 45, b"0", 59, b"rssi voltage:1.5")
    seed("other-line", b"", b"", -61, b"ACK")


# ---- Local link frames ------------------------------------------------------

def link_frame(op, name=b"", text=b""):
    """The body length (4 bytes, big-endian), the kind, the name's length, the name and the text."""
    body = bytes([op]) + struct.pack(">H", len(name)) + name + text
    return struct.pack(">I", len(body)) + body


def linkmessage_seeds():
    write("linkmessage", "conversation", cuts(5, 20)
          + link_frame(1, b"EngTest") + link_frame(3, b"labelDdeSrc")
          + link_frame(5, b"", b"App=auto Topic=T Item=I Freq=151.625 TXON 0"))
    write("linkmessage", "replies", cuts(2) + link_frame(6, b"", b"Source") + link_frame(8, b"labelDdeSrc", b"OK Tx")
          + link_frame(7, b"", b"No item.") + link_frame(9))
    write("linkmessage", "bytewise", BYTE_AT_A_TIME + link_frame(2, b"labelTest") + link_frame(4, b"x"))
    write("linkmessage", "bad-kind", cuts() + link_frame(6, b"", b"ok") + link_frame(42, b"x"))
    write("linkmessage", "name-too-long", cuts() + struct.pack(">I", 5) + bytes([6, 0, 9]) + b"ab")


def crlf_seeds():
    write("crlf", "replies", cuts(3) + b"OK\r\nATI\r\nZELT 7204 V3.12\r\n")
    write("crlf", "mixed-ends", cuts(1, 4) + b"a\rb\n\r\nc\x00d\r\n")
    write("crlf", "bytewise", BYTE_AT_A_TIME + b"REPLY MEMREAD 12\r\n")
    write("crlf", "binary", cuts(2) + b"\x01\x02ab\xffcd\n")


# ---- The receive dispatch over several kinds -----------------------------------

def rxdispatch_seeds():
    all_kinds, lines_and_records = bytes([31]), bytes([0b11000])
    train = srecord("R", "8", 0, b"") + b"          ASCII DATA TEST\r\n" + b"BLOCK 1\r\nBLOCK 2\r\n"
    write("rxdispatch", "ack-then-lines", lines_and_records + cuts(5, 30) + train)
    write("rxdispatch", "every-kind", all_kinds + cuts(7, 19, 40)
          + b"OK\r\n" + syncesc_frame([4, 0x10, 0x01, 0xBA]) + vkp_frame("A", 3, "s", b"HELLO") + b"\x06"
          + syncesc_frame([7, 0x20, 0xFF, 0xFF, 0x00, 0x03, 0x41]) + srecord("S", "1", 0x1000, b"\x01\x02"))
    write("rxdispatch", "bytewise", all_kinds + BYTE_AT_A_TIME + b"X\r" + srecord("S", "1", 0, b"\x01\x02")
          + vkp_frame("B", 1, "w", b"A\x04B", transparent=True))
    write("rxdispatch", "many-lines-and-records", lines_and_records + cuts(100)
          + b"".join(b"L%d\r\n" % i + srecord("R", "1", i, bytes([i])) for i in range(40)))


# ---- The simulated modem's command parser --------------------------------------

def diagsimulator_input(state, paused, tx_completes, ids, limits, lines):
    flags = state | (4 if paused else 0) | (tx_completes << 4)
    return (bytes([flags]) + b"".join(struct.pack("<I", i) for i in ids)
            + b"".join(struct.pack("<h", v) for v in limits) + b"\n".join(lines))


def diagsimulator_seeds():
    limits = [60, 62, 20, 25, 10, 10, 40, 41, 5, 9]
    ids = [1500, 10, 12]
    d = "diagsimulator"
    write(d, "offline-polls", diagsimulator_input(
        2, False, 1, ids, limits,
        [b"AS\r\n", b"NS\r\n", b"AR\r\n", b"RSSI\r\n", b"CSWITCH\r\n", b"?\r\n", b"AT\r\n"]))
    write(d, "remote-and-prefixes", diagsimulator_input(
        2, False, 0, ids, limits,
        [b"REM000005DCAS\r\n", b"REM1234AS\r\n", b"CHANNEL 3\r\n", b"TONE\r\n", b"S1xx\r\n",
         b"T1\r\n", b"BALANCE\r\n", b"as\r\n"]))
    write(d, "block-test", diagsimulator_input(
        2, False, 3, ids, limits, [b"REM12345678PSUDO05\r\n", b"PSUDO\r\n", b"PSUDOa\r\n"]))
    write(d, "online-eeprom", diagsimulator_input(
        1, False, 1, [0, 4000000000, 5], limits, [b"DE\r\n", b"AR\r\n", b"AS\r\n"]))
    write(d, "paused", diagsimulator_input(2, True, 2, ids, [3, 1] * 5, [b"AS\r\n", b"PSUDO02\r\n"]))
    write(d, "no-carriage-return", diagsimulator_input(2, False, 0, ids, limits, [b"AS", b"\rAS\r"]))


# ---- The INI layer and the parameter files ------------------------------------

def profile(mode, section, key, value, file):
    return (bytes([mode, len(section)]) + section + bytes([len(key)]) + key
            + struct.pack("<H", len(value)) + value + file)


def profile_seeds():
    ini = b"[Port Devices]\r\nCom1=/dev/ttyUSB0\r\n; comment\r\n[Other]\r\nKey = \"quoted\"\r\n"
    write("profile", "replace", profile(0, b"Port Devices", b"com1", b"/dev/ttyACM0", ini))
    write("profile", "new-section", profile(0, b"New", b"Name", b"  'value'  ", ini))
    write("profile", "bare-lf", profile(0, b"a", b"b", b"c", b"[A]\nb=1\nc=2"))
    write("profile", "section", profile(1, b"Other", b"", b"x=1\0y=2\0\0", ini))
    write("profile", "refused", profile(0, b"S", b"k", b"two\r\nlines", b"[S]\rk=v\r"))


def parmfiles_seeds():
    write("parmfiles", "user", b"\x00[User Parameters]\r\nRF Channel=3\r\nInvert Data=True\r\n"
          b"[Channel 1]\r\nTx Frequency=450.125000\r\nRx Frequency=460.125000\r\n"
          b"[19200 Baud 2FSK]\r\nT1 Time=12\r\n")
    write("parmfiles", "test", b"\x01[Transceiver Parameters]\r\nRadio Type=1\r\nRadio Range=-3\r\n"
          b"[RSSI Temp Table]\r\nTable=1,2,FF,0A\r\n[7204 Range 0]\r\nLow  Rx Frequency=403.5\r\n")
    write("parmfiles", "radspecs", b"\x02[7214 Range 9]\r\nHigh Tx Frequency=512.000000\r\n"
          b"High Rx CN=7\r\nHigh Rx FC 8=1,5\r\n")


def tunelimits_seeds():
    write("tunelimits", "typical", b"\x00[Tx Tuning]\r\nTCXO Tolerance (Hz)=150\r\nPower Cal Tolerance (Watts)=0.02\r\n"
          b"Power (Watts)=4.5\r\n[Rx Tuning]\r\nFront End Sig Gen Level (dBm)=-75\r\n"
          b"Rx Gain Audio Gen Level (Vrms)=1.250\r\n[Verification Tests]\r\nRSSI Cal Verify Tolerance (dBm)=2\r\n")
    write("tunelimits", "comma-locale", b"\x01[Tx Tuning]\r\nTCXO DC Level (V)=2,75\r\n"
          b"[Rx Tuning]\r\nRx FC Sig Gen Level (dBm)=60\r\nRx Gain Sig Gen Level (dBm)=-32768\r\n")


def k58import_seeds():
    write("k58import", "typical", b"[HV-5190]\r\nProduct Model=6\r\nCode Version=3.12\r\n"
          b"Radio Type Code=720112\r\nRadio Range Code=9\r\nLowest Frequency=403.500000\r\n"
          b"Data Baud Rate=19200\r\nRSSI Low=-110\r\nSetup date was=12/03/2001\r\n"
          b"         T1 Time @19200=8\r\nTransmit Channel1=403.125000\r\n")
    write("k58import", "older-model", b"[HV-5190]\r\nProduct Model=12\r\nRadio Type Code=7214\r\n"
          b"Radio Range Code=11\r\nBT Filter=0.3\r\nXtal Compatibility=ENABLED\r\n"
          b"Comment=\"Pump station 4\"\r\n")


# ---- Diagnostic replies ------------------------------------------------------

def diagreply_seeds():
    reply = bytes(range(1, 31)) + struct.pack(">III", 100, 120, 90)
    write("diagreply", "binary-reply", struct.pack("<hhBB", 42, 0, 0, 0) + reply)
    write("diagreply", "text-reply", struct.pack("<hhBB", 31, 0, 0, 0) + bytes(range(5, 36)))
    stations = bytes([0x7F, 0x12, 0x34, 60, 25, 120, 0, 30, 2]) + bytes([0x84, 0, 0, 0, 0, 0, 0, 0, 0])
    write("diagreply", "stations", struct.pack("<hhBB", 2, 2, 4, 0) + stations)
    write("diagreply", "wide", struct.pack("<hhBB", 42, 1, 1, 1) + struct.pack("<21h", *range(-10, 11)))
    # A status reply line in its text form, the whole input.
    line = "REPLY AS " + " ".join("%02X" % ((i * 37 + 5) % 256) for i in range(31)) + "\r\n"
    write("diagreply", "status-line", line.encode("ascii"))


# ---- Online diagnostic packets ------------------------------------------------

def raw_diag_packet(flags, short_id, rssi, temp, batt, fwd=0, rev=0, byte5=0):
    """A 9-byte raw diagnostic packet: the nine bytes sum to 0 modulo 256."""
    body = [flags, short_id & 255, rssi, temp, batt, byte5, fwd, rev]
    return bytes(body + [(-sum(body)) & 255])


def onlinediags_seeds():
    stream = b"".join(raw_diag_packet(1 | (16 if n % 3 else 0) | (32 if n % 5 == 0 else 0), n * 37, 60 + n, 20 + n,
                                      120 + n, n, 2 * n) for n in range(12))
    write("onlinediags", "whole", cuts() + stream)
    write("onlinediags", "split", cuts(4, 13, 50) + stream)
    write("onlinediags", "noise", cuts(30) + b"\x55\x01\x02" + stream[:40] + b"\xAA" * 11 + stream[40:])
    write("onlinediags", "byte-at-a-time", BYTE_AT_A_TIME + raw_diag_packet(0, 5, 87, 25, 132) + stream[:27])
    write("onlinediags", "large", cuts(1500) + (b"\x07\x09" + stream) * 20)


# ---- Alarm/filter file ---------------------------------------------------------

def alarmfilter_seeds():
    limits = b"Low RSSI=-130\r\nHigh RSSI=-40\r\nLow Battery=6.5\r\nHigh Forward Power=7.8\r\n"
    write("alarmfilter", "typical", b"\x00[Alarms]\r\n" + limits + b"[Filters]\r\n" + limits
          + b"Filter IDs 00=3,7,1029,2053\r\nFilter IDs 01=4294967295\r\nFilter IDs 02=\r\n")
    write("alarmfilter", "awkward-ids", b"\x00[Filters]\r\nFilter IDs 00=-5,12.5,0,5,5, 8 \r\n"
          b"Filter IDs 01=4294967296,-1,9\r\nFilter IDs 05=1,2,,3\r\n")
    write("alarmfilter", "comma", b"\x01[Alarms]\r\nLow Battery=6,5\r\nHigh Battery=7.5\r\n"
          b"[Filters]\r\nLow Reverse Power=abc\r\nFilter IDs 00=1,2,\r\n")
    full = b"".join(b"Filter IDs %02d=" % n + b",".join(b"%d" % (n * 32 + i) for i in range(1, 33)) + b"\r\n"
                    for n in range(65))
    write("alarmfilter", "full", b"\x00[Filters]\r\n" + full)


# ---- ZMODEM --------------------------------------------------------------------

ZDLE = 0x18
XON = 0x11
ZRQINIT, ZRINIT, ZFILE, ZFIN, ZRPOS, ZDATA, ZEOF = 0, 1, 4, 8, 9, 10, 11
ZCRCE, ZCRCG, ZCRCQ, ZCRCW = ord("h"), ord("i"), ord("j"), ord("k")


def escaped(data):
    out = bytearray()
    for c in data:
        if c & 0x7F in (ZDLE, 0x10, XON, 0x13):
            out += bytes([ZDLE, c ^ 0x40])
        else:
            out.append(c)
    return bytes(out)


def hex_header(ftype, b=(0, 0, 0, 0)):
    raw = bytes([ftype, *b])
    crc = binascii.crc_hqx(raw, 0)
    out = b"**" + bytes([ZDLE]) + b"B" + binascii.hexlify(raw + struct.pack(">H", crc)) + b"\r\x8a"
    if ftype not in (3, ZFIN):
        out += bytes([XON])
    return out


def bin_header(ftype, b=(0, 0, 0, 0), crc32=True):
    raw = bytes([ftype, *b])
    if crc32:
        return b"*" + bytes([ZDLE]) + b"C" + escaped(raw + struct.pack("<I", zlib.crc32(raw)))
    return b"*" + bytes([ZDLE]) + b"A" + escaped(raw + struct.pack(">H", binascii.crc_hqx(raw, 0)))


def subpacket(data, end, crc32=True):
    if crc32:
        crc = struct.pack("<I", zlib.crc32(data + bytes([end])))
    else:
        crc = struct.pack(">H", binascii.crc_hqx(data + bytes([end]), 0))
    out = escaped(data) + bytes([ZDLE, end]) + escaped(crc)
    if end == ZCRCW:
        out += bytes([XON])
    return out


def position(p):
    return tuple(struct.pack("<I", p))


def session(name, content, crc32=True):
    return (hex_header(ZRQINIT)
            + bin_header(ZFILE, (0, 0, 0, 1), crc32) + subpacket(name + b"\0" + str(len(content)).encode() + b" 0 0\0",
                                                                ZCRCW, crc32)
            + bin_header(ZDATA, position(0), crc32) + subpacket(content, ZCRCE, crc32)
            + hex_header(ZEOF, position(len(content)))
            + hex_header(ZFIN) + b"OO")


def zmodem_seeds():
    frames = "zmodemframes"
    write(frames, "hex-rqinit", bytes([0, 31, ZRQINIT, 0, 0, 0, 0]) + cuts(5) + hex_header(ZRQINIT))
    write(frames, "file-offer", bytes([6, 31, ZFILE, 0, 0, 0, 1]) + cuts(4, 20)
          + bin_header(ZFILE, (0, 0, 0, 1)) + subpacket(b"a.bin\x0012 0 0\0", ZCRCW))
    write(frames, "data-crc16", bytes([0x12, 0, ZDATA, 0, 0, 0, 0]) + BYTE_AT_A_TIME
          + bin_header(ZDATA, position(0), False) + subpacket(b"\x18\x11\x13 data", ZCRCG, False)
          + subpacket(b"more", ZCRCE, False))
    write(frames, "cancel", bytes([1, 0, ZRPOS, 1, 2, 3, 4]) + cuts(2) + hex_header(ZRPOS, (1, 2, 3, 4))
          + bytes([ZDLE] * 5))

    receiver = "zmodemreceiver"
    write(receiver, "one-file", bytes([1, 10, 0, 0]) + cuts(30, 60) + session(b"hello.txt", b"hello world"))
    write(receiver, "crc16", bytes([0, 10, 0, 0]) + cuts(7) + session(b"dir/../x.bin", bytes(range(40)), False))
    write(receiver, "with-timeouts", bytes([3, 2, 0x05, 0]) + cuts(10, 40, 80)
          + session(b"t", b"\x18\x10\x11\x13\x91\x93\r@\r"))
    write(receiver, "bad-position", bytes([1, 3, 0, 0]) + cuts()
          + hex_header(ZRQINIT) + bin_header(ZFILE) + subpacket(b"p\0" b"4", ZCRCW)
          + bin_header(ZDATA, position(9)) + subpacket(b"abcd", ZCRCE) + hex_header(ZFIN))


def zmodem_peer_seeds():
    zrinit = hex_header(ZRINIT, (0, 0, 0, 0x23))
    write("zmodemsender", "whole-session", bytes([1, 8, 5, 10]) + struct.pack("<HH", 3000, 0) + cuts(30, 50, 70)
          + zrinit + hex_header(ZRPOS, position(0)) + zrinit + hex_header(ZFIN))
    write("zmodemsender", "resend", bytes([1, 2, 0, 3]) + struct.pack("<HH", 700, 0x0004) + cuts(20, 40, 60, 80)
          + zrinit + hex_header(ZRPOS, position(0)) + hex_header(ZRPOS, position(100))
          + hex_header(ZRPOS, position(100)) + zrinit + hex_header(ZFIN))
    write("zmodemsender", "receiver-buffer", bytes([3, 8, 3, 5]) + struct.pack("<HH", 1000, 0) + cuts(25, 45)
          + hex_header(ZRINIT, (0, 1, 0, 0x63)) + hex_header(ZRPOS, position(0))
          + hex_header(3, position(256)) + hex_header(3, position(512)))
    write("zmodemsender", "crc-request", bytes([0, 8, 5, 10]) + struct.pack("<HH", 50, 0) + cuts(20)
          + hex_header(ZRINIT, (0, 0, 0, 3)) + hex_header(13, position(0)) + hex_header(5))

    def session_input(flags, block, window, damages, contents):
        out = bytes([flags, block, window, len(damages)])
        for step, what in damages:
            out += struct.pack("<H", step) + bytes([what])
        return out + contents

    write("zmodemsession", "clean", session_input(1, 5, 8, [], b"hello world\n" * 20))
    write("zmodemsession", "crc16-buffer", session_input(6, 3, 4, [], bytes(range(256)) * 3))
    write("zmodemsession", "damaged", session_input(1, 5, 8, [(40, 0x04), (300, 0x01), (20, 0x81)],
                                                    bytes(range(256)) * 4))
    write("zmodemsession", "empty-file", session_input(9, 0, 0, [], b""))
    # A zero added just ahead of the file information, which goes with a
    # CRC-16: the check holds and the name reads as empty.
    write("zmodemsession", "offer-name-lost", session_input(8, 9, 5, [(37, 0x02)],
                                                            b"\x28\x00\x04\x2c\x41\x01\x14\x00\x81"))


# ---- Terminal lines ----------------------------------------------------------

def terminal_input(caret, flags, line):
    return struct.pack("<H", caret) + bytes([flags]) + line


def terminaltext_seeds():
    write("terminaltext", "hex-typed", terminal_input(5, 0, b"AB CD"))
    write("terminaltext", "hex-blanks", terminal_input(2, 0, b"A    BCDEF  0"))
    write("terminaltext", "srecord", terminal_input(0, 8, b"1234AABB"))
    write("terminaltext", "srecord-wide", terminal_input(0, 2, b"FFF0" + b"11" * 32))
    write("terminaltext", "srecord-too-long", terminal_input(0, 0, b"0000" + b"A" * 506))
    write("terminaltext", "vkp-binary", terminal_input(7, 0x1C, b"H\x00\x10I\r\n"))


# ---- Packet test engine -----------------------------------------------------

def packettest_event(kind, values=b"", opcode=None):
    head = bytes([kind]) + (bytes([opcode]) if opcode is not None else b"")
    if kind in (0, 1, 2):
        head += struct.pack("<H", len(values))
    return head + bytes(values)


def packettest_seeds():
    d = "packettest"
    # Host mode, 16-byte packets (12 values), an echo, ticks and a time-out.
    write(d, "host-echoes", bytes([1, 2, 0]) + packettest_event(1, range(12)) +
          packettest_event(3) * 3 + packettest_event(4) * 12 + packettest_event(1, range(11)))
    # Remote mode with an echo delay, a host frame, ticks of the echo timer.
    write(d, "remote-delayed", bytes([0, 3, 8]) + packettest_event(0, range(60)) + packettest_event(5) * 9)
    # Two ports in engineering mode, both kinds of frame, stops and restarts.
    write(d, "two-ports", bytes([3 | 8, 4, 1]) + packettest_event(0, range(251)) +
          packettest_event(1, range(251)) + packettest_event(8) + packettest_event(1) + packettest_event(9))
    # The largest frame the decoder hands over, an odd opcode, CTS events.
    write(d, "largest-frame", bytes([2 | 16, 6, 0]) + packettest_event(0, [65] * 10241) +
          packettest_event(2, [1, 2], opcode=77) + packettest_event(6) + packettest_event(7))
# ---- Link test timing and lines, array test bursts ------------------------

def linktests_input(baud, blocks, delay_ms, index, bar, counter, bursts, stream):
    return (struct.pack("<iHiiiIB", baud, blocks & 0xFFFF, delay_ms, index, bar, counter, bursts) + stream)


def linktests_seeds():
    pattern = b"ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789"
    answer = (b"R80200FD\r\n          ASCII DATA TEST\r\n\r\n" + b" 002  " + pattern + b"\r\n"
              + b" 001  " + pattern[:40] + b"\r\n")
    d = "linktests"
    write(d, "ascii-9600", linktests_input(9600, 10, 2000, 0, 2, 998, 3, answer))
    write(d, "numbers-4800", linktests_input(4800, 6, 0, 1, 200, 0, 2, answer))
    write(d, "binary-19200", linktests_input(19200, 200, 120000, 2, 256, 255, 2, b"\x00\xff" + answer))
    write(d, "random-bad-index", linktests_input(0, 1, 500, 7, 0, 2147483646, 4, b"\x00\x80\xff\x01"))


def main():
    shutil.rmtree(CORPUS, ignore_errors=True)
    syncesc_seeds()
    vkp_seeds()
    srecord_seeds()
    crlf_seeds()
    rxdispatch_seeds()
    linkmessage_seeds()
    diagsimulator_seeds()
    profile_seeds()
    parmfiles_seeds()
    tunelimits_seeds()
    k58import_seeds()
    diagreply_seeds()
    memorydump_seeds()
    quietersweep_seeds()
    alarmfilter_seeds()
    onlinediags_seeds()
    zmodem_seeds()
    zmodem_peer_seeds()
    terminaltext_seeds()
    packettest_seeds()
    linktests_seeds()


if __name__ == "__main__":
    main()
