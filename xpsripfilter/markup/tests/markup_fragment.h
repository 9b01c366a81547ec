// Builds element trees from small markup fragments through the element
// stack, the way the page builder feeds it, without the SAX reader: a
// fragment is tags with double-quoted attributes, nothing else.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "xpsripfilter/frame/page_builder.h"
#include "xpsripfilter/markup/element_model.h"
#include "xpsripfilter/markup/page_resources.h"

namespace markuptest {

using namespace zepxps;

struct Built {
  XpsStatus status;
  std::u16string at;  // the tag or attribute where the first failure arose
  std::unique_ptr<XPS_Canvas> root;
  double width = 0, height = 0;
};

inline std::u16string Wide(std::string_view s) { return std::u16string(s.begin(), s.end()); }

class FragmentBuilder {
 public:
  FragmentBuilder() : manager_(nullptr, color_, render_) {}
  wdkw::XPSDrvPPM& Manager() { return manager_; }

  // A whole page: "<FixedPage ...>...</FixedPage>".
  Built BuildPage(std::string_view markup) {
    Built b;
    ElementStack stack;
    size_t i = 0;
    auto fail = [&](const XpsStatus& s, std::u16string at) {
      b.status = s;
      b.at = std::move(at);
      return b.status.failed();
    };
    while ((i = markup.find('<', i)) != std::string_view::npos) {
      ++i;
      if (markup[i] == '/') {
        const size_t e = markup.find('>', i);
        const std::u16string name = Wide(markup.substr(i + 1, e - i - 1));
        i = e + 1;
        if (name == u"FixedPage") break;
        if (fail(stack.ElementEnd(name, &manager_), name)) return b;
        continue;
      }
      size_t e = i;
      while (markup[e] != ' ' && markup[e] != '>' && markup[e] != '/') ++e;
      const std::u16string name = Wide(markup.substr(i, e - i));
      if (fail(stack.ElementStart(name), name)) return b;
      i = e;
      for (;;) {
        while (markup[i] == ' ') ++i;
        if (markup[i] == '>') {
          ++i;
          break;
        }
        if (markup[i] == '/') {
          i += 2;
          if (name == u"FixedPage") break;
          if (fail(stack.ElementEnd(name, &manager_), name)) return b;
          break;
        }
        const size_t eq = markup.find('=', i);
        const size_t close = markup.find('"', eq + 2);
        const std::u16string attribute = Wide(markup.substr(i, eq - i));
        const std::u16string value = Wide(markup.substr(eq + 2, close - eq - 2));
        if (fail(stack.Attribute(attribute, value), attribute + u"=" + value)) return b;
        i = close + 1;
      }
    }
    fail(stack.FinishRoot(&b.root, &b.width, &b.height), u"FixedPage");
    return b;
  }

  // The fragment as the content of a 100 x 100 page.
  Built Build(std::string_view body) {
    return BuildPage("<FixedPage Width=\"100\" Height=\"100\" xml:lang=\"en\">" + std::string(body) + "</FixedPage>");
  }

 private:
  PageRenderParams render_;
  PageColorParams color_;
  wdkw::XPSDrvPPM manager_;
};

template <class T>
T* ChildAs(const XPS_Canvas& canvas, size_t i) {
  return i < canvas.children.size() ? dynamic_cast<T*>(canvas.children[i].get()) : nullptr;
}

}  // namespace markuptest
