#!/usr/bin/python3
"""Independent readers and writers of print-schema documents for the tests.

  ticket_oracle.py caps CAPS.xml PRINTER_NAME [DEVMODE]
      checks a PrintCapabilities document with ElementTree (expat) and
      xmllint, and prints one line per feature ("FEATURE name: options"),
      per parameter ("PARAM name: properties") and the imageable size
      ("IMAGEABLE w h"), and with DEVMODE the offsets where the decoded
      snapshot differs from it ("SNAPSHOT-DIFF ..."); "ERROR ..." lines for
      every fault found.
  ticket_oracle.py ticket TICKET.xml
      the same summary of a PrintTicket ("FEATURE", "INIT name value").
  ticket_oracle.py make OUT.xml JSON
      writes a ticket with lxml from a JSON list of items, in the prefixes
      the JSON names (see Make below).

Names are printed as {namespace-uri}local, resolved the way a reader must:
by the namespace the QName's prefix has at its element, never by prefix.
"""

import base64
import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

sys.dont_write_bytecode = True  # the checkout stays as it is
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testdata", "printschema"))
# The private namespace of this system's drivers is printed as "priv:".
from print_schema import PRIVATE, PSF, PSK, XSD, XSI  # noqa: E402
from print_schema import parse as parse_with_scopes  # noqa: E402

errors = []


def error(text):
    errors.append(text)


def resolve(scopes, element, qname):
    prefix, _, local = qname.rpartition(":")
    scope = scopes[element]
    if prefix not in scope:
        error("unbound prefix in %r at <%s>" % (qname, element.tag))
        return "{?}" + local
    return "{%s}%s" % (scope[prefix], local)


def tag(local):
    return "{%s}%s" % (PSF, local)


def name_of(scopes, element):
    n = element.get("name")
    return resolve(scopes, element, n) if n is not None else None


def value_of(scopes, element):
    """The Value child: (resolved xsi:type, text)."""
    values = element.findall(tag("Value"))
    if len(values) != 1:
        return None, None
    v = values[0]
    t = v.get("{%s}type" % XSI)
    if t is None:
        error("a Value without xsi:type under %s" % element.get("name"))
        return None, v.text
    return resolve(scopes, v, t), v.text


def properties(scopes, element, kind="Property"):
    out = {}
    for p in element.findall(tag(kind)):
        out[name_of(scopes, p)] = value_of(scopes, p)
    return out


PICK_ONE = "{%s}PickOne" % PSK
INTEGER = "{%s}integer" % XSD
PARAM_ORDER_INTEGER = ["DataType", "UnitType", "Multiple", "MaxValue", "MinValue", "DefaultValue", "Mandatory"]
PARAM_ORDER_STRING = ["DataType", "UnitType", "MaxLength", "MinLength", "DefaultValue", "Mandatory"]


def summarise(root, scopes, capabilities):
    lines = []
    for child in root:
        kind = child.tag.split("}")[-1]
        if not child.tag.startswith("{%s}" % PSF):
            error("a root child outside the framework namespace: %s" % child.tag)
            continue
        name = name_of(scopes, child)
        if kind == "Feature":
            props = properties(scopes, child)
            options = []
            for o in child.findall(tag("Option")):
                on = name_of(scopes, o) or "(unnamed)"
                for sp in o.findall(tag("ScoredProperty")):
                    spn = name_of(scopes, sp)
                    t, text = value_of(scopes, sp)
                    if t is None and sp.find(tag("ParameterRef")) is not None:
                        ref = sp.find(tag("ParameterRef"))
                        on += " %s=ref:%s" % (spn, name_of(scopes, ref))
                        continue
                    if spn == "{%s}FeedType" % PSK:
                        on += " %s=%s" % (spn, resolve(scopes, sp.find(tag("Value")), text or ""))
                        continue
                    if t != INTEGER:
                        error("ScoredProperty %s of %s typed %s" % (spn, on, t))
                    on += " %s=%s" % (spn.split("}")[-1], text)
                options.append(on)
            if capabilities:
                selection = props.get("{%s}SelectionType" % PSF)
                resolution = name == "{%s}PageResolution" % PSK
                if not resolution:
                    if selection is None or selection[0] != "{%s}QName" % XSD:
                        error("feature %s without a QName SelectionType" % name)
                    elif resolve(scopes, child.find(tag("Property")).find(tag("Value")), selection[1]) != PICK_ONE:
                        error("feature %s is not PickOne" % name)
                if "{%s}DisplayName" % PSK not in props:
                    error("feature %s without DisplayName" % name)
            lines.append("FEATURE %s: %s" % (name, " | ".join(options)))
        elif kind == "ParameterDef":
            order = [name_of(scopes, p) for p in child.findall(tag("Property"))]
            props = properties(scopes, child)
            data_type = props.get("{%s}DataType" % PSF, (None, ""))[1] or ""
            is_string = data_type.endswith("string")
            want = ["{%s}%s" % (PSF, k) for k in (PARAM_ORDER_STRING if is_string else PARAM_ORDER_INTEGER)]
            if order[: len(want)] != want:
                error("parameter %s properties in the order %s" % (name, order))
            shown = []
            for k in order:
                t, text = props[k]
                if k.endswith("}DefaultValue") and name.endswith("}PageDevmodeSnapshot"):
                    shown.append("DefaultValue=%d chars" % len(text or ""))
                    check_snapshot(text or "")
                else:
                    shown.append("%s=%s" % (k.split("}")[-1], text))
            lines.append("PARAM %s: %s" % (name, " ".join(shown)))
        elif kind == "ParameterInit":
            t, text = value_of(scopes, child)
            if t != INTEGER and not name.endswith("}PageDevmodeSnapshot"):
                error("ParameterInit %s typed %s" % (name, t))
            lines.append("INIT %s %s" % (name, text))
        elif kind == "Property" and name == "{%s}PageImageableSize" % PSK:
            props = properties(scopes, child)
            area = child.find(tag("Property"))
            w = props.get("{%s}ImageableSizeWidth" % PSK, (None, "?"))[1]
            h = props.get("{%s}ImageableSizeHeight" % PSK, (None, "?"))[1]
            a = properties(scopes, child.findall(tag("Property"))[2]) if len(child.findall(tag("Property"))) > 2 else {}
            lines.append("IMAGEABLE %s %s %s" % (w, h, " ".join(
                "%s=%s" % (k.split("}")[-1], v[1]) for k, v in a.items())))
    return lines


snapshot_bytes = None


def check_snapshot(text):
    global snapshot_bytes
    if "\n" in text or "\r" in text:
        error("snapshot with line breaks")
    try:
        data = base64.b64decode(text, validate=True)
    except Exception as e:  # noqa: BLE001 - any decoding fault is the finding
        error("snapshot not base64: %s" % e)
        return
    # The whole DEVMODE its own header declares (4424 bytes for the PCL
    # driver, 1868 for the Strata one), in unbroken base64.
    declared = int.from_bytes(data[68:70], "little") + int.from_bytes(data[70:72], "little")
    if len(data) != declared or len(text) != 4 * ((declared + 2) // 3):
        error("snapshot of %d characters decodes to %d bytes" % (len(text), len(data)))
    snapshot_bytes = data


def xmllint_checks(path, root, expected_features):
    """The same document through libxml2's own XPath, with prefixes bound."""
    script = "setns psf=%s\nsetns psk=%s\nxpath count(/psf:%s/psf:Feature)\n" % (PSF, PSK, root)
    try:
        out = subprocess.run(["xmllint", "--shell", path], input=script, capture_output=True, text=True, check=False)
    except FileNotFoundError:
        error("xmllint missing")
        return
    if "Object is a number : %d" % expected_features not in out.stdout:
        error("xmllint counts features differently: %r" % out.stdout)
    wf = subprocess.run(["xmllint", "--noout", "--nonet", path], capture_output=True, text=True, check=False)
    if wf.returncode != 0:
        error("xmllint: not well-formed: %s" % wf.stderr.strip())


def main_caps(path, printer, devmode=None):
    root, scopes = parse_with_scopes(path)
    if root.tag != tag("PrintCapabilities"):
        error("root is %s" % root.tag)
    for needed in (PSF, PSK):
        if needed not in scopes[root].values():
            error("the root does not declare %s" % needed)
    lines = summarise(root, scopes, True)
    xmllint_checks(path, "PrintCapabilities", sum(1 for line in lines if line.startswith("FEATURE")))
    if snapshot_bytes is not None:
        name = snapshot_bytes[:64].decode("utf-16-le").split("\0")[0]
        size, extra = int.from_bytes(snapshot_bytes[68:70], "little"), int.from_bytes(snapshot_bytes[70:72], "little")
        lines.append("SNAPSHOT %s %d %d" % (name, size, extra))
        if name != printer[:31]:
            error("snapshot names the device %r" % name)
        if devmode:
            with open(devmode, "rb") as fh:
                other = fh.read()
            if len(other) != len(snapshot_bytes):
                error("the DEVMODE holds %d bytes" % len(other))
            lines.append("SNAPSHOT-DIFF " + " ".join(
                str(i) for i in range(min(len(other), len(snapshot_bytes))) if other[i] != snapshot_bytes[i]))
    return lines


def main_ticket(path):
    root, scopes = parse_with_scopes(path)
    if root.tag != tag("PrintTicket"):
        error("root is %s" % root.tag)
    lines = summarise(root, scopes, False)
    xmllint_checks(path, "PrintTicket", sum(1 for line in lines if line.startswith("FEATURE")))
    return lines


def make(out, spec):
    """JSON: {"prefixes": {"psf": "f", ...}, "items": [...]}; an item is
    ["feature", ns, name, option_ns, option, [[prop_ns, prop, value], ...]],
    ["init", ns, name, value] or ["snapshot", ns, base64-file, wrap]."""
    from lxml import etree

    prefixes = spec.get("prefixes", {})
    uri = {"psf": PSF, "psk": PSK, "xsi": XSI, "xsd": XSD, "priv": spec["private"]}
    nsmap = {prefixes.get(k, k): v for k, v in uri.items()}
    p = {k: prefixes.get(k, k) for k in uri}

    def q(ns, local):
        return "%s:%s" % (p[ns], local)

    root = etree.Element("{%s}PrintTicket" % PSF, nsmap=nsmap)
    root.set("version", "1")

    def value(parent, type_, text):
        v = etree.SubElement(parent, "{%s}Value" % PSF)
        v.set("{%s}type" % XSI, q("xsd", type_))
        v.text = text

    for item in spec["items"]:
        if item[0] == "feature":
            _, ns, name, ons, option, props = item
            f = etree.SubElement(root, "{%s}Feature" % PSF)
            f.set("name", q(ns, name))
            o = etree.SubElement(f, "{%s}Option" % PSF)
            o.set("name", q(ons, option))
            for pns, pname, pvalue in props:
                sp = etree.SubElement(o, "{%s}ScoredProperty" % PSF)
                sp.set("name", q(pns, pname))
                value(sp, "integer", pvalue)
        elif item[0] == "init":
            _, ns, name, text = item
            i = etree.SubElement(root, "{%s}ParameterInit" % PSF)
            i.set("name", q(ns, name))
            value(i, "integer", text)
        elif item[0] == "snapshot":
            _, ns, source, wrap = item
            with open(source, "rb") as fh:
                text = base64.b64encode(fh.read()).decode("ascii")
            if wrap:
                text = "\r\n".join(text[i:i + wrap] for i in range(0, len(text), wrap))
            i = etree.SubElement(root, "{%s}ParameterInit" % PSF)
            i.set("name", q(ns, "PageDevmodeSnapshot"))
            value(i, "string", text)
    etree.ElementTree(root).write(out, xml_declaration=True, encoding="UTF-8")
    return []


def main():
    what = sys.argv[1]
    try:
        if what == "caps":
            lines = main_caps(sys.argv[2], sys.argv[3], sys.argv[4] if len(sys.argv) > 4 else None)
        elif what == "ticket":
            lines = main_ticket(sys.argv[2])
        elif what == "make":
            lines = make(sys.argv[2], json.loads(sys.argv[3]))
        else:
            raise SystemExit("unknown request %s" % what)
    except ET.ParseError as e:
        lines = []
        error("not well-formed: %s" % e)
    short = {"{%s}" % PSK: "psk:", "{%s}" % PSF: "psf:", "{%s}" % XSD: "xsd:", "{%s}" % PRIVATE: "priv:"}
    for line in lines:
        for long_form, prefix in short.items():
            line = line.replace(long_form, prefix)
        print(line)
    for e in errors:
        print("ERROR " + e)


if __name__ == "__main__":
    main()
