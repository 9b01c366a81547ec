// Layers composed onto a page large enough to be cut into row ranges on
// worker threads give the same bytes on one thread and on several.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "xpsripfilter/memory/mempool.h"
#include "xpsripfilter/records/band_workers.h"
#include "xpsripfilter/vector/bitmap_blend.h"

namespace {

// The page has 2048 * 1100 = 2,252,800 pixels. On a much smaller one the work would stay on the
// calling thread, and the runs compared below would all take the same path.
constexpr INT kWidth = 2048, kHeight = 1100;  // over four row shares

// Sets ZE_THREADS for one scope and puts the former state back at its end. The environment belongs
// to the whole process, so overlapping caps must be nested, the last one made being the first
// destroyed.
class ThreadCap {
 public:
  explicit ThreadCap(const char* value) {
    // The value is copied before setenv runs, since that call may invalidate the pointer getenv
    // returned. had_ keeps a variable that was set but empty apart from one that was not set at
    // all.
    if (const char* old = std::getenv("ZE_THREADS")) old_ = old, had_ = true;
    setenv("ZE_THREADS", value, 1);
  }
  ~ThreadCap() { had_ ? setenv("ZE_THREADS", old_.c_str(), 1) : unsetenv("ZE_THREADS"); }

 private:
  std::string old_;
  bool had_ = false;
};

// Bytes of which about a third are 0, the same for each (size, seed): made
// once, as every case asks for the same few.
const std::vector<BYTE>& Random(size_t n, unsigned seed) {
  // References into a std::map stay valid when entries are added, so Page can hold its value bytes
  // while it asks for the alpha bytes.
  static std::map<std::pair<size_t, unsigned>, std::vector<BYTE>> made;
  std::vector<BYTE>& v = made[{n, seed}];
  // A new entry starts empty, so a size mismatch means it has not been filled yet.
  if (v.size() != n) {
    std::minstd_rand rng(seed);
    v.resize(n);
    for (BYTE& b : v) {
      const unsigned r = static_cast<unsigned>(rng());
      // With seed 1 the first draw is 48271; 48271 % 3 is 1, so the byte is 48271 >> 8 = 188. A
      // draw divisible by three gives 0 instead.
      b = static_cast<BYTE>(r % 3 == 0 ? 0 : r >> 8);
    }
  }
  return v;
}

// A heap-plane buffer of the given bytes at (x, y); null alpha for none.
ImageBuffer* Make(INT w, INT h, INT bpp, const std::vector<BYTE>& value, const std::vector<BYTE>* alpha, double x,
                  double y, INT kind) {
  // The operations write into planes, while the cached vectors are shared by every run, so each
  // buffer gets its own copies. They are handed over to the buffer and not freed here.
  BYTE* v = new BYTE[value.size()];
  std::memcpy(v, value.data(), value.size());
  BYTE* a = nullptr;
  if (alpha) {
    a = new BYTE[alpha->size()];
    std::memcpy(a, alpha->data(), alpha->size());
  }
  // Any bpp other than 4 makes a grey buffer, so value must hold w * h * bpp bytes with bpp 4 or
  // 1, and alpha w * h bytes.
  ImageBuffer* b = bpp == 4 ? ImageBuffer::CreateColor(v, a, w, h) : ImageBuffer::CreateGray(v, a, w, h);
  b->originX = x;
  b->originY = y;
  b->alphaKind = kind;
  return b;
}

std::vector<BYTE> Bytes(const ImagePlane* p) {
  // Reads the plane as rows without padding. The cast comes first so that the product is computed
  // in size_t, not INT.
  return p ? std::vector<BYTE>(p->data, p->data + static_cast<size_t>(p->width) * p->height * p->bytesPerPixel)
           : std::vector<BYTE>();
}

// What one operation leaves: the page's value and alpha planes, then those
// of the image it made, if any.
using Operation = std::function<std::vector<BYTE>(int bpp)>;

// Builds a new page for each call, so no run sees what an earlier one drew. An image returned by
// draw passes to this function, which deletes it; null means that only the page changed. A colour
// page alone yields 9,011,200 value bytes and 2,252,800 alpha bytes.
std::vector<BYTE> Page(int bpp, const std::function<ImageBuffer*(ImageBuffer& page)>& draw) {
  const std::vector<BYTE>& value = Random(size_t(kWidth) * kHeight * bpp, 1);
  const std::vector<BYTE>& alpha = Random(size_t(kWidth) * kHeight, 2);
  ImageBuffer* page = Make(kWidth, kHeight, bpp, value, &alpha, 0, 0, AlphaGraded);
  ImageBuffer* made = draw(*page);
  std::vector<BYTE> out = Bytes(page->colorPlane), a = Bytes(page->alphaPlane);
  out.insert(out.end(), a.begin(), a.end());
  if (made) {
    for (const ImagePlane* p : {made->colorPlane, made->alphaPlane}) {
      const std::vector<BYTE> m = Bytes(p);
      out.insert(out.end(), m.begin(), m.end());
    }
    ImageBuffer::Delete(&made);
  }
  ImageBuffer::Delete(&page);
  return out;
}

// A layer somewhat smaller than the page, off its corner, so that the rows
// overlap only in part.
ImageBuffer* Layer(int bpp, INT kind, unsigned seed) {
  // The layer is 2011 by 1049 and covers columns 13 to 2023 and rows 29 to 1077, leaving an
  // untouched border on all four sides of the page.
  const INT w = kWidth - 37, h = kHeight - 51;
  const std::vector<BYTE>& value = Random(size_t(w) * h * bpp, seed);
  // The alpha bytes use the next seed, so callers pass seeds at least two apart to keep one
  // layer's alpha from sharing a seed with another's values.
  const std::vector<BYTE>& alpha = Random(size_t(w) * h, seed + 1);
  return Make(w, h, bpp, value, &alpha, 13, 29, kind);
}

TEST(ComposeThreadTest, LayersGiveTheSameBytesOnOneThreadAndOnSeveral) {
  InitBlendTable();
  struct Case {
    const char* name;
    std::function<ImageBuffer*(ImageBuffer& page, int bpp)> draw;
  };
  const auto compose = [](INT kind, bool orComposite) {
    // Captured by value, because the returned function outlives this call and its parameters.
    return [kind, orComposite](ImageBuffer& page, int bpp) -> ImageBuffer* {
      ImageBuffer* layer = Layer(bpp, kind, 7);
      layer->orComposite = orComposite;
      ComposeLayerOntoPage(page, *layer);
      ImageBuffer::Delete(&layer);
      return nullptr;
    };
  };
  const auto onto_layer = [](bool (*f)(ImageBuffer&, const ImageBuffer&)) {
    return [f](ImageBuffer& page, int bpp) -> ImageBuffer* {
      ImageBuffer* source = Layer(bpp, AlphaGraded, 11);
      f(page, *source);
      ImageBuffer::Delete(&source);
      return nullptr;
    };
  };
  const Case cases[] = {
      {"page opaque", compose(AlphaOpaque, false)},
      {"page binary alpha", compose(AlphaBinary, false)},
      {"page graded alpha", compose(AlphaGraded, false)},
      {"page or", compose(AlphaGraded, true)},
      {"layer opaque", onto_layer(ComposeOntoLayerOpaque)},
      {"layer binary alpha", onto_layer(ComposeOntoLayerBinaryAlpha)},
      {"layer graded alpha", onto_layer(ComposeOntoLayerAlpha)},
      {"mask intersection", [](ImageBuffer& page, int bpp) -> ImageBuffer* {
         ImageBuffer* mask = Layer(bpp, AlphaGraded, 13);
         IntersectAlphaWithMask(page, *mask);
         ImageBuffer::Delete(&mask);
         return nullptr;
       }},
      {"mask multiplication", [](ImageBuffer& page, int bpp) -> ImageBuffer* {
         ImageBuffer* mask = Layer(bpp, AlphaGraded, 17);
         MultiplyAlphaByMask(page, *mask, 0.75);
         ImageBuffer::Delete(&mask);
         return nullptr;
       }},
      {"uniform rectangle", [](ImageBuffer& page, int bpp) -> ImageBuffer* {
         const std::vector<BYTE> colour(size_t(bpp), 0x9C), alpha(1, 200);
         ImageBuffer* brush = Make(1, 1, bpp, colour, &alpha, 0, 0, AlphaGraded);
         ComposeUniformRectOntoPage(page, *brush, kWidth - 20, kHeight - 40, 0.6, 5.0, 17.0);
         ImageBuffer::Delete(&brush);
         return nullptr;
       }},
      {"uniform coverage", [](ImageBuffer& page, int bpp) -> ImageBuffer* {
         ImageBuffer* coverage = Layer(1, AlphaGraded, 19);
         const std::vector<BYTE> colour(size_t(bpp), 0x5A);
         ImageBuffer* brush = Make(1, 1, bpp, colour, nullptr, 0, 0, AlphaOpaque);
         PaintUniformCoverageOntoPage(page, *coverage, *brush, 0.8, false, 3.0, 9.0);
         // The second pass paints over the result of the first, with the flag set and another
         // offset, so a difference left by either can reach the compared bytes.
         PaintUniformCoverageOntoPage(page, *coverage, *brush, 1.0, true, 40.0, 1.0);
         ImageBuffer::Delete(&brush);
         ImageBuffer::Delete(&coverage);
         return nullptr;
       }},
      {"painted coverage", [](ImageBuffer&, int bpp) -> ImageBuffer* {
         ImageBuffer* coverage = Layer(1, AlphaGraded, 23);
         ImageBuffer* brush = Layer(bpp, AlphaGraded, 29);
         ImageBuffer* mask = Layer(1, AlphaGraded, 31);
         ImageBuffer* made = PaintCoverage(*coverage, *brush, mask, 0.7);
         // Delete gets the address of the loop's copy, so the three outer pointers still hold
         // their old values and must not be used after this.
         for (ImageBuffer* b : {coverage, brush, mask}) ImageBuffer::Delete(&b);
         return made;
       }},
      {"uniform painted coverage", [](ImageBuffer&, int bpp) -> ImageBuffer* {
         ImageBuffer* coverage = Layer(1, AlphaGraded, 37);
         const std::vector<BYTE> colour(size_t(bpp), 0x33), alpha(1, 180);
         ImageBuffer* brush = Make(1, 1, bpp, colour, &alpha, 0, 0, AlphaGraded);
         ImageBuffer* made = PaintCoverage(*coverage, *brush, nullptr, 0.9);
         for (ImageBuffer* b : {coverage, brush}) ImageBuffer::Delete(&b);
         return made;
       }},
  };
  for (const Case& c : cases) {
    for (const int bpp : {4, 1}) {
      SCOPED_TRACE(std::string(c.name) + (bpp == 4 ? ", colour" : ", grey"));
      const auto run = [&](const char* threads) {
        // The cap lives until Page has returned, so the whole operation runs under it, and the old
        // value is back before the next run.
        ThreadCap cap(threads);
        return Page(bpp, [&](ImageBuffer& page) { return c.draw(page, bpp); });
      };
      const std::vector<BYTE> one = run("1");
      ASSERT_FALSE(one.empty());
      // Compared with == inside EXPECT_TRUE, so that a mismatch doesn't make the test print
      // millions of bytes.
      EXPECT_TRUE(one == run("2"));
      EXPECT_TRUE(one == run("8"));
    }
  }
  // Comes last, once every page, layer, mask and brush has been deleted.
  DestroyAllMemPools();
}

}  // namespace
