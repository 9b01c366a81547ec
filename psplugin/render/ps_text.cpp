#include "psplugin/render/ps_text.h"

#include <vector>

namespace {

constexpr size_t kPsStringBytes = 384;
constexpr std::string_view kOpenEnd = "9999";

bool IsDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::string EscapePsString(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size() && i < kPsStringBytes; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 && c != '\t') break;
    if (c == '(' || c == ')' || c == '\\') out.push_back('\\');
    out.push_back(static_cast<char>(c));
  }
  if (out.size() > kPsStringBytes) {
    out.resize(kPsStringBytes);
    size_t slashes = 0;
    while (slashes < out.size() && out[out.size() - 1 - slashes] == '\\') ++slashes;
    if (slashes % 2 == 1) out.pop_back();
  }
  return out;
}

bool IsPsNameText(std::string_view name) {
  if (name.empty()) return false;
  for (char ch : name) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c >= 0x7F) return false;
    if (std::string_view("()<>[]{}/%").find(static_cast<char>(c)) != std::string_view::npos) return false;
  }
  return true;
}

std::string FormatCustomPageItems(std::string_view custom_page) {
  for (char c : custom_page)
    if (!((c >= '0' && c <= '9') || c == ',' || c == '-')) return std::string();
  std::string items;
  size_t start = 0;
  while (start <= custom_page.size()) {
    size_t comma = custom_page.find(',', start);
    std::string_view entry =
        custom_page.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    start = comma == std::string_view::npos ? custom_page.size() + 1 : comma + 1;
    size_t dash = entry.find('-');
    std::string_view first = entry.substr(0, dash);
    std::string_view last = dash == std::string_view::npos ? first : entry.substr(dash + 1);
    if (dash != std::string_view::npos && last.empty()) last = kOpenEnd;
    // An entry that is not one number or one range of two is left out.
    if (!IsDigits(first) || !IsDigits(last)) continue;
    items += " [";
    items += first;
    items += ' ';
    items += last;
    items += ']';
  }
  return items;
}
