// The rendered pictures (built-in face, example skin, icon), the face as the
// program gets it, and the mask tool end to end.
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QResource>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <functional>

#include "masks.h"
#include "pictures.h"
#include "skin/FacePicture.h"
#include "skin/MaskFile.h"

using artwork::Caption;
using notenlotse::MaskRect;

namespace {

// The top byte, alpha, is masked off, so only the colour counts. The limit is exact: 254, 255, 255
// is already not white, the same border the mask tool is held to in its almost white case.
bool isWhite(QRgb p) { return (p & 0xFFFFFFu) == 0xFFFFFFu; }

// Straight-line distance in 8-bit RGB, from 0 to about 441.7 between black and white. Two greys 7
// steps apart are 7 * sqrt(3) = 12.1 apart, just past the 12.0 the key test asks for.
double distance(QColor a, QColor b) {
  return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
}

// The fixed format lets images from different files be compared pixel by pixel. A file that can't
// be read gives a null image, which the size checks of the callers turn into a failure.
QImage load(const QString& path) { return QImage(path).convertToFormat(QImage::Format_RGB32); }

// A file that can't be opened and an empty one both come back empty, so callers check the size
// before they pick fields out of the bytes.
QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads four bytes, lowest first: 0x50 0x02 0 0 is 592. Each char goes through uint8_t because a
// signed char above 0x7F would spread its sign over the higher bytes, and the top byte is widened
// before its shift so that it can't run into the sign bit of an int. The caller must make sure
// that at + 3 lies inside the array.
std::uint32_t u32(const QByteArray& b, int at) {
  return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
         static_cast<std::uint8_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

// Same byte order as u32. The shift is done in int, hence the cast back to 16 bits.
std::uint16_t u16(const QByteArray& b, int at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8);
}

struct Picture {
  const char* name;
  const char* path;
};
// Every test that loops over this table holds both colourings to the same rules; the name goes
// into the trace, so a failure tells which picture broke them.
const Picture kPictures[] = {{"built-in face", FACE_BMP}, {"example skin", SKIN_BMP}};

// The pixels a caption's text covers at least half, in window pixels.
std::vector<QPoint> ink(const Caption& c) {
  // Sized like the window, not like the 157 x 480 picture, because captions are placed in window
  // pixels.
  QImage drawn(160, 473, QImage::Format_RGB32);
  drawn.fill(Qt::black);
  Caption white = c;
  // White on black turns the green channel into a measure of coverage: 128 of 255 is about half.
  // Drawn in its own colour, a black or red caption would leave hardly any green and seem to have
  // no ink.
  white.colour = Qt::white;
  QPainter painter(&drawn);
  artwork::drawCaption(painter, white);
  // Ends the drawing before the pixels are read back.
  painter.end();
  std::vector<QPoint> points;
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x)
      if (qGreen(drawn.pixel(x, y)) >= 128) points.emplace_back(x, y);
  return points;
}

// The keypad surround in the row of `y`: a gap between two keys, where the
// surround shows in every row (between the pairs, between keypad columns).
QColor casingAt(const QImage& face, int y) { return face.pixelColor(y < 331 ? 79 : 59, y); }

}  // namespace

// Checks the raw header bytes instead of loading through QImage, which would also accept other
// depths, row orders and compressed files.
TEST(RenderedPictures, AreUncompressed24BitBitmapsOfTheFaceSize) {
  for (const Picture& p : kPictures) {
    SCOPED_TRACE(p.name);
    const QByteArray b = readFile(p.path);
    // 14 bytes of file header and 40 of info header. This has to stop the test, as the field reads
    // below don't check bounds.
    ASSERT_GE(b.size(), 54);
    // Bitmap rows are padded to a multiple of four bytes: 157 * 3 = 471, plus 3 is 474, divided by
    // 4 is 118, times 4 gives 472.
    const int rowBytes = (157 * 3 + 3) / 4 * 4;
    EXPECT_EQ(b.left(2), "BM");
    EXPECT_EQ(u32(b, 2), static_cast<std::uint32_t>(b.size()));
    EXPECT_EQ(u32(b, 10), 54u);   // pixels right after the headers
    EXPECT_EQ(u32(b, 14), 40u);   // the plain bitmap info header
    EXPECT_EQ(u32(b, 18), 157u);
    EXPECT_EQ(u32(b, 22), 480u);  // positive: bottom-up rows
    EXPECT_EQ(u16(b, 26), 1);
    EXPECT_EQ(u16(b, 28), 24);
    EXPECT_EQ(u32(b, 30), 0u);    // no compression
    // 54 + 480 * 472 = 226614 bytes, so there is neither a palette nor anything after the last
    // row.
    EXPECT_EQ(b.size(), 54 + 480 * rowBytes);
  }
}

TEST(RenderedPictures, HandsetFillsItsBoxOnPureWhiteWithoutHoles) {
  for (const Picture& p : kPictures) {
    SCOPED_TRACE(p.name);
    const QImage face = load(p.path);
    ASSERT_EQ(face.size(), QSize(157, 480));
    // Starts as a null rectangle, which a union ignores, so the first non-white pixel sets it and
    // the later ones widen it.
    QRect extent;
    for (int y = 0; y < face.height(); ++y)
      for (int x = 0; x < face.width(); ++x)
        if (!isWhite(face.pixel(x, y))) extent |= QRect(x, y, 1, 1);
    // QRect corners are inclusive: columns 3 to 150 and rows 0 to 464. The mask of this picture
    // stores the same box with exclusive ends, 151 and 465, which the last test of this file
    // checks.
    EXPECT_EQ(extent, QRect(QPoint(3, 0), QPoint(150, 464)));

    // Every white pixel is background reached from the picture's edge: no
    // white inside the outline, which a mask made from it would cut out.
    std::vector<char> reached(static_cast<std::size_t>(157 * 480), 0);
    // The flood fill keeps its own stack, as recursion over a background of many thousand pixels
    // could go very deep.
    std::vector<QPoint> todo;
    // The bounds come first because neighbours may lie at -1 or one past the edge. A pixel is
    // marked before it is stored, so it enters the stack once at most and the loop below must end.
    const auto visit = [&](int x, int y) {
      if (x < 0 || y < 0 || x >= 157 || y >= 480) return;
      char& seen = reached[static_cast<std::size_t>(y * 157 + x)];
      if (seen || !isWhite(face.pixel(x, y))) return;
      seen = 1;
      todo.emplace_back(x, y);
    };
    // Seeding from the whole border means the background doesn't have to be one connected piece to
    // count as reached.
    for (int x = 0; x < 157; ++x) visit(x, 0), visit(x, 479);
    for (int y = 0; y < 480; ++y) visit(0, y), visit(156, y);
    while (!todo.empty()) {
      const QPoint at = todo.back();
      todo.pop_back();
      // Four neighbours, no diagonals: a white pixel that touches the background at a corner alone
      // still counts as a hole.
      visit(at.x() + 1, at.y()), visit(at.x() - 1, at.y()), visit(at.x(), at.y() + 1), visit(at.x(), at.y() - 1);
    }
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 157; ++x)
        ASSERT_TRUE(!isWhite(face.pixel(x, y)) || reached[static_cast<std::size_t>(y * 157 + x)]) << x << "," << y;
  }
}

TEST(RenderedPictures, BothColouringsShareOneOutline) {
  const QImage face = load(FACE_BMP), skin = load(SKIN_BMP);
  // Needed before the loops, which use the coordinates of one picture to read the other.
  ASSERT_EQ(face.size(), skin.size());
  int differing = 0, changedColour = 0;
  for (int y = 0; y < face.height(); ++y)
    for (int x = 0; x < face.width(); ++x) {
      // The comparison adds 0 or 1. Comparing whiteness instead of colour tests the outline alone.
      differing += isWhite(face.pixel(x, y)) != isWhite(skin.pixel(x, y));
      changedColour += face.pixel(x, y) != skin.pixel(x, y);
    }
  EXPECT_EQ(differing, 0);
  // More than 18840 pixels, a quarter of the picture, must have another colour; otherwise the same
  // picture given twice would pass.
  EXPECT_GT(changedColour, 157 * 480 / 4);
}

// Finds the pixels a caption really inks, then looks at what the picture shows under them.
// Position is judged pixel by pixel, readability against the mean colour of the key under the
// text.
TEST(RenderedPictures, EveryCaptionOnAKeySitsOnTheKeyAndStaysReadable) {
  for (const Picture& p : kPictures) {
    const QImage face = load(p.path);
    for (const auto& captions : {artwork::startCaptions(), artwork::guideCaptions()}) {
      for (const Caption& c : captions) {
        if (!artwork::onKey(c)) continue;
        SCOPED_TRACE(std::string(p.name) + ", " + c.name + " \"" + c.text.toStdString() + "\"");
        const auto points = ink(c);
        // An empty list would make the mean below a division by zero.
        ASSERT_FALSE(points.empty());
        double r = 0, g = 0, b = 0;
        for (const QPoint& at : points) {
          const QColor under = face.pixelColor(at);
          // The surround is taken from the same row, so a shade that changes from top to bottom
          // doesn't blur the comparison. Ink that slips off the key into the gap gets a distance
          // near 0 and fails.
          EXPECT_GT(distance(under, casingAt(face, at.y())), 12.0) << "ink at " << at.x() << "," << at.y();
          r += under.redF(), g += under.greenF(), b += under.blueF();
        }
        const auto n = static_cast<double>(points.size());
        const QColor key = QColor::fromRgbF(float(r / n), float(g / n), float(b / n));
        // The guidance marks the key to press in red, which can't stand out
        // as much from a dark key as white and yellow do.
        EXPECT_GE(artwork::contrast(c.colour, key), c.colour == artwork::kRed ? 3.0 : 4.5);
      }
    }
  }
}

TEST(RenderedPictures, StripBelowTheKeypadCarriesItsCaptionsReadably) {
  for (const Picture& p : kPictures) {
    const QImage face = load(p.path);
    for (const Caption& c : artwork::startCaptions()) {
      if (QString::fromLatin1(c.name) != "Label18" && QString::fromLatin1(c.name) != "Label19") continue;
      SCOPED_TRACE(std::string(p.name) + ", " + c.name);
      // Unlike on the keys, every inked pixel has to reach the limit by itself; a mean could hide
      // one bright spot behind a letter.
      for (const QPoint& at : ink(c))
        EXPECT_GE(artwork::contrast(c.colour, face.pixelColor(at)), c.colour == artwork::kRed ? 3.0 : 4.5)
            << "at " << at.x() << "," << at.y();
    }
  }
}

// Looks at the display twice: under the ink of the black captions, then over whole rectangles, so
// that places the start texts leave blank are held to the same limit. QRect takes a width and its
// right() is inclusive: 43 with width 73 covers columns 43 to 115.
TEST(RenderedPictures, DisplayIsLightUnderItsTextAndBar) {
  for (const Picture& p : kPictures) {
    SCOPED_TRACE(p.name);
    const QImage face = load(p.path);
    for (const Caption& c : artwork::startCaptions()) {
      if (c.colour != artwork::kBlack) continue;
      for (const QPoint& at : ink(c)) EXPECT_GE(artwork::contrast(Qt::black, face.pixelColor(at)), 7.0);
    }
    // Label1 and Label15 over their whole width, and the bar.
    for (const QRect& r : {QRect(43, 189, 73, 36), QRect(31, 221, 97, 24), QRect(31, 236, 94, 9)})
      for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
          ASSERT_GE(artwork::contrast(Qt::black, face.pixelColor(x, y)), 7.0) << x << "," << y;
  }
}

TEST(RenderedPictures, AntennaRisesUnderItsImage) {
  for (const Picture& p : kPictures) {
    SCOPED_TRACE(p.name);
    const QImage face = load(p.path);
    // Above the casing only the antenna shows, inside x = 32..48.
    for (int y = 0; y < 70; ++y) {
      int inside = 0;
      for (int x = 0; x < face.width(); ++x) {
        if (isWhite(face.pixel(x, y))) continue;
        ++inside;
        EXPECT_TRUE(x >= 32 && x < 49) << x << "," << y;
      }
      // With at least four non-white pixels in each of the 70 rows, the antenna has no gap between
      // the picture's top and the casing.
      EXPECT_GE(inside, 4) << "row " << y;
    }
  }
}

TEST(BuiltInFace, AtRatioOneIsTheRenderedBitmap) {
  const QPixmap face = notenlotse::builtInFace(1.0);
  EXPECT_EQ(face.size(), QSize(157, 480));
  // Both sides are brought to one format first, so a difference in pixel format or alpha alone
  // doesn't count.
  EXPECT_EQ(face.toImage().convertToFormat(QImage::Format_RGB32), load(FACE_BMP));
  // Drawn from the program's own data: no decoded copy held at start-up.
  EXPECT_EQ(face.toImage().constBits(), QResource(QStringLiteral(":/notenlotse/face.argb")).data());
}

// Compares sizes, then the look at normal size, then the margins at full resolution. Ratio 1.5 is
// the case with rounding: 157 * 1.5 = 235.5 must become 236.
TEST(BuiltInFace, AboveRatioOneIsDrawnSharpAtTheSameWindowSize) {
  const QImage reference = load(FACE_BMP);
  for (const qreal ratio : {2.0, 1.5, 4.0}) {
    SCOPED_TRACE(ratio);
    const QPixmap face = notenlotse::builtInFace(ratio);
    EXPECT_EQ(face.devicePixelRatio(), ratio);
    EXPECT_EQ(face.width(), static_cast<int>(std::ceil(157 * ratio)));
    EXPECT_EQ(face.height(), static_cast<int>(std::ceil(480 * ratio)));
    // Rounding up leaves a little extra: 236 / 1.5 = 157.33, hence the tolerance.
    EXPECT_NEAR(face.deviceIndependentSize().width(), 157.0, 1.0);
    EXPECT_NEAR(face.deviceIndependentSize().height(), 480.0, 1.0);
    // The same picture as the bitmap when brought back to window pixels.
    const QImage back = face.toImage().scaled(157, 480, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 157; ++x) sum += distance(back.pixelColor(x, y), reference.pixelColor(x, y));
    // A mean over all pixels, because scaling back smooths the edges and an exact match can't be
    // expected there.
    EXPECT_LT(sum / (157 * 480), 4.0);
    // White beyond the handset's box.
    const QImage hi = face.toImage();
    for (int y = 0; y < hi.height(); ++y) {
      ASSERT_TRUE(isWhite(hi.pixel(0, y)));
      // The handset's box ends at x = 151 in window pixels. At ratio 1.5 that is 226.5, and the
      // column checked is 226 + 1 = 227, the first one wholly outside.
      ASSERT_TRUE(isWhite(hi.pixel(static_cast<int>(151 * ratio) + 1, y)));
    }
  }
}

TEST(Icon, IsAGreyHandsetOf32PixelsIn256Colours) {
  const QIcon icon = notenlotse::programIcon();
  const QImage png(QStringLiteral(":/notenlotse/icon.png"));
  // 32 pixels as drawn for that size; larger ones from the vector source.
  EXPECT_EQ(icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32),
            png.convertToFormat(QImage::Format_ARGB32));
  // An address comparison as for the built-in face: the small icon must use the resource's bytes
  // in place.
  EXPECT_EQ(icon.pixmap(QSize(32, 32)).toImage().constBits(), QResource(QStringLiteral(":/notenlotse/icon.argb")).data());
  EXPECT_EQ(icon.pixmap(QSize(128, 128)).size(), QSize(128, 128));
  ASSERT_EQ(png.size(), QSize(32, 32));
  EXPECT_EQ(png.format(), QImage::Format_Indexed8);
  EXPECT_LE(png.colorCount(), 256);
  EXPECT_EQ(qAlpha(png.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(png.pixel(31, 31)), 0);
  // The casing beside the keypad: opaque grey.
  const QColor casing = png.pixelColor(8, 22);
  EXPECT_EQ(casing.alpha(), 255);
  // The gap between the strongest and weakest channel measures how colourful a pixel is. 120, 124,
  // 130 has a gap of 10 and passes as grey.
  EXPECT_LT(std::max({casing.red(), casing.green(), casing.blue()}) - std::min({casing.red(), casing.green(), casing.blue()}), 16);
}

// ---------------------------------------------------------------------------
// notenlotse-mask

namespace {

struct ToolRun {
  // Stands for a run without a normal end; it differs from 0, 1 and 2, the codes the tests expect.
  int exitCode = -1;
  QString err;
};

ToolRun runTool(const QStringList& args) {
  QProcess p;
  // The arguments go as a list without a shell, so blanks and other special characters in a path
  // need no quoting.
  p.start(QStringLiteral(MASK_TOOL), args);
  p.waitForFinished(60000);
  // An exit code means something after a normal exit only, so a crash is reported as -1.
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

// Checks a written mask file against the picture it was made from: header
// fields, and rectangles in bands covering exactly the non-white pixels.
void expectMaskOf(const QImage& picture, const QByteArray& file) {
  // 4 bytes of length and 32 of header, the part read field by field below. A failed ASSERT leaves
  // this helper only; the calling test goes on.
  ASSERT_GE(file.size(), 36);
  const std::uint32_t count = u32(file, 12);
  // The length doesn't count its own four bytes. With one rectangle the file has 4 + 32 + 16 = 52
  // bytes and the length says 48.
  EXPECT_EQ(u32(file, 0), static_cast<std::uint32_t>(file.size() - 4));
  EXPECT_EQ(u32(file, 0), 32 + 16 * count);
  EXPECT_EQ(u32(file, 4), 32u);
  EXPECT_EQ(u32(file, 8), 1u);
  EXPECT_EQ(u32(file, 16), 16 * count);

  QRect inside;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (!isWhite(picture.pixel(x, y))) inside |= QRect(x, y, 1, 1);
  EXPECT_EQ(static_cast<int>(u32(file, 20)), inside.left());
  EXPECT_EQ(static_cast<int>(u32(file, 24)), inside.top());
  // QRect::right() is the last column inside, while the file stores the first one outside, hence
  // the + 1 here and for the bottom.
  EXPECT_EQ(static_cast<int>(u32(file, 28)), inside.right() + 1);
  EXPECT_EQ(static_cast<int>(u32(file, 32)), inside.bottom() + 1);

  const auto rects = masks::parseMask(
      std::span(reinterpret_cast<const std::uint8_t*>(file.constData()), static_cast<std::size_t>(file.size())));
  ASSERT_TRUE(rects.has_value());
  ASSERT_EQ(rects->size(), count);
  // A count per pixel instead of a flag, so that overlapping rectangles show up as 2 in the final
  // loop.
  std::vector<int> cover(static_cast<std::size_t>(picture.width() * picture.height()), 0);
  for (std::size_t i = 0; i < rects->size(); ++i) {
    const MaskRect& r = (*rects)[i];
    // Has to stop here on failure, since the edges are used as indexes into cover right after.
    ASSERT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= picture.width() && r.bottom <= picture.height());
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) ++cover[static_cast<std::size_t>(y * picture.width() + x)];
    if (i > 0) {
      const MaskRect& a = (*rects)[i - 1];
      // The next rectangle either starts further down or continues the same band to the right. The
      // strict a.right < r.left also demands a gap: two runs that touch must have been merged into
      // one.
      EXPECT_TRUE(a.top < r.top || (a.top == r.top && a.bottom == r.bottom && a.right < r.left)) << "rect " << i;
    }
  }
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      ASSERT_EQ(cover[static_cast<std::size_t>(y * picture.width() + x)], isWhite(picture.pixel(x, y)) ? 0 : 1)
          << x << "," << y;
}

QImage whitePicture(int w, int h, QImage::Format format = QImage::Format_RGB32) {
  QImage img(w, h, format);
  // A new QImage holds uninitialised pixels until it is filled.
  img.fill(Qt::white);
  return img;
}

}  // namespace

// GoogleTest makes a new fixture for each test, so every test works in a folder of its own, which
// QTemporaryDir deletes when the test ends.
class MaskTool : public ::testing::Test {
 protected:
  QString path(const QString& name) const { return dir_.filePath(name); }
  QTemporaryDir dir_;
};

TEST_F(MaskTool, OutlineOfSmallPictures) {
  struct Case {
    const char* name;
    const char* file;
    std::function<QImage()> make;
  };
  const std::vector<Case> cases = {
      {"oval, smoothed edges", "oval.bmp",
       [] {
         // Smoothing leaves light grey pixels along the edge; they aren't pure white and so belong
         // to the outline.
         QImage img = whitePicture(23, 13);
         QPainter p(&img);
         p.setRenderHint(QPainter::Antialiasing);
         p.setBrush(QColor(60, 60, 60));
         p.setPen(Qt::NoPen);
         p.drawEllipse(QRectF(2.3, 1.6, 18, 10));
         return img;
       }},
      {"ring with a white hole", "ring.bmp",
       [] {
         QImage img = whitePicture(9, 9);
         QPainter p(&img);
         p.fillRect(1, 1, 7, 7, Qt::darkBlue);
         // The 3 x 3 hole is closed in on all sides and still has to be left out: the tool goes by
         // colour, not by whether the white reaches the edge.
         p.fillRect(3, 3, 3, 3, Qt::white);
         return img;
       }},
      {"almost white is inside", "fast-weiss.png",
       [] {
         QImage img = whitePicture(5, 3);
         // One channel a single step below 255 is enough to be inside, tried here in red and below
         // in blue.
         img.setPixel(1, 1, qRgb(254, 255, 255));
         img.setPixel(4, 2, qRgb(255, 255, 254));
         return img;
       }},
      {"wider than the window", "breit.bmp",
       [] {
         QImage img = whitePicture(200, 4);
         // The run reaches the last column, 199, so the right bound must be 200. Nothing may be
         // cut to the window's width when the mask is written.
         for (int x = 150; x < 200; ++x) img.setPixel(x, 2, qRgb(0, 0, 0));
         img.setPixel(0, 0, qRgb(10, 10, 10));
         return img;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage picture = c.make();
    ASSERT_TRUE(picture.save(path(c.file)));
    // A mask name for each picture, so that no case can pass on the file an earlier one left
    // behind.
    const QString mask = path(QString::fromLatin1(c.file) + ".msk");
    const ToolRun run = runTool({path(c.file), mask});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Expects what the saved file holds, not the image in memory, as that is what the tool was
    // given.
    expectMaskOf(load(path(c.file)), readFile(mask));
  }
}

TEST_F(MaskTool, TransparentPixelsAreOutside) {
  QImage img(6, 4, QImage::Format_ARGB32);
  img.fill(qRgba(0, 0, 0, 0));  // transparent black
  img.setPixel(2, 1, qRgba(200, 0, 0, 255));
  img.setPixel(3, 1, qRgba(200, 0, 0, 255));
  // Half transparent still counts as inside.
  img.setPixel(5, 3, qRgba(0, 0, 0, 128));
  ASSERT_TRUE(img.save(path("durchsichtig.png")));
  ASSERT_EQ(runTool({path("durchsichtig.png"), path("d.msk")}).exitCode, 0);
  const auto outline = masks::loadMask(path("d.msk").toStdString()).outline;
  // The two neighbours in row 1 form one rectangle, {2, 1, 4, 2}, with right and bottom exclusive.
  EXPECT_EQ(outline, (std::vector<MaskRect>{{2, 1, 4, 2}, {5, 3, 6, 4}}));
}

// Tries every unusable picture twice: with no mask file there, which must not appear, and with an
// old one, which must survive.
TEST_F(MaskTool, WritesNothingForAPictureItCannotUse) {
  QFile text(path("text.bmp"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("Dies ist kein Bild.\n");
  text.close();
  ASSERT_TRUE(whitePicture(10, 10).save(path("weiss.bmp")));

  const struct {
    const char* picture;
    const char* message;
  } cases[] = {
      {"fehlt.bmp", "kann nicht gelesen werden"},
      {"text.bmp", "kann nicht gelesen werden"},
      {"weiss.bmp", "ganz weiß"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture);
    const ToolRun fresh = runTool({path(c.picture), path("neu.msk")});
    EXPECT_EQ(fresh.exitCode, 1);
    // The message has letters beyond ASCII, so both sides are decoded from UTF-8 before they are
    // compared.
    EXPECT_TRUE(fresh.err.contains(QString::fromUtf8(c.message))) << fresh.err.toStdString();
    EXPECT_TRUE(fresh.err.contains(QStringLiteral("keine Maskendatei geschrieben"))) << fresh.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("neu.msk")));

    QFile old(path("alt.msk"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("alt");
    old.close();
    EXPECT_EQ(runTool({path(c.picture), path("alt.msk")}).exitCode, 1);
    // The old content must be intact byte for byte, so the tool may not open and empty the target
    // before it knows the picture is usable.
    EXPECT_EQ(readFile(path("alt.msk")), "alt");
  }
}

TEST_F(MaskTool, ReportsAMaskFileItCannotWrite) {
  QImage img = whitePicture(4, 4);
  // One black pixel makes the picture usable, which leaves the missing folder as the reason to
  // fail.
  img.setPixel(1, 1, qRgb(0, 0, 0));
  ASSERT_TRUE(img.save(path("bild.bmp")));
  const ToolRun run = runTool({path("bild.bmp"), path("kein/ordner/skin.msk")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains(QStringLiteral("kann nicht geschrieben werden"))) << run.err.toStdString();
}

TEST_F(MaskTool, WrongCallShowsUsage) {
  // No, one and three arguments. The names needn't exist, because the number of arguments alone
  // makes the call wrong; exit code 2 sets this apart from the failures with 1.
  for (const QStringList& args : {QStringList{}, QStringList{"a.bmp"}, QStringList{"a", "b", "c"}}) {
    const ToolRun run = runTool(args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("Aufruf: notenlotse-mask [--] BILD MASKENDATEI")));
  }
}

TEST_F(MaskTool, MaskOfTheBuiltInFaceIsAcceptedByTheReader) {
  ASSERT_EQ(runTool({QStringLiteral(FACE_BMP), path("skin.msk")}).exitCode, 0);
  const QByteArray file = readFile(path("skin.msk"));
  expectMaskOf(load(FACE_BMP), file);
  const auto loaded = masks::loadMask(path("skin.msk").toStdString());
  ASSERT_TRUE(loaded.opened);
  ASSERT_TRUE(loaded.outline.has_value());
  // The box of the handset as left, top, right and bottom, the last two exclusive.
  EXPECT_EQ(u32(file, 20), 3u);
  EXPECT_EQ(u32(file, 24), 0u);
  EXPECT_EQ(u32(file, 28), 151u);
  EXPECT_EQ(u32(file, 32), 465u);
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests needs no windowing system.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  // Created after InitGoogleTest has taken its own flags out of argv, and before any test runs,
  // because pixmaps and text drawing need the application object.
  QGuiApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
