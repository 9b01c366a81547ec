"""What the benchmark page scripts share: an XPS package of fixed pages and
their resources, written the same way each time (fixed times, fixed order),
so that a document made twice is the same file."""

import zipfile


def write_package(path, types, pages, resources):
    """Writes `pages` (fixed-page markup, in order) and `resources` (name below
    Resources/ -> bytes, in order) under the content types `types`."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        def add(name, data):
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
            # Pictures go stored, as office programs write them.
            info.compress_type = zipfile.ZIP_STORED if name.endswith(".jpg") else zipfile.ZIP_DEFLATED
            z.writestr(info, data)
        add("[Content_Types].xml", types)
        add("_rels/.rels", '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.'
            'org/package/2006/relationships"><Relationship Id="R0" Type="http://schemas.microsoft.com/xps/2005/06/'
            'fixedrepresentation" Target="/FixedDocSeq.fdseq"/></Relationships>')
        ns = "http://schemas.microsoft.com/xps/2005/06"
        add("FixedDocSeq.fdseq", f'<FixedDocumentSequence xmlns="{ns}"><DocumentReference '
            'Source="/Documents/1/FixedDoc.fdoc"/></FixedDocumentSequence>')
        add("Documents/1/FixedDoc.fdoc", f'<FixedDocument xmlns="{ns}">' +
            "".join(f'<PageContent Source="Pages/{i + 1}.fpage"/>' for i in range(len(pages))) + "</FixedDocument>")
        for i, page in enumerate(pages):
            add(f"Documents/1/Pages/{i + 1}.fpage", page)
        for name, data in resources.items():
            add("Resources/" + name, data)
