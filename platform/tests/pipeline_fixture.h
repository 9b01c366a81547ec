#pragma once
// Builds small XPS packages for the pipeline tests: named zip entries with
// given contents, written with libzip into the test's temporary folder.

#include <zip.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace ze::xps::test {

class PackageBuilder {
 public:
  PackageBuilder& Add(std::string zip_name, std::string content) {
    entries_.emplace_back(std::move(zip_name), std::move(content));
    return *this;
  }
  // Replaces (or drops, with an empty content and drop set) an entry.
  PackageBuilder& Replace(const std::string& zip_name, std::string content) {
    for (auto& e : entries_)
      if (e.first == zip_name) e.second = std::move(content);
    return *this;
  }
  PackageBuilder& Remove(const std::string& zip_name) {
    std::erase_if(entries_, [&](const auto& e) { return e.first == zip_name; });
    return *this;
  }

  std::string Write(const std::string& file_name) const {
    std::string path = ::testing::TempDir() + file_name;
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(z, nullptr) << "zip_open " << error;
    if (!z) return path;
    for (const auto& [name, content] : entries_) {
      zip_source_t* src = zip_source_buffer(z, content.data(), content.size(), 0);
      EXPECT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8), 0) << name;
    }
    EXPECT_EQ(zip_close(z), 0);
    return path;
  }

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

inline std::string Relationships(const std::vector<std::pair<std::string, std::string>>& type_target) {
  std::string s = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  int id = 0;
  for (const auto& [type, target] : type_target)
    s += "<Relationship Id=\"R" + std::to_string(id++) + "\" Type=\"" + type + "\" Target=\"" + target + "\"/>";
  return s + "</Relationships>";
}

struct Namespaces {
  const char* fixed_representation;
  const char* print_ticket;
};
constexpr Namespaces kXpsNamespaces = {"http://schemas.microsoft.com/xps/2005/06/fixedrepresentation",
                                       "http://schemas.microsoft.com/xps/2005/06/printticket"};
constexpr Namespaces kOpenXpsNamespaces = {"http://schemas.openxps.org/oxps/v1.0/fixedrepresentation",
                                           "http://schemas.openxps.org/oxps/v1.0/printticket"};

inline std::string Ticket(const std::string& tag) {
  return "<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
         "version=\"1\"><!--" + tag + "--></psf:PrintTicket>";
}

inline std::string Page(const std::string& tag) {
  return "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" Width=\"816\" Height=\"1056\" xml:lang=\"en\">"
         "<Path Data=\"M 0,0 L 10,10\" Fill=\"#FF000000\"/><!--" + tag + "--></FixedPage>";
}

// Two documents: the first with two pages (the second page stored as
// interleaved pieces) and tickets on sequence, document and first page; the
// second with one page and no tickets. Resources beside them.
inline PackageBuilder StandardPackage(const Namespaces& ns) {
  PackageBuilder b;
  b.Add("[Content_Types].xml",
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"fpage\" ContentType=\"application/vnd.ms-package.xps-fixedpage+xml\"/>"
        "<Default Extension=\"png\" ContentType=\"image/png\"/>"
        "<Default Extension=\"odttf\" ContentType=\"application/vnd.ms-package.obfuscated-opentype\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/vnd.ms-printing.printticket+xml\"/>"
        "<Override PartName=\"/Resources/Photo.JPG\" ContentType=\"image/jpeg\"/>"
        "</Types>");
  b.Add("_rels/.rels", Relationships({{"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties", "/docProps/core.xml"},
                                      {ns.fixed_representation, "/FixedDocSeq.fdseq"}}));
  b.Add("FixedDocSeq.fdseq",
        "<FixedDocumentSequence xmlns=\"http://schemas.microsoft.com/xps/2005/06\">"
        "<DocumentReference Source=\"Documents/1/FixedDoc.fdoc\"/>"
        "<DocumentReference Source=\"/Documents/2/FixedDoc.fdoc\"/>"
        "</FixedDocumentSequence>");
  b.Add("_rels/FixedDocSeq.fdseq.rels", Relationships({{ns.print_ticket, "Metadata/Job_PT.xml"}}));
  b.Add("Metadata/Job_PT.xml", Ticket("job"));
  b.Add("Documents/1/FixedDoc.fdoc",
        "<FixedDocument xmlns=\"http://schemas.microsoft.com/xps/2005/06\">"
        "<PageContent Source=\"Pages/1.fpage\" Width=\"816\" Height=\"1056\">"
        "<PageContent.LinkTargets><LinkTarget Name=\"a\"/></PageContent.LinkTargets></PageContent>"
        "<PageContent Source=\"Pages/2.fpage\"/>"
        "</FixedDocument>");
  b.Add("Documents/1/_rels/FixedDoc.fdoc.rels", Relationships({{ns.print_ticket, "../../Metadata/Doc1_PT.xml"}}));
  b.Add("Metadata/Doc1_PT.xml", Ticket("doc1"));
  b.Add("Documents/1/Pages/1.fpage", Page("page1"));
  b.Add("Documents/1/Pages/_rels/1.fpage.rels",
        Relationships({{ns.print_ticket, "/Documents/1/Metadata/Page1_PT.xml"},
                       {"http://schemas.microsoft.com/xps/2005/06/required-resource", "../../../Resources/Image1.png"}}));
  b.Add("Documents/1/Metadata/Page1_PT.xml", Ticket("page1"));
  std::string page2 = Page("page2");
  b.Add("Documents/1/Pages/2.fpage/[1].piece", page2.substr(20, 30));
  b.Add("Documents/1/Pages/2.fpage/[0].piece", page2.substr(0, 20));
  b.Add("Documents/1/Pages/2.fpage/[2].last.piece", page2.substr(50));
  b.Add("Documents/2/FixedDoc.fdoc",
        "<FixedDocument xmlns=\"http://schemas.microsoft.com/xps/2005/06\"><PageContent Source=\"Pages/1.fpage\"/></FixedDocument>");
  b.Add("Documents/2/Pages/1.fpage", Page("doc2page1"));
  b.Add("Resources/Image1.png", "\x89PNG fake");
  b.Add("Resources/Photo.JPG", "\xFF\xD8 fake");
  b.Add("Resources/Fonts/0C73B1F2-2B0B-4D57-92B0-23F4D3A46F8A.odttf", "font bytes");
  b.Add("Resources/Profile.icc", "icc");
  return b;
}

}  // namespace ze::xps::test
