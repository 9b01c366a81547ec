#!/usr/bin/python3
"""An independent reader and writer of print-schema documents for the tests
of every PrintTicket provider (the PCL, Strata and XPS drivers').

  print_schema.py check caps CAPS.xml
  print_schema.py check ticket TICKET.xml [CAPS.xml]
      checks a document and prints one "ERROR ..." line per fault: not
      well-formed (xmllint), a root that is no version-1 framework element,
      a QName whose prefix is not bound where it stands (names, typed-value
      types, QName values), a name in the keywords namespace that the public
      keywords do not define (keywords.txt beside this file), a name in any
      namespace but the framework's, the keywords', the XML Schema ones and
      this system's private one, two options of one feature with one name, a
      media size of 0, a reference to a parameter the document does not hold.
      A ticket also: a feature with other than one option; with CAPS: a
      feature or option the capabilities do not offer, a parameter they do
      not define, and a parameter the capabilities only reference from an
      option that no option of the ticket references.
  print_schema.py alone CAPS.xml DIR STYLE
      writes DIR/NNNN.xml, one ticket for each option of each feature of the
      capabilities (a sub-feature's option under its parent's second option,
      the first that usually turns the parent on), naming nothing else: no
      parameter the option refers to is initialised, so a reader keeps what
      its DEVMODE holds for them; in the prefixes of STYLE. DIR/index.txt
      lists "NNNN<TAB>path<TAB>option".
  print_schema.py compare DIR
      reads each DIR/NNNN.out.xml, checks it as "check ticket" does against
      DIR/caps.xml, and prints "NNNN<TAB>path<TAB>wanted<TAB>got" for every
      ticket whose option at the path is not the one written.
  print_schema.py unnamed CAPS.xml
      prints the path of every feature or option whose DisplayName is empty.
  print_schema.py restyle IN.xml OUT.xml STYLE
      writes the ticket again in the prefixes of STYLE.

STYLE: "psk" (psf, psk, ns0000), "abc" (f, abc, zz), "default" (the keywords
as the default namespace, psf, p). Names are printed as psk:local, priv:local
or {uri}local, resolved by the namespace the prefix has where it stands.
"""

import os
import subprocess
import sys
import xml.etree.ElementTree as ET

PSF = "http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework"
PSK = "http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords"
XSI = "http://www.w3.org/2001/XMLSchema-instance"
XSD = "http://www.w3.org/2001/XMLSchema"
PRIVATE = "http://schemas.zep-printing.com/print/2008/03/xps"
KNOWN = {PSF, PSK, XSI, XSD, PRIVATE}

STYLES = {
    "psk": {"psf": "psf", "psk": "psk", "priv": "ns0000"},
    "abc": {"psf": "f", "psk": "abc", "priv": "zz"},
    "default": {"psf": "psf", "psk": "", "priv": "p"},
}

errors = []


def error(text):
    errors.append(text)


def keywords():
    words = set()
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "keywords.txt"), encoding="utf-8") as fh:
        for line in fh:
            line = line.split("#", 1)[0].strip()
            if line:
                words.add(line)
    return words


KEYWORDS = keywords()


def parse(path):
    """The tree with the declarations in scope at each element."""
    scopes = {}
    stack = [{"xml": "http://www.w3.org/XML/1998/namespace"}]
    pending = {}
    root = None
    for event, item in ET.iterparse(path, events=("start-ns", "start", "end")):
        if event == "start-ns":
            prefix, uri = item
            pending[prefix] = uri
        elif event == "start":
            scope = dict(stack[-1])
            scope.update(pending)
            pending = {}
            stack.append(scope)
            scopes[item] = scope
            if root is None:
                root = item
        else:
            stack.pop()
    return root, scopes


def resolve(scopes, element, qname, where):
    prefix, colon, local = qname.partition(":")
    if not colon:
        prefix, local = "", qname
    scope = scopes[element]
    if prefix not in scope or scope[prefix] == "":
        error("unbound prefix in %r (%s)" % (qname, where))
        return ("?", local)
    uri = scope[prefix]
    if uri not in KNOWN:
        error("a name in a foreign namespace: %r = {%s}%s (%s)" % (qname, uri, local, where))
    elif uri == PSK and local not in KEYWORDS:
        error("psk:%s is no public keyword (%s)" % (local, where))
    return (uri, local)


def show(name):
    if name is None:
        return "(unnamed)"
    uri, local = name
    return {PSK: "psk:", PRIVATE: "priv:", PSF: "psf:", XSD: "xsd:"}.get(uri, "{%s}" % uri) + local


def tag(local):
    return "{%s}%s" % (PSF, local)


def name_of(scopes, element, where=""):
    n = element.get("name")
    return resolve(scopes, element, n, where or element.tag) if n is not None else None


def check_values(root, scopes):
    """Typed values: their type bound and in XML Schema, QName texts bound."""
    for v in root.iter(tag("Value")):
        t = v.get("{%s}type" % XSI)
        if t is None:
            error("a Value without xsi:type")
            continue
        kind = resolve(scopes, v, t, "xsi:type")
        if kind[0] != XSD:
            error("a Value typed %s" % show(kind))
        if kind == (XSD, "QName"):
            resolve(scopes, v, (v.text or "").strip(), "QName value")
        if kind == (XSD, "integer"):
            try:
                int((v.text or "").strip())
            except ValueError:
                error("an integer Value %r" % v.text)
    for o in root.iter(tag("Option")):
        c = o.get("constrained")
        if c is not None:
            resolve(scopes, o, c, "constrained")


def scored_value(scopes, option, local, params):
    for sp in option.findall(tag("ScoredProperty")):
        if name_of(scopes, sp) != (PSK, local):
            continue
        v = sp.find(tag("Value"))
        if v is not None:
            return v.text
        ref = sp.find(tag("ParameterRef"))
        if ref is not None:
            value = params.get(name_of(scopes, ref))
            # A capabilities document's parameter: its default.
            return value.get((PSF, "DefaultValue")) if isinstance(value, dict) else value
    return None


def features(element, scopes, path=()):
    """(path, feature element) of every feature, nested ones after their parent."""
    out = []
    for f in element.findall(tag("Feature")):
        p = path + (name_of(scopes, f),)
        out.append((p, f))
        out.extend(features(f, scopes, p))
    return out


def parameters(root, scopes, kind):
    out = {}
    for p in root.findall(tag(kind)):
        name = name_of(scopes, p)
        if kind == "ParameterInit":
            v = p.find(tag("Value"))
            out[name] = v.text if v is not None else None
        else:
            props = {}
            for q in p.findall(tag("Property")):
                v = q.find(tag("Value"))
                props[name_of(scopes, q)] = v.text if v is not None else None
            out[name] = props
    return out


def references(element, scopes):
    return [name_of(scopes, r) for r in element.iter(tag("ParameterRef"))]


def check_document(path, kind):
    wf = subprocess.run(["xmllint", "--noout", "--nonet", path], capture_output=True, text=True, check=False)
    if wf.returncode != 0:
        error("xmllint: not well-formed: %s" % wf.stderr.strip())
        return None, None
    root, scopes = parse(path)
    if root.tag != tag(kind) or root.get("version") != "1":
        error("the root is %s version %s" % (root.tag, root.get("version")))
    for e in root.iter():
        if e.tag.startswith("{%s}" % PSF) and e.get("name") is not None:
            name_of(scopes, e, e.tag.split("}")[1])
    check_values(root, scopes)
    params = parameters(root, scopes, "ParameterDef" if kind == "PrintCapabilities" else "ParameterInit")
    for ref in references(root, scopes):
        if ref not in params:
            error("a reference to %s, which the document does not hold" % show(ref))
    for p, f in features(root, scopes):
        names = [name_of(scopes, o) for o in f.findall(tag("Option"))]
        named = [n for n in names if n is not None]
        for n in set(named):
            if named.count(n) > 1:
                error("%s offers %s %d times" % ("/".join(map(show, p)), show(n), named.count(n)))
        if kind == "PrintTicket" and len(names) != 1:
            error("ticket feature %s with %d options" % ("/".join(map(show, p)), len(names)))
        for o in f.findall(tag("Option")):
            for size in ("MediaSizeWidth", "MediaSizeHeight"):
                v = scored_value(scopes, o, size, params)
                if v is not None and int(v) <= 0:
                    error("%s %s: %s %s" % ("/".join(map(show, p)), show(name_of(scopes, o)), size, v))
    return root, scopes


def offered(caps_root, caps_scopes):
    """path -> set of option names (None for an unnamed one)."""
    out = {}
    for p, f in features(caps_root, caps_scopes):
        out[p] = {name_of(caps_scopes, o) for o in f.findall(tag("Option"))}
    return out


def check_against(ticket_root, ticket_scopes, caps_root, caps_scopes):
    offers = offered(caps_root, caps_scopes)
    for p, f in features(ticket_root, ticket_scopes):
        where = "/".join(map(show, p))
        if p not in offers:
            error("ticket feature %s the capabilities do not offer" % where)
            continue
        for o in f.findall(tag("Option")):
            n = name_of(ticket_scopes, o)
            if n is not None and n not in offers[p]:
                error("ticket option %s of %s the capabilities do not offer" % (show(n), where))
    defs = parameters(caps_root, caps_scopes, "ParameterDef")
    inits = parameters(ticket_root, ticket_scopes, "ParameterInit")
    for name in inits:
        if name not in defs:
            error("ticket parameter %s the capabilities do not define" % show(name))
    # A parameter the capabilities reach only through an option's reference
    # means something only while an option of the ticket refers to it.
    option_refs = set()
    for _, f in features(caps_root, caps_scopes):
        for o in f.findall(tag("Option")):
            option_refs.update(references(o, caps_scopes))
    used = set(references(ticket_root, ticket_scopes))
    for name in inits:
        if name in option_refs and name not in used:
            error("ticket parameter %s that no selected option refers to" % show(name))


# --- writing ----------------------------------------------------------------


def q(style, name):
    uri, local = name
    prefix = {PSF: style["psf"], PSK: style["psk"], PRIVATE: style["priv"], XSD: "xsd", XSI: "xsi"}[uri]
    return local if prefix == "" else "%s:%s" % (prefix, local)


def escape(text):
    return (text or "").replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def root_open(style, kind="PrintTicket"):
    s = style
    decl = ['xmlns:%s="%s"' % (s["psf"], PSF), 'xmlns:%s="%s"' % (s["priv"], PRIVATE),
            'xmlns:xsi="%s"' % XSI, 'xmlns:xsd="%s"' % XSD]
    decl.append('xmlns="%s"' % PSK if s["psk"] == "" else 'xmlns:%s="%s"' % (s["psk"], PSK))
    return '<?xml version="1.0" encoding="UTF-8"?>\n<%s:%s %s version="1">' % (s["psf"], kind, " ".join(decl))


class Writer:
    """Elements of a ticket in one style, from names resolved elsewhere."""

    def __init__(self, style):
        self.s = STYLES[style]

    def el(self, kind, name=None, inner="", attrs=""):
        n = ' name="%s"' % escape(q(self.s, name)) if name is not None else ""
        return "<%s:%s%s%s>%s</%s:%s>" % (self.s["psf"], kind, n, attrs, inner, self.s["psf"], kind)

    def value(self, type_name, text, qname_value=None):
        t = q(self.s, type_name)
        body = escape(q(self.s, qname_value) if qname_value is not None else text)
        return '<%s:Value xsi:type="%s">%s</%s:Value>' % (self.s["psf"], t, body, self.s["psf"], )

    def document(self, body):
        return root_open(self.s) + body + "</%s:PrintTicket>" % self.s["psf"]


def copy_element(w, scopes, e):
    """An element of a parsed document written again in the writer's style."""
    kind = e.tag.split("}")[1]
    if kind == "Value":
        t = resolve(scopes, e, e.get("{%s}type" % XSI), "xsi:type")
        if t == (XSD, "QName"):
            return w.value(t, None, resolve(scopes, e, (e.text or "").strip(), "QName value"))
        return w.value(t, e.text)
    inner = "".join(copy_element(w, scopes, c) for c in e)
    return w.el(kind, name_of(scopes, e), inner)


def option_alone(w, scopes, option):
    """The option as the capabilities have it, without display names."""
    inner = "".join(copy_element(w, scopes, sp) for sp in option.findall(tag("ScoredProperty")))
    return w.el("Option", name_of(scopes, option), inner)


def alone(caps, out_dir, style):
    root, scopes = parse(caps)
    w = Writer(style)
    defs = parameters(root, scopes, "ParameterDef")
    by_path = dict(features(root, scopes))
    index = []
    n = 0
    for path, f in features(root, scopes):
        for o in f.findall(tag("Option")):
            # The feature alone, nested under its parents with their second options.
            body = w.el("Feature", path[-1], option_alone(w, scopes, o))
            for depth in range(len(path) - 1, 0, -1):
                options = by_path[path[:depth]].findall(tag("Option"))
                parent_option = option_alone(w, scopes, options[min(1, len(options) - 1)]) if options else ""
                body = w.el("Feature", path[depth - 1], parent_option + body)
            n += 1
            name = "%04d" % n
            with open(os.path.join(out_dir, name + ".xml"), "w", encoding="utf-8") as fh:
                fh.write(w.document(body))
            index.append("%s\t%s\t%s" % (name, "/".join(map(show, path)), option_key(scopes, o, defs)))
    with open(os.path.join(out_dir, "index.txt"), "w", encoding="utf-8") as fh:
        fh.write("\n".join(index) + "\n")
    return []


def option_key(scopes, option, params):
    """An option's name; an unnamed one by its PagesPerSheet (the N-up options)."""
    name = name_of(scopes, option)
    if name is not None:
        return show(name)
    pages = scored_value(scopes, option, "PagesPerSheet", params)
    return "(unnamed)" if pages is None else "PagesPerSheet=%s" % pages


def option_at(path_text, root, scopes):
    params = parameters(root, scopes, "ParameterInit")
    for p, f in features(root, scopes):
        if "/".join(map(show, p)) == path_text:
            options = f.findall(tag("Option"))
            return option_key(scopes, options[0], params) if len(options) == 1 else "(%d options)" % len(options)
    return "(absent)"


def compare(out_dir):
    """Also checks every ticket read back against the capabilities (DIR/caps.xml)."""
    lines = []
    caps_path = os.path.join(out_dir, "caps.xml")
    caps_root, caps_scopes = parse(caps_path) if os.path.exists(caps_path) else (None, None)
    with open(os.path.join(out_dir, "index.txt"), encoding="utf-8") as fh:
        rows = [line.rstrip("\n").split("\t") for line in fh if line.strip()]
    for name, path_text, wanted in rows:
        out = os.path.join(out_dir, name + ".out.xml")
        if not os.path.exists(out):
            lines.append("%s\t%s\t%s\t(no ticket)" % (name, path_text, wanted))
            continue
        before = len(errors)
        root, scopes = check_document(out, "PrintTicket")
        if root is not None and caps_root is not None:
            check_against(root, scopes, caps_root, caps_scopes)
        for i in range(before, len(errors)):
            errors[i] = "%s.out.xml: %s" % (name, errors[i])
        if root is None:
            continue
        got = option_at(path_text, root, scopes)
        if got != wanted:
            lines.append("%s\t%s\t%s\t%s" % (name, path_text, wanted, got))
    return lines


def unnamed(caps):
    root, scopes = parse(caps)
    params = parameters(root, scopes, "ParameterDef")
    lines = []
    for path, f in features(root, scopes):
        where = "/".join(map(show, path))
        for element, label in [(f, where)] + [(o, where + " " + option_key(scopes, o, params)) for o in f.findall(tag("Option"))]:
            for prop in element.findall(tag("Property")):
                if name_of(scopes, prop) == (PSK, "DisplayName"):
                    v = prop.find(tag("Value"))
                    if v is None or not (v.text or "").strip():
                        lines.append(label)
    return lines


def restyle(source, target, style):
    root, scopes = parse(source)
    w = Writer(style)
    with open(target, "w", encoding="utf-8") as fh:
        fh.write(w.document("".join(copy_element(w, scopes, c) for c in root)))
    return []


def main():
    what = sys.argv[1]
    lines = []
    try:
        if what == "check":
            kind = {"caps": "PrintCapabilities", "ticket": "PrintTicket"}[sys.argv[2]]
            root, scopes = check_document(sys.argv[3], kind)
            if root is not None and kind == "PrintTicket" and len(sys.argv) > 4:
                caps_root, caps_scopes = parse(sys.argv[4])
                check_against(root, scopes, caps_root, caps_scopes)
        elif what == "alone":
            lines = alone(sys.argv[2], sys.argv[3], sys.argv[4])
        elif what == "compare":
            lines = compare(sys.argv[2])
        elif what == "unnamed":
            lines = unnamed(sys.argv[2])
        elif what == "restyle":
            lines = restyle(sys.argv[2], sys.argv[3], sys.argv[4])
        else:
            raise SystemExit("unknown request %s" % what)
    except ET.ParseError as e:
        error("not well-formed: %s" % e)
    for line in lines:
        print(line)
    for e in errors:
        print("ERROR " + e)


if __name__ == "__main__":
    main()
