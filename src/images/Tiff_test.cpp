/*
 * Checks CTiff against readers that do not share its code path: libtiff reading the same file from
 * disk, ImageMagick's reading of the whole file, and the test's own parse of the strips. Pictures
 * are generated, written to disk or into a course, loaded through CTiff::Load, and compared pixel
 * by pixel in the bitmap's bottom-up blue, green, red, alpha order. The later tests cut files at
 * chosen bytes; LayoutOf and DecodedBytes work out which rows had arrived by then, and so which
 * must show the picture and which must be grey. Captured message boxes prove that a failure is
 * said once.
 */
#include "images/Tiff.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/testing/ScopedAnswers.h"
#include "images/testing/MagickOracle.h"
#include "images/testing/PillowWriter.h"
#include "images/testing/RasterFixtures.h"

using corvane::CTiff;
using namespace rastertest;

namespace {

// Builds a spec whose pixel bytes follow a fixed pattern, so a failure repeats exactly. The
// compression, strips, tiles and colour table are left for the caller to set.
TiffSpec MakeSpec(uint32_t w, uint32_t h, uint16_t samples, uint16_t bits, uint16_t photometric) {
  TiffSpec s;
  s.width = w;
  s.height = h;
  s.samples = samples;
  s.bitsPerSample = bits;
  s.photometric = photometric;
  // Rows are padded to whole bytes: 37 pixels of 4 bits are 148 bits, so (148 + 7) / 8 gives 19
  // bytes, and 37 pixels of 1 bit take 5.
  const size_t rowBytes = (size_t{w} * samples * bits + 7) / 8;
  s.data.resize(rowBytes * h);
  // The second term adds 7 for each row, so that swapped or shifted rows do not look alike. With
  // 30-byte rows, byte 30 is 30 * 31 + 7 = 937, stored as 169.
  for (size_t i = 0; i < s.data.size(); ++i) s.data[i] = static_cast<uint8_t>((i * 31 + i / rowBytes * 7) & 0xFF);
  return s;
}

// The library's own reading of the file from disk, bottom row first, as packed ABGR.
std::vector<uint32_t> LibraryRgba(const std::string& path, uint32_t& w, uint32_t& h) {
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  // An empty result stands for a file the library could not open; the caller's size check catches
  // it, and w and h keep the caller's values.
  if (!tif) return {};
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  std::vector<uint32_t> raster(size_t{w} * h);
  // The bottom-left orientation puts the picture's lowest row first in the raster, the order the
  // bitmap under test uses, so the two can be compared index by index without flipping. The final
  // 0 asks the library not to stop at the first error.
  TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_BOTLEFT, 0);
  TIFFClose(tif);
  return raster;
}

}  // namespace

TEST(Tiff, GeneratedPicturesMatchTheLibrary) {
  // One row of the table is one way of storing the same 37 by 21 picture size: sample layout,
  // compression, and the cut into strips or tiles. The odd sizes leave partial strips, partial
  // tiles and padded rows at the edges.
  struct Case {
    const char* name;
    uint16_t samples, bits, photometric, compression;
    uint32_t rowsPerStrip, tile;
    uint16_t extra;
    bool palette;
  };
  const Case cases[] = {
      {"colour, one strip", 3, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE, 0, 0, 0, false},
      {"colour, strips of 3 rows", 3, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE, 3, 0, 0, false},
      {"colour, tiles", 3, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE, 0, 16, 0, false},
      {"colour, LZW", 3, 8, PHOTOMETRIC_RGB, COMPRESSION_LZW, 4, 0, 0, false},
      {"colour, deflate tiles", 3, 8, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE, 0, 16, 0, false},
      {"colour, PackBits", 3, 8, PHOTOMETRIC_RGB, COMPRESSION_PACKBITS, 5, 0, 0, false},
      {"colour, 16 bits", 3, 16, PHOTOMETRIC_RGB, COMPRESSION_NONE, 0, 0, 0, false},
      {"colour and alpha", 4, 8, PHOTOMETRIC_RGB, COMPRESSION_NONE, 0, 0, EXTRASAMPLE_UNASSALPHA, false},
      {"colour and premultiplied alpha", 4, 8, PHOTOMETRIC_RGB, COMPRESSION_LZW, 0, 0, EXTRASAMPLE_ASSOCALPHA, false},
      {"grey 8 bits", 1, 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0, 0, 0, false},
      {"grey 4 bits", 1, 4, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0, 0, 0, false},
      {"bilevel, white is zero", 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, 0, 0, 0, false},
      {"bilevel, PackBits", 1, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_PACKBITS, 0, 0, 0, false},
      {"palette 8 bits", 1, 8, PHOTOMETRIC_PALETTE, COMPRESSION_NONE, 0, 0, 0, true},
      {"palette 4 bits", 1, 4, PHOTOMETRIC_PALETTE, COMPRESSION_LZW, 0, 0, 0, true},
  };
  PictureFiles files;
  for (const Case& c : cases) {
    TiffSpec s = MakeSpec(37, 21, c.samples, c.bits, c.photometric);
    s.compression = c.compression;
    s.rowsPerStrip = c.rowsPerStrip;
    s.tileSide = c.tile;
    s.extraSample = c.extra;
    if (c.palette) {
      const size_t n = size_t{1} << c.bits;
      // A TIFF colour table is all reds, then all greens, then all blues, so it needs three values
      // per colour: 48 for 4 bits, 768 for 8 bits. The values are 16 bits wide and wrap: entry 16
      // is 65584, kept as 48.
      for (size_t i = 0; i < 3 * n; ++i) s.colormap.push_back(static_cast<uint16_t>((i * 4099) & 0xFFFF));
    }
    const std::string bytes = WriteTiff(s);
    ASSERT_FALSE(bytes.empty()) << c.name;
    const std::string path = files.OnDisk("t.tif", bytes);
    uint32_t w = 0, h = 0;
    const std::vector<uint32_t> want = LibraryRgba(path, w, h);
    // Checks that the reference itself was read, 777 pixels; without this an empty reference would
    // let the comparison loop pass having compared nothing.
    ASSERT_EQ(want.size(), size_t{37} * 21) << c.name;
    CTiff tiff(nullptr);
    ASSERT_EQ(tiff.Load(path), 1) << c.name;
    const auto dib = tiff.Bitmap().Bytes();
    EXPECT_EQ(corvane::GetDibBitCount(dib), 32) << c.name;
    EXPECT_EQ(tiff.GetRect(), CRect(0, 0, 37, 21)) << c.name;
    // A 40-byte header and 3108 bytes of pixels make 3148. Rows of 4-byte pixels need no padding,
    // so the width times 4 is the whole row length.
    EXPECT_EQ(tiff.GetDibSize(), 40u + 37u * 21u * 4u) << c.name;
    const uint8_t* px = dib.data() + 40;
    int wrong = 0;
    for (size_t i = 0; i < want.size(); ++i) {
      // The library packs a pixel into one 32-bit value; its macros take the channels out whatever
      // the machine's byte order, and they are laid down here in the order the bitmap stores them.
      const uint8_t bgra[4] = {static_cast<uint8_t>(TIFFGetB(want[i])), static_cast<uint8_t>(TIFFGetG(want[i])),
                               static_cast<uint8_t>(TIFFGetR(want[i])), static_cast<uint8_t>(TIFFGetA(want[i]))};
      // The count is raised on a mismatch alone, since && stops early, and the first three are
      // reported so that a wholly wrong picture does not flood the log.
      if (std::memcmp(px + i * 4, bgra, 4) != 0 && wrong++ < 3) ADD_FAILURE() << c.name << " pixel " << i;
    }
    // Plain 8-bit colour needs no library to know: the rows written, bottom row first.
    if (c.samples == 3 && c.bits == 8) {
      const uint8_t* top = s.data.data();
      // Row 20 of 21 starts 20 * 37 * 4 = 2960 bytes into the pixels. The file holds red first and
      // the bitmap blue first, hence the crossed indexes below; with no alpha sample the pixel
      // must be opaque, 255.
      const uint8_t* stored = px + size_t{20} * 37 * 4;  // the top row is stored last
      EXPECT_EQ(stored[0], top[2]) << c.name;
      EXPECT_EQ(stored[1], top[1]) << c.name;
      EXPECT_EQ(stored[2], top[0]) << c.name;
      EXPECT_EQ(stored[3], 255) << c.name;
    }
  }
}

TEST(Tiff, RefusedFilesLoadWithNothing) {
  // A single row keeps the file small while its width of 40000 alone goes past what the bitmap
  // accepts, so this refusal comes from the bitmap and not from damaged data.
  TiffSpec tooWide = MakeSpec(40000, 1, 1, 8, PHOTOMETRIC_MINISBLACK);
  const std::string good = WriteTiff(MakeSpec(10, 10, 3, 8, PHOTOMETRIC_RGB));
  struct Case {
    const char* name;
    std::string bytes;
    const char* said;  // what follows "[name] cannot be shown: ", or no message
  };
  // Bytes that do not begin as a TIFF are refused without a word. The first 8 bytes of a good file
  // are a complete header pointing to a directory that is not there, so that case counts as damage
  // and is said.
  const Case cases[] = {
      {"not a TIFF", "this is not a picture", nullptr},
      {"empty", "", nullptr},
      {"header only", good.substr(0, 8), "the file is cut short or damaged."},
      {"wider than a bitmap may be", WriteTiff(tooWide), "the bitmap is too large."},
  };
  PictureFiles files;
  for (const Case& c : cases) {
    // Captured anew for each case, so the box count below belongs to this load alone.
    testing_support::CapturedMessages boxes;
    CTiff tiff(nullptr);
    const std::string path = files.OnDisk("bad.tif", c.bytes);
    EXPECT_EQ(tiff.Load(path), 0) << c.name;
    EXPECT_TRUE(tiff.GetRect().IsRectEmpty()) << c.name;
    if (c.said) {
      ASSERT_EQ(boxes.boxes.size(), 1u) << c.name;
      EXPECT_EQ(boxes.boxes[0].text, "[" + path + "] cannot be shown: " + c.said) << c.name;
    } else {
      EXPECT_TRUE(boxes.boxes.empty()) << c.name;
    }
  }
  // Cut anywhere: never a crash; a picture, or the one message that it is damaged.
  for (size_t cut = 16; cut < good.size(); cut += 37) {
    testing_support::CapturedMessages cutBoxes;
    CTiff tiff(nullptr);
    const int r = tiff.Load(files.OnDisk("cut.tif", good.substr(0, cut)));
    // The result and the bitmap must agree: a return of 1 with an empty bitmap, or 0 with a
    // picture left behind, fails. The next check ties the message to the same result.
    EXPECT_EQ(r == 1, !tiff.Bitmap().Empty()) << cut;
    EXPECT_EQ(cutBoxes.boxes.size(), r == 1 ? 0u : 1u) << cut;
  }
  testing_support::CapturedMessages boxes;
  // A file that cannot be opened has a message of its own, without the brackets and the reason
  // used for damaged files.
  const std::string missing = files.dir + "/none.tif";
  CTiff none(nullptr);
  EXPECT_EQ(none.Load(missing), 0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Can't Open " + missing);
}

TEST(Tiff, MemorySourceStaysInsideItsBytes) {
  const uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  struct Case {
    uint64_t from;
    int64_t offset;
    int origin;
    uint64_t expect;
  };
  // Targets outside the bytes are pulled back to the nearest end, not refused. From position 3,
  // SEEK_SET 40 gives 10 and SEEK_CUR -9 would be -6 and gives 0; SEEK_END -4 gives 10 - 4 = 6.
  const Case seeks[] = {
      {3, 0, SEEK_END, 10},  {3, -4, SEEK_END, 6}, {3, 5, SEEK_END, 10}, {3, 4, SEEK_SET, 4},
      {3, 40, SEEK_SET, 10}, {3, 2, SEEK_CUR, 5},  {3, -9, SEEK_CUR, 0},
  };
  for (const Case& c : seeks) {
    corvane::TiffMemorySource src{bytes, sizeof bytes, c.from};
    EXPECT_EQ(corvane::TiffMemorySeek(src, c.offset, c.origin), c.expect) << c.offset << " " << c.origin;
    // The stored position must match the returned one, since the next read starts from it.
    EXPECT_EQ(src.position, c.expect);
  }
  // From position 8 of 10, a request for 5 bytes gets the 2 that remain and moves to the end; the
  // second request then returns 0, which is how the end is told.
  corvane::TiffMemorySource src{bytes, sizeof bytes, 8};
  uint8_t out[5] = {};
  EXPECT_EQ(corvane::TiffMemoryRead(src, out, 5), 2u);
  EXPECT_EQ(out[0], 8);
  EXPECT_EQ(out[1], 9);
  EXPECT_EQ(corvane::TiffMemoryRead(src, out, 5), 0u);
}

TEST(Tiff, ReadsTheCourseCopy) {
  TiffSpec s = MakeSpec(3, 2, 1, 8, PHOTOMETRIC_MINISBLACK);
  // Replaces the generated pattern with two rows of three greys, so the corners can be named: the
  // first byte is the top left pixel and 200 the bottom right.
  s.data = {1, 2, 3, 4, 5, 200};
  PictureFiles files;
  ASSERT_TRUE(files.MakeCourse({{"T.TIF", WriteTiff(s)}}));
  CPmtFile pmt;
  ASSERT_TRUE(files.OpenCourse(pmt));
  // CTiff keeps the bare pointer to the course, so the course is declared first and outlives it.
  CTiff tiff(&pmt);
  ASSERT_EQ(tiff.Load("T.TIF"), 1);
  // PixelOf counts rows from the top, so (2, 1) is the last byte of the second row. A grey sample
  // must come out equal in all three channels.
  EXPECT_EQ(PixelOf(tiff.Bitmap(), 2, 1), (Rgb{200, 200, 200}));
  EXPECT_EQ(PixelOf(tiff.Bitmap(), 0, 0), (Rgb{1, 1, 1}));
}

namespace {

// What the file says of its strips or tiles, read by the test from the format (classic TIFF,
// either byte order): where each one's bytes lie and how the picture is cut into them.
struct TiffLayout {
  uint32_t width = 0, height = 0, rowsPerStrip = 0, tileWidth = 0, tileHeight = 0;
  // Compression 1 means stored as they are, which holds when the file has no compression entry.
  uint16_t compression = 1;
  uint64_t directory = 0;
  // Parallel arrays: entry i of both describes strip or tile i, numbered from the top left.
  std::vector<uint64_t> offsets, counts;
  // Where the colour table's values lie and how many bytes they take (0: none, or kept inside
  // the entry itself).
  uint64_t colourTable = 0, colourTableBytes = 0;
};

TiffLayout LayoutOf(const std::string& b) {
  TiffLayout t;
  const bool intel = b.substr(0, 2) == "II";
  // Positions past the end read as 0, so a bad offset cannot reach outside the string; u16 and u32
  // are built on this and inherit it.
  const auto byte = [&](size_t at) { return at < b.size() ? uint32_t{static_cast<uint8_t>(b[at])} : 0u; };
  // The shift binds tighter than the or: bytes 2A 00 give 42 in an "II" file, and 00 2A give 42 in
  // the other order.
  const auto u16 = [&](size_t at) { return intel ? byte(at) | byte(at + 1) << 8 : byte(at) << 8 | byte(at + 1); };
  const auto u32 = [&](size_t at) {
    return intel ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
  };
  t.directory = u32(4);
  const size_t entries = u16(static_cast<size_t>(t.directory));
  for (size_t i = 0; i < entries; ++i) {
    // The directory is a 2-byte entry count followed by entries of 12 bytes: tag, type, value
    // count, then 4 bytes for the value or its offset.
    const size_t at = static_cast<size_t>(t.directory) + 2 + i * 12;
    const uint32_t tag = u16(at), type = u16(at + 2), count = u32(at + 4);
    // Type 3 is a 16-bit value and everything else is read as 32 bits. Entries of other types come
    // out wrong here, which does no harm because the tags kept below are 16 or 32 bits wide in the
    // format.
    const size_t size = type == 3 ? 2 : 4;
    // Values that fit in 4 bytes sit in the entry itself; longer lists are stored elsewhere and
    // the entry holds their offset. One 16-bit width is read at byte 8 of the entry, while eight
    // 32-bit strip offsets take 32 bytes and are followed.
    const size_t values = count * size <= 4 ? at + 8 : u32(at + 8);
    std::vector<uint64_t> v;
    for (uint32_t k = 0; k < count; ++k) v.push_back(size == 2 ? u16(values + k * 2) : u32(values + k * 4));
    if (tag == 320 && count * size > 4) {
      t.colourTable = values;
      t.colourTableBytes = uint64_t{count} * size;
    }
    if (v.empty()) continue;
    if (tag == 256) t.width = static_cast<uint32_t>(v[0]);
    if (tag == 257) t.height = static_cast<uint32_t>(v[0]);
    if (tag == 259) t.compression = static_cast<uint16_t>(v[0]);
    if (tag == 278) t.rowsPerStrip = static_cast<uint32_t>(v[0]);
    if (tag == 322) t.tileWidth = static_cast<uint32_t>(v[0]);
    if (tag == 323) t.tileHeight = static_cast<uint32_t>(v[0]);
    if (tag == 273 || tag == 324) t.offsets = v;
    if (tag == 279 || tag == 325) t.counts = v;
  }
  // A missing strip height, or one larger than the picture, means a single strip. Clamping it to
  // the height keeps the callers' row arithmetic within the picture.
  if (t.rowsPerStrip == 0 || t.rowsPerStrip > t.height) t.rowsPerStrip = t.height;
  return t;
}

// How many bytes of rows the first `have` bytes of a strip hold once decoded, where the test can
// tell by itself: stored as they are, deflated (zlib), or PackBits runs; -1 for others.
int64_t DecodedBytes(uint16_t compression, const std::string& strip) {
  if (compression == COMPRESSION_NONE) return static_cast<int64_t>(strip.size());
  if (compression == COMPRESSION_PACKBITS) {
    int64_t out = 0;
    for (size_t i = 0; i < strip.size();) {
      // The control byte is signed. From 0 up, n + 1 literal bytes follow: 2 means 3 bytes. Below
      // 0, the next byte is repeated 1 - n times: -3 means 4 copies. -128 does nothing and is
      // passed over.
      const auto n = static_cast<int8_t>(strip[i++]);
      if (n >= 0) {
        // A literal run cut short still gives the bytes that came: with a control byte of 9 and 4
        // bytes left, 4 are counted and not 10.
        if (i + static_cast<size_t>(n) + 1 > strip.size()) return out + static_cast<int64_t>(strip.size() - i);
        out += n + 1;
        i += static_cast<size_t>(n) + 1;
      } else if (n != -128) {
        // A repeat whose value byte was lost yields nothing, because there is nothing to repeat.
        if (i >= strip.size()) return out;
        out += 1 - n;
        ++i;
      }
    }
    return out;
  }
  if (compression == COMPRESSION_ADOBE_DEFLATE) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return -1;
    // The output is written over again on each round, as its length is all that is wanted.
    std::vector<uint8_t> out(1 << 16);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(strip.data()));
    z.avail_in = static_cast<uInt>(strip.size());
    int64_t total = 0;
    for (;;) {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      // Asks zlib to hand out as much as it can from the input so far, so the rows decodable from
      // a cut stream are counted in full.
      const int r = inflate(&z, Z_SYNC_FLUSH);
      total += static_cast<int64_t>(out.size() - z.avail_out);
      // Ends at the stream's end or an error, or when the input is used up and the buffer was not
      // filled. A full buffer may mean more output is waiting, so the loop goes round again.
      if (r != Z_OK || (z.avail_in == 0 && z.avail_out != 0)) break;
    }
    inflateEnd(&z);
    return total;
  }
  // The caller turns this into rows marked unknown, which are held to a looser rule than rows it
  // can count.
  return -1;
}

// libtiff writing the directory before the pixels (its strip arrays are filled in afterwards, in
// place), with strips of 16 rows or tiles of 64.
bool WriteDirectoryFirst(const std::string& path, const std::vector<uint8_t>& rgb, uint32_t w, uint32_t h,
                         uint16_t compression, bool tiles) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) return false;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // Horizontal prediction stores each sample as its difference from the pixel to the left, so a
  // reader has to undo it in the rows of a cut strip as well.
  if (compression == COMPRESSION_LZW) TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  const uint32_t side = 64, rps = 16;
  if (tiles) {
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, side);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, side);
  } else {
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rps);
  }
  // The order matters: deferral has to be asked for before the directory is written, the check
  // sets up the strip or tile arrays, the directory goes out ahead of the pixels, and it is then
  // loaded again so the pixel writes below belong to it. The first failure stops the chain.
  bool ok = TIFFDeferStrileArrayWriting(tif) && TIFFWriteCheck(tif, tiles, "test") && TIFFWriteDirectory(tif) &&
            TIFFSetDirectory(tif, 0);
  if (tiles) {
    std::vector<uint8_t> tile(size_t{side} * side * 3);
    for (uint32_t ty = 0; ok && ty < h; ty += side)
      for (uint32_t tx = 0; ok && tx < w; tx += side) {
        // The buffer is reused, so it is cleared first; otherwise an edge tile would keep pixels
        // of the one before. At 200 by 120 there are 4 by 2 tiles, and the last column holds just
        // 8 columns of picture.
        std::fill(tile.begin(), tile.end(), 0);
        for (uint32_t y = ty; y < std::min(h, ty + side); ++y)
          for (uint32_t x = tx; x < std::min(w, tx + side); ++x)
            std::memcpy(&tile[(size_t{y - ty} * side + (x - tx)) * 3], &rgb[(size_t{y} * w + x) * 3], 3);
        ok = TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0) >= 0;
      }
  } else {
    for (uint32_t s = 0; ok && s * rps < h; ++s) {
      // The last strip may be shorter: with 120 rows, strip 7 starts at row 112 and has 8 rows,
      // 4800 bytes where a full strip of 200 pixels across has 9600.
      const size_t rows = std::min(rps, h - s * rps);
      std::vector<uint8_t> strip(rgb.begin() + static_cast<long>(size_t{s} * rps * w * 3),
                                 rgb.begin() + static_cast<long>((size_t{s} * rps + rows) * w * 3));
      ok = TIFFWriteEncodedStrip(tif, s, strip.data(), static_cast<tmsize_t>(strip.size())) >= 0;
    }
  }
  // Writes the offsets and byte counts held back until now, when they are known; without them the
  // directory at the front would not say where the pixels lie.
  ok = ok && TIFFForceStrileArrayWriting(tif);
  TIFFClose(tif);
  return ok;
}

}  // namespace

// TIFFs as ImageMagick, Pillow and libtiff write them, with each compression they offer, cut at
// several places in their pixels, inside their directory and in their last bytes. Where the directory comes after the pixels (ImageMagick, Pillow's compressed
// files, libtiff by default) a cut loses it: nothing can be shown, and the picture is said to be
// damaged once. Where it comes first (Pillow's uncompressed files; libtiff asked to), every row
// that arrived shows as ImageMagick reads the whole file, and the rows that never arrived show
// grey, as in a PNG or JPEG cut short, without a word.
TEST(Tiff, PicturesCutShortShowTheRowsThatArrived) {
  if (!HaveMagick()) CORVANE_SKIP_UNLESS_CI("ImageMagick's convert is not installed (scripts/setup.sh installs it)");
  if (!HavePillow()) CORVANE_SKIP_UNLESS_CI("Pillow is not installed (scripts/setup.sh installs python3-pil)");
  const std::string dir = testenv::MakeTempDir("tiffcut");
  const uint32_t w = 200, h = 120;
  std::vector<uint8_t> rgb;
  std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  // The same bytes go to the raw array for libtiff and to the PPM file for ImageMagick and Pillow,
  // so all the writers start from one picture.
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      for (const uint32_t v : {(x * 37 + y * 11 + x * y) & 0xF0, (x * 5 + y * 29) & 0xF8, (x * y * 7 + 90) & 0xE0}) {
        rgb.push_back(static_cast<uint8_t>(v));
        ppm += static_cast<char>(v);
      }
  ASSERT_TRUE(testenv::WriteFileBytes(dir + "/source.ppm", ppm));
  // The first writer named wins: ImageMagick if its field is set, else Pillow, else libtiff, whose
  // directoryFirst flag then chooses between the two ways of writing.
  struct Case {
    const char* name;
    const char* magick;  // ImageMagick's -compress
    const char* pillow;  // or Pillow's compression
    uint16_t libtiff;    // or libtiff's, the directory first
    bool tiles;
    bool directoryFirst;
  };
  const Case cases[] = {
      {"ImageMagick, none", "None", nullptr, 0, false, false},
      {"ImageMagick, LZW", "LZW", nullptr, 0, false, false},
      {"ImageMagick, deflate", "Zip", nullptr, 0, false, false},
      {"ImageMagick, PackBits", "RLE", nullptr, 0, false, false},
      {"ImageMagick, JPEG", "JPEG", nullptr, 0, false, false},
      {"Pillow, none", nullptr, "raw", 0, false, true},
      {"Pillow, LZW", nullptr, "tiff_lzw", 0, false, false},
      {"Pillow, deflate", nullptr, "tiff_adobe_deflate", 0, false, false},
      {"Pillow, PackBits", nullptr, "packbits", 0, false, false},
      {"Pillow, JPEG", nullptr, "jpeg", 0, false, false},
      {"libtiff, LZW", nullptr, nullptr, COMPRESSION_LZW, false, false},
      {"libtiff first, none", nullptr, nullptr, COMPRESSION_NONE, false, true},
      {"libtiff first, LZW", nullptr, nullptr, COMPRESSION_LZW, false, true},
      {"libtiff first, deflate", nullptr, nullptr, COMPRESSION_ADOBE_DEFLATE, false, true},
      {"libtiff first, PackBits", nullptr, nullptr, COMPRESSION_PACKBITS, false, true},
      {"libtiff first, tiles", nullptr, nullptr, COMPRESSION_LZW, true, true},
  };
  for (const Case& c : cases) {
    const std::string path = dir + "/whole.tif";
    if (c.magick) {
      ASSERT_TRUE(RunMagick({dir + "/source.ppm", "-compress", c.magick, "TIFF:" + path}, dir))
          << c.name << ": " << testenv::ReadFileBytes(dir + "/magick.log");
    } else if (c.pillow) {
      const std::string script = "Image.open(out + '/source.ppm').save(out + '/whole.tif', compression='" +
                                 std::string(c.pillow) + "')\n";
      ASSERT_TRUE(RunPillow(script, dir)) << c.name << ": " << testenv::ReadFileBytes(dir + "/pillow.log");
    } else if (c.directoryFirst) {
      ASSERT_TRUE(WriteDirectoryFirst(path, rgb, w, h, c.libtiff, c.tiles)) << c.name;
    } else {
      TiffSpec s;
      s.width = w;
      s.height = h;
      s.samples = 3;
      s.bitsPerSample = 8;
      s.photometric = PHOTOMETRIC_RGB;
      s.compression = c.libtiff;
      s.rowsPerStrip = 16;
      s.data = rgb;
      ASSERT_FALSE(WriteTiffTo(s, path).empty()) << c.name;
    }
    const std::string whole = testenv::ReadFileBytes(path);
    // The reference is the whole file as written and not the source picture, because JPEG changes
    // the pixels on the way.
    const MagickFrame full = MagickPixels(path, dir, int(w), int(h));
    ASSERT_FALSE(full.rgba.empty()) << c.name;
    const TiffLayout layout = LayoutOf(whole);
    ASSERT_EQ(layout.width, w) << c.name;
    ASSERT_FALSE(layout.offsets.empty()) << c.name;
    ASSERT_EQ(layout.offsets.size(), layout.counts.size()) << c.name;
    // Taken over all strips or tiles, since nothing promises that the first one lies first in the
    // file.
    const uint64_t dataStart = *std::min_element(layout.offsets.begin(), layout.offsets.end());
    uint64_t dataEnd = 0;
    for (size_t i = 0; i < layout.offsets.size(); ++i) dataEnd = std::max(dataEnd, layout.offsets[i] + layout.counts[i]);
    // The writers put the directory where the case says.
    ASSERT_EQ(layout.directory < dataStart, c.directoryFirst) << c.name;
    const uint64_t span = dataEnd - dataStart;
    int shownCuts = 0;
    // The last cut lies inside the directory, 8 bytes into its first entry. With the directory in
    // front it comes before any pixel, so that load must fail; the other five lie in the pixel
    // data.
    std::vector<uint64_t> cuts = {dataStart + span / 10, dataStart + span / 4, dataStart + span / 2,
                                  dataStart + span * 3 / 4, dataEnd - 1, layout.directory + 10};
    // Where the directory comes last, its last bytes too: what a writer puts after it (the JPEG
    // tables of a JPEG-coded file) is lost.
    if (!c.directoryFirst) cuts.insert(cuts.end(), {uint64_t{whole.size() - 1}, uint64_t{whole.size() - 9}});
    for (const uint64_t cut : cuts) {
      const std::string bytes = whole.substr(0, static_cast<size_t>(cut));
      const std::string what = std::string(c.name) + " cut at " + std::to_string(cut) + " of " + std::to_string(whole.size());
      ASSERT_TRUE(testenv::WriteFileBytes(dir + "/cut.tif", bytes));
      testing_support::CapturedMessages boxes;
      CTiff tiff(nullptr);
      const int loaded = tiff.Load(dir + "/cut.tif");
      // Must come before the general rule for a directory at the end, which demands a refusal. A
      // cut this late may go either way: if the load succeeds the picture must be complete, and if
      // it fails the block below still asks for the one message.
      if (!c.directoryFirst && loaded == 1 && cut > dataEnd && cut > layout.directory + 10) {
        // Only bytes after the directory were lost, none the picture needs: it shows whole, as
        // ImageMagick shows the whole file (JPEG within a step of its own rounding), without a word.
        EXPECT_TRUE(boxes.boxes.empty()) << what;
        int wrong = 0;
        for (uint32_t y = 0; y < h; ++y)
          for (uint32_t x = 0; x < w; ++x) {
            const Rgb got = PixelOf(tiff.Bitmap(), int(x), int(y));
            const uint32_t want = full.Rgb(int(x), int(y));
            // JPEG decoders may round differently, so 8 steps per channel are allowed; the other
            // compressions lose nothing and must match exactly.
            const int tolerance = layout.compression == COMPRESSION_JPEG ? 8 : 0;
            if ((std::abs(int(got.r) - int(want >> 16 & 0xFF)) > tolerance ||
                 std::abs(int(got.g) - int(want >> 8 & 0xFF)) > tolerance ||
                 std::abs(int(got.b) - int(want & 0xFF)) > tolerance) &&
                wrong++ < 3)
              ADD_FAILURE() << what << " at " << x << "," << y << ": " << std::hex << int(got.r) << " " << int(got.g)
                            << " " << int(got.b) << " want " << want;
          }
        continue;
      }
      if (!c.directoryFirst) {
        EXPECT_EQ(loaded, 0) << what;
        EXPECT_TRUE(tiff.Bitmap().Empty()) << what;
        ASSERT_EQ(boxes.boxes.size(), 1u) << what;
        EXPECT_EQ(boxes.boxes[0].text, "[" + dir + "/cut.tif] cannot be shown: the file is cut short or damaged.") << what;
        continue;
      }
      // Which rows (or tiles) arrived, by the test's own reading of the strips; -1 where the
      // test cannot decode a cut strip itself (LZW): those rows must show either as the whole
      // picture does or grey, the shown ones first.
      std::vector<int> rowArrived(h, 0);
      std::vector<uint8_t> tileArrived;
      if (c.tiles) {
        // A tile counts when its last byte is present; one cut in the middle is expected grey all
        // over, with no credit for the part that came.
        for (size_t t = 0; t < layout.offsets.size(); ++t) tileArrived.push_back(layout.offsets[t] + layout.counts[t] <= cut);
      } else {
        for (size_t s = 0; s < layout.offsets.size(); ++s) {
          const uint32_t top = static_cast<uint32_t>(s) * layout.rowsPerStrip;
          const uint32_t rows = std::min(layout.rowsPerStrip, h - top);
          int64_t arrived = 0;
          if (layout.offsets[s] + layout.counts[s] <= cut) {
            arrived = rows;
          } else if (layout.offsets[s] < cut) {
            const int64_t decoded = DecodedBytes(layout.compression, whole.substr(static_cast<size_t>(layout.offsets[s]),
                                                                                  static_cast<size_t>(cut - layout.offsets[s])));
            // Whole rows alone count: a row is 200 * 3 = 600 bytes, so 3100 decoded bytes give 5
            // rows and the remaining 100 bytes are dropped. The strip's own row count is the upper
            // limit.
            arrived = decoded < 0 ? -1 : std::min<int64_t>(rows, decoded / (w * 3));
          }
          for (uint32_t r = 0; r < rows; ++r) rowArrived[top + r] = arrived < 0 ? -1 : int64_t{r} < arrived;
        }
      }
      const bool any = c.tiles ? std::count(tileArrived.begin(), tileArrived.end(), 1) > 0
                               : std::count(rowArrived.begin(), rowArrived.end(), 1) > 0;
      // With no row certain and none unknown there is nothing to show, and the load must fail with
      // one message. Unknown rows alone do not take this way out: a cut first LZW strip is still
      // expected to load.
      if (!any && std::count(rowArrived.begin(), rowArrived.end(), -1) == 0) {
        EXPECT_EQ(loaded, 0) << what;
        EXPECT_EQ(boxes.boxes.size(), 1u) << what;
        continue;
      }
      EXPECT_TRUE(boxes.boxes.empty()) << what << ": " << (boxes.boxes.empty() ? "" : boxes.boxes[0].text);
      ASSERT_EQ(loaded, 1) << what;
      ++shownCuts;
      ASSERT_EQ(tiff.GetRect(), CRect(0, 0, int(w), int(h))) << what;
      int wrong = 0, grey = 0;
      bool greySeen = false;
      for (uint32_t y = 0; y < h; ++y) {
        bool rowGrey = true, rowWhole = true;
        for (uint32_t x = 0; x < w; ++x) {
          const Rgb got = PixelOf(tiff.Bitmap(), int(x), int(y));
          const uint32_t have = uint32_t{got.r} << 16 | uint32_t{got.g} << 8 | got.b;
          rowGrey = rowGrey && have == 0x808080u;
          rowWhole = rowWhole && have == full.Rgb(int(x), int(y));
          // Tiles are numbered across, then down, with the column count rounded up: (200 + 63) /
          // 64 = 4. Pixel (130, 70) is in tile 1 * 4 + 2 = 6.
          const int arrived = c.tiles ? tileArrived[(y / 64) * ((w + 63) / 64) + x / 64] : rowArrived[y];
          // Unknown rows are judged as a whole after the inner loop, from rowGrey and rowWhole, so
          // those two are updated before this point.
          if (arrived < 0) continue;
          const uint32_t want = arrived ? full.Rgb(int(x), int(y)) : 0x808080u;
          // Counts the pixels that are expected to be grey, whatever was actually shown.
          grey += !arrived;
          if (have != want && wrong++ < 3)
            ADD_FAILURE() << what << " at " << x << "," << y << ": " << std::hex << have << " want " << want;
        }
        if (rowArrived[y] < 0) {
          // An unknown row must be all grey or all picture, never a mixture, and once a grey one
          // has been seen no later unknown row may show the picture.
          EXPECT_TRUE(rowGrey || (rowWhole && !greySeen)) << what << " row " << y;
          greySeen = greySeen || rowGrey;
        }
      }
      // Losing more than the last byte must cost some rows. The cut at dataEnd - 1 is left out
      // because it may cost none: a deflate strip ends in a checksum, so its rows can all be
      // decoded without it.
      if (cut < dataEnd - 1) {
        EXPECT_GT(grey, 0) << what;
      }
    }
    if (c.directoryFirst) {
      // Guards against the test passing on refusals alone. Five cuts at most can show something,
      // and one is allowed not to, as a tenth of the data may end before the first tile is
      // complete.
      EXPECT_GE(shownCuts, 4) << c.name;
    }
  }
}

// Palette TIFFs as Pillow (LZW, PackBits, deflate) and ImageMagick write them keep their colour
// table behind their directory, at the file's end. Cut inside that table, the picture has lost its
// colours though every pixel arrived: it is said to be damaged, once, and nothing is shown. Whole,
// each shows as ImageMagick reads it.
TEST(Tiff, PaletteCutInItsColourTableIsSaidOnce) {
  if (!HaveMagick()) CORVANE_SKIP_UNLESS_CI("ImageMagick's convert is not installed (scripts/setup.sh installs it)");
  if (!HavePillow()) CORVANE_SKIP_UNLESS_CI("Pillow is not installed (scripts/setup.sh installs python3-pil)");
  const std::string dir = testenv::MakeTempDir("tiffpalette");
  const uint32_t w = 90, h = 60;
  std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  // The masks leave 8 levels of red, 8 of green and 4 of blue, at most 256 colours, so the picture
  // fits an 8-bit palette.
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      for (const uint32_t v : {(x * 8) & 0xE0, (y * 9) & 0xE0, ((x + y) * 5) & 0xC0}) ppm += static_cast<char>(v);
  ASSERT_TRUE(testenv::WriteFileBytes(dir + "/source.ppm", ppm));
  struct Case {
    const char* name;
    const char* pillow;  // Pillow's compression
    const char* magick;  // or ImageMagick's
  };
  const Case cases[] = {
      {"Pillow, LZW", "tiff_lzw", nullptr},
      {"Pillow, PackBits", "packbits", nullptr},
      {"Pillow, deflate", "tiff_adobe_deflate", nullptr},
      {"ImageMagick, 8-bit palette", nullptr, "None"},
      {"ImageMagick, 8-bit palette, LZW", nullptr, "LZW"},
  };
  for (const Case& c : cases) {
    const std::string path = dir + "/whole.tif";
    if (c.pillow) {
      const std::string script = "Image.open(out + '/source.ppm').convert('P', palette=Image.ADAPTIVE, colors=64)"
                                 ".save(out + '/whole.tif', compression='" + std::string(c.pillow) + "')\n";
      ASSERT_TRUE(RunPillow(script, dir)) << c.name << ": " << testenv::ReadFileBytes(dir + "/pillow.log");
    } else {
      ASSERT_TRUE(RunMagick({dir + "/source.ppm", "-type", "Palette", "-depth", "8", "-compress", c.magick,
                             "TIFF:" + path},
                            dir))
          << c.name << ": " << testenv::ReadFileBytes(dir + "/magick.log");
    }
    const std::string whole = testenv::ReadFileBytes(path);
    const TiffLayout layout = LayoutOf(whole);
    // Zero would mean that no colour table was found outside its entry, and the cuts below would
    // then be aimed at nothing.
    ASSERT_GT(layout.colourTableBytes, 0u) << c.name << ": the writer made no palette picture";
    ASSERT_LE(layout.colourTable + layout.colourTableBytes, whole.size()) << c.name;
    {
      testing_support::CapturedMessages boxes;
      CTiff tiff(nullptr);
      // The whole file must load without a message first, so that a refusal further down can be
      // put down to the cut.
      ASSERT_EQ(tiff.Load(path), 1) << c.name;
      EXPECT_TRUE(boxes.boxes.empty()) << c.name;
      // Read back from the written TIFF and not from the PPM, since Pillow reduces the picture to
      // 64 colours before saving it.
      const MagickFrame full = MagickPixels(path, dir, int(w), int(h));
      ASSERT_FALSE(full.rgba.empty()) << c.name;
      // The colour table holds 16-bit values, which the library and ImageMagick bring to 8 bits
      // each with its own rounding: within a step or two.
      int wrong = 0;
      for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
          const Rgb got = PixelOf(tiff.Bitmap(), int(x), int(y));
          const uint32_t have = uint32_t{got.r} << 16 | uint32_t{got.g} << 8 | got.b;
          const uint32_t want = full.Rgb(int(x), int(y));
          const bool near = std::abs(int(got.r) - int(want >> 16 & 0xFF)) <= 2 &&
                            std::abs(int(got.g) - int(want >> 8 & 0xFF)) <= 2 &&
                            std::abs(int(got.b) - int(want & 0xFF)) <= 2;
          if (!near && wrong++ < 3)
            ADD_FAILURE() << c.name << " whole at " << x << "," << y << ": " << std::hex << have << " want "
                          << full.Rgb(int(x), int(y));
        }
    }
    const uint64_t tableEnd = layout.colourTable + layout.colourTableBytes;
    // From the last byte lost to all but one lost. An 8-bit table takes 3 * 256 * 2 = 1536 bytes,
    // so the cuts keep 1535, 1527, 768 and 1 of them.
    for (const uint64_t cut : {tableEnd - 1, tableEnd - 9, layout.colourTable + layout.colourTableBytes / 2,
                               layout.colourTable + 1}) {
      const std::string what = std::string(c.name) + " cut at " + std::to_string(cut) + " of " +
                               std::to_string(whole.size()) + ", colour table at " + std::to_string(layout.colourTable);
      ASSERT_TRUE(testenv::WriteFileBytes(dir + "/cut.tif", whole.substr(0, static_cast<size_t>(cut))));
      testing_support::CapturedMessages boxes;
      CTiff tiff(nullptr);
      // A table short by a single byte is refused like one that is nearly gone; no picture with
      // partly wrong colours may appear.
      EXPECT_EQ(tiff.Load(dir + "/cut.tif"), 0) << what;
      EXPECT_TRUE(tiff.Bitmap().Empty()) << what;
      ASSERT_EQ(boxes.boxes.size(), 1u) << what;
      EXPECT_EQ(boxes.boxes[0].text, "[" + dir + "/cut.tif] cannot be shown: the file is cut short or damaged.") << what;
    }
  }
}
