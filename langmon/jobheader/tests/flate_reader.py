#!/usr/bin/env python3
"""Takes a compressed job apart as the printer would.

usage: flate_reader.py STREAM BLOCK_BYTES HEADER_OUT BODY_OUT

The stream is the rebuilt PJL header ending with the filter line, then
blocks of an 8-byte big-endian header (kind 0x0008, flag, payload length)
and their payload: flag 1 a zlib stream of one slice, inflated on its own;
flag 0 the slice itself. The end block (flag 1, length 0) and the UEL close
the stream. Every slice but the last holds BLOCK_BYTES - 8 bytes.
Prints the flags of the data blocks, one character each; exits 1 naming the
first fault.
"""
import struct
import sys
import zlib

FILTER = b'@PJL ZEPSETFILTER FILTERTYPE="InputStream:setFilter(zlib114_deflate)"\r\n'
UEL = b'\x1b%-12345X'


def fail(why):
    print('flate_reader: ' + why, file=sys.stderr)
    sys.exit(1)


def main():
    stream_path, block, header_path, body_path = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    data = open(stream_path, 'rb').read()
    at = data.find(FILTER)
    if at < 0:
        fail('no filter line')
    at += len(FILTER)
    header = data[:at]
    slices, flags = [], ''
    while True:
        if at + 8 > len(data):
            fail('stream ends inside a block header at %d' % at)
        kind, flag, length = struct.unpack('>HHI', data[at:at + 8])
        at += 8
        if kind != 8:
            fail('block kind %d at %d' % (kind, at - 8))
        if flag == 1 and length == 0:
            break
        if length > block - 8 or at + length > len(data):
            fail('block of %d bytes at %d' % (length, at - 8))
        payload = data[at:at + length]
        at += length
        if flag == 1:
            d = zlib.decompressobj()
            piece = d.decompress(payload)
            if not d.eof or d.unused_data:
                fail('block at %d is not one whole zlib stream' % (at - length - 8))
        elif flag == 0:
            piece = payload
        else:
            fail('flag %d' % flag)
        if not piece:
            fail('empty slice at %d' % (at - length - 8))
        slices.append(piece)
        flags += str(flag)
    if data[at:] != UEL:
        fail('after the end block: %r' % data[at:at + 16])
    for i, s in enumerate(slices[:-1]):
        if len(s) != block - 8:
            fail('slice %d holds %d bytes' % (i, len(s)))
    if slices and len(slices[-1]) > block - 8:
        fail('last slice holds %d bytes' % len(slices[-1]))
    open(header_path, 'wb').write(header)
    open(body_path, 'wb').write(b''.join(slices))
    print(flags)


if __name__ == '__main__':
    main()
