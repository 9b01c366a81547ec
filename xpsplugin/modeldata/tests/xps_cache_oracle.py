#!/usr/bin/env python3
"""Reads the XPS plug-in's cache files from their documented byte layout
(not from the C++ headers) and prints what a reader needs as JSON.

usage: xps_cache_oracle.py [--narrow] COMMON_CACHE MODEL_CACHE...
--narrow: the PCL-family build, whose reference slots are 4 bytes.
"""
import json
import struct
import sys


def text(b, at, chars):
    raw = b[at:at + 2 * chars]
    s = raw.decode('utf-16-le')
    return s.split('\0', 1)[0]


def common(path):
    b = open(path, 'rb').read()
    size, ver2, ver3 = struct.unpack_from('<Ihh', b, 0)
    rows = []
    for n in range(64):
        at = 8 + 184 * n
        paper_id, name_id = struct.unpack_from('<hh', b, at)
        if paper_id == 0:
            break
        second, value3 = struct.unpack_from('<hh', b, at + 132)
        width, height = struct.unpack_from('<hh', b, at + 140)
        mm_w, mm_h = struct.unpack_from('<hh', b, at + 180)
        rows.append({'id': paper_id, 'nameId': name_id, 'name': text(b, at + 4, 64), 'secondId': second,
                     'flags': value3, 'width': width, 'height': height, 'mm': [mm_w, mm_h]})
    blocks = [b[11784 + 1284 * i:11784 + 1284 * (i + 1)].hex()[:16] for i in range(18)]
    return {'bytes': len(b), 'size': size, 'ver': [ver2, ver3], 'rows': rows, 'blockHeads': blocks}


def model(path, narrow):
    b = open(path, 'rb').read()
    ref = 4 if narrow else 8
    caps_size = 1720 if narrow else 1984
    size, = struct.unpack_from('<I', b, 0)
    e = 4  # the entry follows the size word
    loaded, v2, v3, vd, vc = struct.unpack_from('<Ihhhh', b, e)
    c = e + 16
    info, = struct.unpack_from('<h', b, c)
    flags, logo = struct.unpack_from('<II', b, c + 132)
    papers = list(struct.unpack_from('<64I', b, c + 140))
    count, = struct.unpack_from('<h', b, c + 396)
    default_paper, = struct.unpack_from('<i', b, c + 400)
    sources = list(struct.unpack_from('<32I', b, c + 952))
    source_count, = struct.unpack_from('<h', b, c + 1080)
    refs = 1372 if narrow else 1376
    fmt = '<32I' if narrow else '<32Q'
    mesh = list(struct.unpack_from(fmt, b, c + refs))
    line = list(struct.unpack_from(fmt, b, c + refs + 32 * ref))
    tail = refs + 64 * ref
    memory, ppm, model_id, finisher = struct.unpack_from('<Ihhh', b, c + tail)
    quality = list(struct.unpack_from('<4h', b, c + tail + 10 + 64))
    d = c + caps_size
    field = lambda off, fmt='<h': struct.unpack_from(fmt, b, d + off)[0]
    defaults = {'name': text(b, d, 64), 'paperId': field(260, '<i'), 'customWidth': field(264),
                'customHeight': field(266), 'copies': field(286), 'jobType': field(288),
                'spoolEmf': field(430), 'registColor': field(356, '<i'), 'printQuality': field(418),
                'font': text(b, d + 486, 32)}
    r = d + 2412
    subst = [text(b, r + 258 * i, 64) for i in range(3)]
    capacity, = struct.unpack_from('<h', b, r + 8256)
    limits = list(struct.unpack_from('<8h', b, r + 8258 + 32))  # the free-size portrait set
    masks_at = r + 8258 + 96 + 2
    masks = list(struct.unpack_from('<64I', b, masks_at))
    flags_at = masks_at + 256
    paper_flags = list(struct.unpack_from('<64h', b, flags_at))
    media_at = flags_at + 128
    media = [struct.unpack_from('<hhI', b, media_at + 20 * i) for i in range(28)]
    media_count, = struct.unpack_from('<h', b, media_at + 640)
    return {'bytes': len(b), 'size': size, 'loaded': loaded, 'ver': [v2, v3, vd, vc], 'infoType': info,
            'model': text(b, c + 2, 65), 'flags': flags, 'logo': logo, 'papers': papers[:count],
            'defaultPaper': default_paper, 'sources': sources[:source_count], 'mesh': mesh[:10], 'line': line[:9],
            'memory': memory, 'ppm': ppm, 'modelId': model_id, 'finisher': finisher, 'quality': quality,
            'defaults': defaults, 'subst': subst, 'substCapacity': capacity, 'freeSize': limits,
            'masks': masks[:2], 'paperFlags': paper_flags[:14], 'media': [list(m) for m in media[:8]],
            'mediaCount': media_count}


def ini(path):
    """An INI file as the private-profile functions read it: sections and
    keys in any case, ';' lines are comments, values as written."""
    sections = {}
    current = None
    for line in open(path, encoding='utf-8', errors='replace'):
        line = line.strip()
        if not line or line.startswith(';'):
            continue
        if line.startswith('['):
            current = sections.setdefault(line[1:line.index(']')].lower(), {})
        elif current is not None and '=' in line:
            key, value = line.split('=', 1)
            current.setdefault(key.strip().lower(), value.strip())
    return sections


def check(driver, model_name, cache, narrow):
    """The cache of a model against what its data files say."""
    dat = ini(driver + ('/ZEXV.DAT' if narrow else '/ZEXW.DAT'))
    section = dat[model_name.lower()]
    default, custom = ini(driver + '/' + section['defaultfile']), ini(driver + '/' + section['customfile'])

    def key(sec, name):
        for f in (custom, default):
            v = f.get(sec.lower(), {}).get(name.lower())
            if v is not None:
                return v
        return None

    def number(sec, name, builtin):
        v = key(sec, name)
        return builtin if v is None else int(v, 0)

    m = model(cache, narrow)
    expected = {
        'model': model_name, 'size': 17668 if narrow else 18204, 'bytes': 17668 if narrow else 18204,
        'ver': [int(ini(driver + '/' + dat['common']['initdatafile2'])['version']['ver']),
                int(ini(driver + '/' + dat['common']['initdatafile3'])['version']['ver']),
                int(default['version']['ver']), int(custom['version']['ver'])],
        'ppm': number('PRINTERINFO', 'wPPM', 18), 'modelId': number('PRINTERINFO', 'wModelID', 32),
        'sources': [int(x) for x in (key('PRINTERINFO', 'Source') or '0,7,1,2,6').split(',')][:32],
        'mediaCount': 28, 'substCapacity': 32, 'loaded': 1,
    }
    got = dict((k, m[k]) for k in expected)
    d = m['defaults']
    spool = number('DETAILSETTING', 'UDSpoolEMF', 0)
    checks = {'defaults.name': (d['name'], model_name), 'defaults.jobType': (d['jobType'], 0),
              'defaults.copies': (d['copies'], number('COPIES', 'UDCopies', 1)),
              'defaults.spoolEmf': (d['spoolEmf'], 0 if spool == 1 else 1),
              'defaults.registColor': (d['registColor'], number('LAYOUTTYPE', 'UDdwRegistColor', 0xC0C0C0)),
              'defaults.printQuality': (d['printQuality'], number('RESOLUTION', 'UDPrintQuality', -3)),
              'mesh within blocks': (all(1 <= x <= 9 for x in m['mesh'] if x), True)}
    for k in expected:
        checks[k] = (got[k], expected[k])
    bad = ['%s: %r, expected %r' % (k, a, b) for k, (a, b) in sorted(checks.items()) if a != b]
    return bad


def main(argv):
    narrow = '--narrow' in argv
    paths = [a for a in argv if not a.startswith('--')]
    if '--check' in argv:
        # --check DRIVER COMMON_CACHE (MODEL CACHE)...
        driver, common_cache, pairs = paths[0], paths[1], paths[2:]
        c = common(common_cache)
        paper = ini(driver + '/' + ini(driver + ('/ZEXV.DAT' if narrow else '/ZEXW.DAT'))['common']['initdatafile2'])
        bad = []
        if c['size'] != 34896 or c['bytes'] != 34896:
            bad.append('common cache size %r' % c['size'])
        for n, row in enumerate(c['rows']):
            fields = paper['allpaper']['allpaper%d' % (n + 1)].split(',')
            if row['id'] != int(fields[0]) or row['name'] != fields[1].strip('"') or row['height'] != int(fields[5]):
                bad.append('paper row %d: %r' % (n, row))
        if len(c['rows']) != len([k for k in paper['allpaper'] if k.startswith('allpaper') and k[8:].isdigit()]):
            bad.append('paper rows %d' % len(c['rows']))
        for i in range(0, len(pairs), 2):
            bad += ['%s: %s' % (pairs[i], b) for b in check(driver, pairs[i], pairs[i + 1], narrow)]
        for b in bad:
            print(b)
        sys.exit(1 if bad else 0)
    out = {'common': common(paths[0]), 'models': [model(p, narrow) for p in paths[1:]]}
    json.dump(out, sys.stdout, indent=1, sort_keys=True)


if __name__ == '__main__':
    main(sys.argv[1:])
