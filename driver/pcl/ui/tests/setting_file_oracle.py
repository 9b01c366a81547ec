#!/usr/bin/python3
# Independent reading of a saved driver-setting file with struct, from its
# published table: the block count, each block's type and size, the model
# name of each block, the paper-settings flag of the default block, and the
# blocks themselves in hex. setting_file_oracle.py FILE
import struct
import sys

data = open(sys.argv[1], "rb").read()
print(f"size\t{len(data)}")
(count,) = struct.unpack_from("<H", data, 0)
print(f"count\t{count}")
at = 2
for _ in range(count):
    block_type, block_size = struct.unpack_from("<HH", data, at)
    at += 4
    block = data[at:at + block_size]
    print(f"block\t{block_type}\t{block_size}")
    if block_type == 1:  # capability record: model name of 65 UTF-16 units at 2
        print("caps-model\t" + block[2:132].decode("utf-16-le").split("\0")[0])
        print("caps-hex\t" + block.hex())
    elif block_type == 2:  # default block: model name of 128 units at 0, "UDDriverSetting_Pinfof" at 276
        print("defaults-model\t" + block[0:256].decode("utf-16-le").split("\0")[0])
        print("defaults-pinfo\t%d" % struct.unpack_from("<h", block, 276)[0])
        print("defaults-hex\t" + block.hex())
    at += block_size
