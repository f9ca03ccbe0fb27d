// Start-up's skin files beside the executable: the outline from skin.msk,
// the picture from skin.bmp, and the error box for a picture that won't load;
// the user's data folder when the executable's folder has no skin.bmp; the
// built-in face's own outline, installed with the program, where neither has
// any skin file.
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QRegion>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <span>
#include <stdexcept>
#include <sys/stat.h>

#include "helpers.h"
#include "skin/BitmapFile.h"
#include "skin/FacePicture.h"
#include "skin/MaskFile.h"
#include "skin/SkinFolder.h"
#include "test_table.h"

using namespace notenlotse;

namespace {

// This is the colour the picture rows expect wherever skin.bmp covers nothing: the whole window
// for a file of 0 bytes, and the rest of it beside a picture smaller than the window.
const QColor teal(0, 128, 128);

// MaskRect holds left, top, right and bottom, with the right and bottom edges outside the
// rectangle, whereas QRect and QRegion take a width and a height. So {3, 0, 151, 465} here is
// QRegion(3, 0, 148, 465) in the checks.
QByteArray maskBytes(const std::vector<MaskRect>& rects) {
  const std::vector<std::uint8_t> b = writeMask(rects);
  return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

// The lowest byte goes first whatever the machine's own byte order: 0x7FFFFFFF becomes FF FF FF
// 7F.
QByteArray le32(std::uint32_t v) {
  QByteArray b(4, '\0');
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>(v >> (8 * i));
  return b;
}

// Qt's own BMP writer makes the file, so tests that use it don't depend on the headers put
// together by hand in bmpFile().
QByteArray bmp(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_RGB888);
  image.fill(colour);
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return out;
}

// The low half comes first in le32(), so its first two bytes are the 16-bit value.
QByteArray le16(std::uint16_t v) { return le32(v).left(2); }

// Colours as a BMP stores them: blue, green, red, then a spare byte.
QByteArray bgra(QColor c) { return QByteArray() + char(c.blue()) + char(c.green()) + char(c.red()) + '\0'; }

// A BMP file put together field by field, with a 40-byte info header unless
// `info` is given; `extra` is what lies between the headers and the pixels
// (colour masks, palette).
struct BmpFields {
  // Signed, because a negative height is valid in a BMP and means that the rows are stored from
  // the top down. bmpFile() casts it to unsigned, which turns -2 into 0xFFFFFFFE, the same 32
  // bits.
  std::int32_t width = 2, height = 2;
  std::uint16_t bits = 24;
  std::uint32_t compression = 0;
  std::uint32_t colours = 0;
  QByteArray extra, pixels;
  QByteArray info;  // empty: the 40-byte one from the fields above
};

// The callback changes the fields first; only then are the sizes and the pixel offset worked out,
// so they always agree with `info`, `extra` and `pixels`. A file with a deliberate contradiction
// is made afterwards with patched(), or by giving a colour count that does not match `extra`.
QByteArray bmpFile(const std::function<void(BmpFields&)>& set) {
  BmpFields f;
  set(f);
  const QByteArray info = !f.info.isEmpty() ? f.info
      : le32(40) + le32(static_cast<std::uint32_t>(f.width)) + le32(static_cast<std::uint32_t>(f.height)) + le16(1) +
        le16(f.bits) + le32(f.compression) + le32(static_cast<std::uint32_t>(f.pixels.size())) + le32(2835) +
        le32(2835) + le32(f.colours) + le32(0);
  // 14 is the size of the file header. With the 40-byte info header and no `extra` the pixels
  // start at 54; two rows of 24-bit pixels, 8 bytes each, then make a file of 70 bytes.
  const auto offset = static_cast<std::uint32_t>(14 + info.size() + f.extra.size());
  return QByteArray("BM") + le32(offset + static_cast<std::uint32_t>(f.pixels.size())) + le32(0) + le32(offset) +
         info + f.extra + f.pixels;
}

// Overwrites as many bytes as it is given, so everything behind them keeps its place. `file` is a
// copy, and one good file can serve many rows. The places used below are fixed by the BMP format:
// 2 file size, 10 pixel offset, 14 info header size, 18 width, 22 height, 26 planes, 28 bits a
// pixel, 30 compression, 34 image size.
QByteArray patched(QByteArray file, int at, QByteArray bytes) {
  file.replace(at, bytes.size(), bytes);
  return file;
}

// 40 x 30 blue pixels, 24 bits each, as Qt writes them.
QByteArray blueBmp() { return bmp(40, 30, Qt::blue); }

// The rectangles are given as x, y, width and height and are united, so overlaps or a different
// order give an equal region.
QRegion region(std::initializer_list<QRect> rects) {
  QRegion r;
  for (const QRect& rect : rects) r += rect;
  return r;
}

QImage shot(TForm1& f) { return f.grab().toImage(); }

// An environment variable set (or, for a null value, unset) for one test.
class Env {
 public:
  // `had_` is read before the variable is touched, which the order of the members guarantees. A
  // null value unsets the variable, while an empty one sets it to nothing; userSkinFolder_data()
  // has a row for each. The name is kept as a pointer only, so it must outlive the object, as the
  // string literals used here do.
  Env(const char* name, const QString& value) : name_(name), had_(qEnvironmentVariableIsSet(name)) {
    before_ = qgetenv(name);
    if (value.isNull()) qunsetenv(name);
    else qputenv(name, QFile::encodeName(value));
  }
  // Runs also when a failed QVERIFY or QCOMPARE returns early, so the change does not leak into
  // the next test. A variable that was unset before is unset again instead of being left empty.
  ~Env() {
    if (had_) qputenv(name_, before_);
    else qunsetenv(name_);
  }
  // A copy would put the old value back a second time, possibly after somebody else had changed
  // the variable.
  Env(const Env&) = delete;
  Env& operator=(const Env&) = delete;

 private:
  const char* name_;
  bool had_;
  QByteArray before_;
};

// Which folder a skin file comes from, in the table of skinFolders():
// Installed is the built-in face's outline that comes with the program.
enum Source { None, Exe, User, Installed };

}  // namespace

// Lets the enum travel through the test table, which stores its values as QVariant. The macro
// specialises a Qt template and therefore has to stand outside every namespace. The values also
// serve as array indexes in skinFolders(), so their order matters.
Q_DECLARE_METATYPE(Source)

class SkinsTest : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test runs the slots in the order they are declared. A slot ending in _data is not a test of
  // its own: it fills the table, and the slot of the same name then runs once for each row.
  void outline_data();
  void outline();
  void picture_data();
  void picture();
  void badPictureKeepsFaceAndOutline();
  void pictureHeaders_data();
  void pictureHeaders();
  void maskThatIsNoFile_data();
  void maskThatIsNoFile();
  void examplesSkinLoads();
  void builtFaceOutlineFitsTheFace();
  void workingFolderIsNotUsed();
  void userSkinFolder_data();
  void userSkinFolder();
  void skinFolders_data();
  void skinFolders();
  void userPictureFailsAlike();
  void pictureLoaderMessages();
  void errorBox_data();
  void errorBox();
};

// An empty region as the expected mask means that the window has no outline at all. A damaged file
// has to end there as a whole; no row expects a part of its rectangles to be used.
void SkinsTest::outline_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QRegion>("mask");

  const QRegion none;
  QTest::newRow("0 bytes") << QByteArray() << none;
  QTest::newRow("3 bytes") << QByteArray("\x20\0\0", 3) << none;
  QTest::newRow("length 0") << QByteArray(4, '\0') << none;
  // The file consists of these four bytes alone but announces almost 4 GB, so the length must be
  // compared with what is there before it is used.
  QTest::newRow("length beyond the file") << le32(0xFFFFFFF0u) << none;
  // 16 bytes are the four coordinates of the last rectangle. The header still counts two, and the
  // intact first one must not be used by itself.
  QTest::newRow("one rectangle short") << maskBytes({{0, 0, 50, 50}, {10, 60, 100, 70}}).chopped(16) << none;
  QByteArray wrongType = maskBytes({{0, 0, 50, 50}});
  // Byte 8 is the lowest byte of the region type: the length and the header size, four bytes each,
  // come before it, as the row "no rectangle" spells out. The value 1 stands for rectangles.
  wrongType[8] = 2;
  QTest::newRow("region type not rectangles") << wrongType << none;
  // The fields are the length of what follows, the header size, the type, the count of rectangles,
  // the size of their data, and 16 bytes for the bounds. The file is complete and consistent, yet
  // it must not leave a window with nothing visible.
  QTest::newRow("no rectangle") << le32(32) + le32(32) + le32(1) + le32(0) + le32(0) + QByteArray(16, '\0') << none;
  // The window is 160 by 473 pixels. The first rectangle starts at x = 200 and the second at y =
  // 500, so clipping leaves nothing, and that has to mean no outline, not an invisible window.
  QTest::newRow("all outside the window") << maskBytes({{200, 0, 300, 100}, {0, 500, 10, 600}}) << none;
  QTest::newRow("bands") << maskBytes({{26, 0, 128, 1}, {22, 1, 131, 2}, {3, 2, 151, 465}})
                         << region({{26, 0, 102, 1}, {22, 1, 109, 1}, {3, 2, 148, 463}});
  // A checkerboard of single pixels is 80 pieces a row, 37 840 in all.
  std::vector<MaskRect> checkerboard, stripes;
  // No two of these pixels touch along an edge, so a region cannot merge them into larger
  // rectangles. Even rows start at x = 0 and odd ones at x = 1, which gives 80 pixels in either
  // case, and 473 x 80 = 37 840.
  for (int y = 0; y < 473; ++y)
    for (int x = y % 2; x < 160; x += 2) checkerboard.push_back({x, y, x + 1, y + 1});
  QTest::newRow("too many pieces for the window system") << maskBytes(checkerboard) << none;
  // Every other row of single pixels: 18 960 pieces.
  for (int y = 0; y < 473; y += 2)
    for (int x = 0; x < 160; x += 2) stripes.push_back({x, y, x + 1, y + 1});
  QRegion dots;
  {
    // setRects() takes the pieces as they are instead of uniting them one by one. It requires them
    // sorted by row, then from left to right, without overlap, and the loops above produce them in
    // that order.
    std::vector<QRect> pieces;
    for (const MaskRect& r : stripes) pieces.emplace_back(r.left, r.top, 1, 1);
    dots.setRects(pieces.data(), static_cast<int>(pieces.size()));
  }
  QTest::newRow("many pieces, still taken") << maskBytes(stripes) << dots;
  // The lowest 32-bit number has to be written as a subtraction, because 2147483648 does not fit
  // an int. The width of this rectangle doesn't fit one either, so it must be clipped to the
  // window before right minus left is taken.
  QTest::newRow("reaching past the window")
      << maskBytes({{-2147483647 - 1, -5, 2147483647, 100}}) << region({{0, 0, 160, 100}});
}

// A faulty outline is passed over in silence: the box must stay unused in every row, unlike with a
// faulty picture.
void SkinsTest::outline() {
  QFETCH(QByteArray, file);
  QFETCH(QRegion, mask);
  QTemporaryDir exe;
  gui::writeFile(exe.filePath(QStringLiteral("skin.msk")), file);
  gui::Windows w(exe.path() + QLatin1Char('/'));
  gui::BoxRecorder& box = w.box;
  QVERIFY(box.texts.isEmpty());
  QCOMPARE(w.form1->mask(), mask);
}

void SkinsTest::picture_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QPoint>("at");
  QTest::addColumn<QColor>("colour");
  // An empty file counts as an empty picture, not as a bad one: there is no message, and the
  // built-in face does not come back either.
  QTest::newRow("0 bytes: only teal") << QByteArray() << QPoint(80, 120) << teal;
  // (159, 472) is the window's last pixel, so the picture is shown unscaled from its top-left
  // corner and fills the window.
  QTest::newRow("larger: its top-left part") << bmp(300, 600, Qt::blue) << QPoint(159, 472) << QColor(Qt::blue);
  QTest::newRow("smaller: picture") << bmp(50, 60, Qt::blue) << QPoint(49, 59) << QColor(Qt::blue);
  // The picture ends at x = 49 and y = 59. (49, 59) above is its last pixel and this point lies
  // outside it, which together show that it is neither stretched nor repeated.
  QTest::newRow("smaller: teal beyond") << bmp(50, 60, Qt::blue) << QPoint(50, 100) << teal;
}

void SkinsTest::picture() {
  QFETCH(QByteArray, file);
  QFETCH(QPoint, at);
  QFETCH(QColor, colour);
  QTemporaryDir exe;
  gui::writeFile(exe.filePath(QStringLiteral("skin.bmp")), file);
  gui::Windows w(exe.path() + QLatin1Char('/'));
  gui::BoxRecorder& box = w.box;
  QVERIFY(box.texts.isEmpty());
  QCOMPARE(shot(*w.form1).pixelColor(at), colour);
  // The labels stay where they are, over whatever the picture is.
  QCOMPARE(w.form1->Label18->pos(), QPoint(120, 438));
}

// The two skin files are independent in failure: the picture that won't load is reported once and
// the built-in face stays, while the good outline beside it still takes effect.
void SkinsTest::badPictureKeepsFaceAndOutline() {
  QTemporaryDir exe;
  gui::writeFile(exe.filePath(QStringLiteral("skin.bmp")), QByteArray("Das ist kein Bild.\n"));
  gui::writeFile(exe.filePath(QStringLiteral("skin.msk")), maskBytes({{3, 0, 151, 465}}));
  gui::Windows w(exe.path() + QLatin1Char('/'));
  gui::BoxRecorder& box = w.box;
  // The loader itself throws this text without the full stop, as pictureLoaderMessages() checks;
  // it is there by the time the box is recorded.
  QCOMPARE(box.texts, QStringList{QStringLiteral("Bitmap image is not valid.")});
  QCOMPARE(box.captions, QStringList{QStringLiteral("Notenlotse")});
  QCOMPARE(w.form1->mask(), QRegion(3, 0, 148, 465));
  // The built-in face is asked for at the window's own pixel ratio, since the comparison covers
  // the whole image and not a single pixel.
  QCOMPARE(w.form1->CoolForm1->Picture.Graphic().toImage(), builtInFace(w.form1->devicePixelRatioF()).toImage());

  // A picture that looks like a bitmap at first and is not one fails alike.
  QTemporaryDir exe2;
  gui::writeFile(exe2.filePath(QStringLiteral("skin.bmp")), QByteArray("BM\x10\0\0\0kaputt", 12));
  gui::BoxRecorder& box2 = w.box;
  gui::Windows w2(exe2.path() + QLatin1Char('/'));
  QCOMPARE(box2.texts, QStringList{QStringLiteral("Bitmap image is not valid.")});
}

void SkinsTest::pictureHeaders_data() {
  // A valid kind shows `top` at the picture's top-left pixel and `below` one
  // row further down; a broken one gives the box and the built-in face. Two
  // rows go through the window, the others through the check and the
  // decoder it uses.
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<bool>("valid");
  QTest::addColumn<QColor>("top");
  QTest::addColumn<QColor>("below");
  const QColor blue(Qt::blue), red(Qt::red);
  // 31 << 3 is 248: the expected colour has the five bits moved to the top and the three low ones
  // left at zero, not stretched to 255.
  const QColor blue16(0, 0, 31 << 3);  // five bits of blue
  // A BMP row is filled up to a multiple of four bytes: two pixels of three bytes make 6, so two
  // zero bytes follow.
  const QByteArray blueRow24 = bgra(blue).left(3) + bgra(blue).left(3) + QByteArray(2, '\0');
  const QByteArray redRow24 = bgra(red).left(3) + bgra(red).left(3) + QByteArray(2, '\0');
  // Each pixel is 0x001F, the five lowest bits, which mean blue in 5-5-5 and in 5-6-5 alike. Two
  // such pixels are four bytes, so the rows need no filling.
  const QByteArray blue555("\x1f\0\x1f\0\x1f\0\x1f\0", 8);
  // Colour 0 is blue and colour 1 red, so a decoder that picks the wrong entry shows up in the
  // result.
  const QByteArray palette = bgra(blue) + bgra(red);
  const QByteArray masks565 = le32(0xF800) + le32(0x07E0) + le32(0x001F);
  const QByteArray masks888 = le32(0xFF0000) + le32(0xFF00) + le32(0xFF);
  // Two rows of four bytes. Two pixels take 1 byte at 1 or 4 bits and 2 bytes at 8 bits, and each
  // is filled up to four, so the same eight bytes suit all three depths.
  const QByteArray colour0(8, '\0');
  // Runs of two pixels of colour 0, end of line, ...; end of picture.
  const QByteArray runs("\x02\x00\x00\x00\x02\x00\x00\x01", 8);
  // 2 x 2 pixels with the palette above, or with colours in the pixels.
  const auto indexed = [&](std::uint16_t bits, std::uint32_t compression, const QByteArray& pixels,
                           std::uint32_t colours = 2) {
    return bmpFile([&](BmpFields& f) {
      f.bits = bits;
      f.compression = compression;
      f.colours = colours;
      f.extra = palette;
      f.pixels = pixels;
    });
  };
  const auto direct = [&](std::uint16_t bits, std::uint32_t compression, const QByteArray& masks,
                          const QByteArray& pixels) {
    return bmpFile([&](BmpFields& f) {
      f.bits = bits;
      f.compression = compression;
      f.extra = masks;
      f.pixels = pixels;
    });
  };

  QTest::newRow("24 bits, as Qt writes it") << blueBmp() << true << blue << blue;
  QTest::newRow("1 bit") << indexed(1, 0, colour0) << true << blue << blue;
  QTest::newRow("4 bits") << indexed(4, 0, colour0) << true << blue << blue;
  QTest::newRow("8 bits") << indexed(8, 0, colour0) << true << blue << blue;
  QTest::newRow("8 bits, palette of 256 colours")
      << bmpFile([&](BmpFields& f) {
           // `colours` stays 0 here, which at 8 bits means the full 256. The palette therefore
           // needs 256 x 4 = 1024 bytes, and the pixels start at 14 + 40 + 1024 = 1078.
           f.bits = 8;
           f.extra = palette + QByteArray(254 * 4, '\0');
           f.pixels = colour0;
         })
      << true << blue << blue;
  QTest::newRow("16 bits, 5-5-5") << direct(16, 0, {}, blue555) << true << blue16 << blue16;
  QTest::newRow("16 bits, bit fields 5-6-5") << direct(16, 3, masks565, blue555) << true << blue16 << blue16;
  QTest::newRow("24 bits") << direct(24, 0, {}, blueRow24 + blueRow24) << true << blue << blue;
  QTest::newRow("24 bits, top-down")
      << bmpFile([&](BmpFields& f) {
           // With a negative height the first row stored is the top one, so blue is above red.
           // Read from the bottom up, as usual, the two would change places.
           f.height = -2;
           f.pixels = blueRow24 + redRow24;
         })
      << true << blue << red;
  QTest::newRow("32 bits") << direct(32, 0, {}, bgra(blue).repeated(4)) << true << blue << blue;
  QTest::newRow("32 bits, bit fields") << direct(32, 3, masks888, bgra(blue).repeated(4)) << true << blue << blue;
  QTest::newRow("RLE, 8 bits") << indexed(8, 1, runs) << true << blue << blue;
  // The same runs serve both depths: a count of 2 followed by 00 is two pixels of colour 0,
  // whether the second byte holds one 8-bit index or two 4-bit ones.
  QTest::newRow("RLE, 4 bits") << indexed(4, 2, runs) << true << blue << blue;
  QTest::newRow("OS/2 header of 12 bytes")
      << bmpFile([&](BmpFields& f) {
           f.pixels = blueRow24 + blueRow24;
           // This older header has only 16-bit width, height, planes and depth after its own size:
           // 4 + 4 x 2 = 12 bytes. The pixels thus start at 26.
           f.info = le32(12) + le16(2) + le16(2) + le16(1) + le16(24);
         })
      << true << blue << blue;
  // Version 5 header: masks with alpha, colour space sRGB, no profile.
  const QByteArray v5 = le32(124) + le32(2) + le32(2) + le16(1) + le16(32) + le32(3) + le32(16) + le32(2835) +
                        le32(2835) + le32(0) + le32(0) + masks888 + le32(0xFF000000u) + QByteArray("BGRs", 4) +
                        QByteArray(36 + 12 + 16, '\0');
  QTest::newRow("version 5 header, alpha")
      << bmpFile([&](BmpFields& f) {
           // Blue with full alpha. The header really has the 124 bytes it states: 40 for the usual
           // fields, 16 for the four masks, 4 for the colour space and 64 zero bytes for the rest.
           f.pixels = QByteArray("\xff\0\0\xff", 4).repeated(4);
           f.info = v5;
         })
      << true << blue << blue;

  // 40 pixels of three bytes make a row of 120 bytes that needs no filling, so the pixels take 30
  // x 120 = 3600 bytes and the file 3654. The rows below go just past these numbers.
  const QByteArray whole = blueBmp();
  const auto size = static_cast<std::uint32_t>(whole.size());
  const auto broken = [](const char* name, const QByteArray& file) {
    QTest::newRow(name) << file << false << QColor() << QColor();
  };
  broken("cut short by one byte", whole.chopped(1));
  // The stated file size is right here, so only the row arithmetic can tell: 3600 bytes are needed
  // and 3599 follow the headers.
  broken("cut short by one byte, file size to match", patched(whole.chopped(1), 2, le32(size - 1)));
  broken("cut short by half, file size to match", patched(whole.left(whole.size() / 2), 2, le32(size / 2)));
  broken("file size beyond the file", patched(whole, 2, le32(size + 1)));
  // 31 rows of 120 bytes are 3720, more than the 3600 in the file.
  broken("header claims more height", patched(whole, 22, le32(31)));
  // 41 pixels are 123 bytes, filled up to 124, and 30 such rows are again 3720. Every row grows
  // although only one pixel was added.
  broken("header claims more width", patched(whole, 18, le32(41)));
  broken("offset past the end", patched(whole, 10, le32(size + 1)));
  broken("offset at the end", patched(whole, 10, le32(size)));
  broken("offset inside the header", patched(whole, 10, le32(20)));
  broken("huge width and height: the size overflows",
         patched(patched(whole, 18, le32(0x7FFFFFFF)), 22, le32(0x7FFFFFFF)));
  // One row would be 8 589 934 588 bytes, which does not fit 32 bits, so the row size needs a
  // wider type even before it is multiplied by the height.
  broken("huge width, 32 bits", patched(patched(whole, 18, le32(0x7FFFFFFF)), 28, le16(32)));
  // The one negative height that has no positive counterpart in 32 bits: it cannot simply be
  // negated to get the number of rows.
  broken("height of -2^31", patched(whole, 22, le32(0x80000000u)));
  broken("width 0", patched(whole, 18, le32(0)));
  broken("two planes", patched(whole, 26, le16(2)));
  broken("7 bits a pixel", patched(whole, 28, le16(7)));
  broken("unknown compression", patched(whole, 30, le32(7)));
  broken("info header of 41 bytes", patched(whole, 14, le32(41)));
  // Only 30 bytes are left, but the header alone would reach to 14 + 124 = 138. The fields behind
  // byte 30 must not be read.
  broken("info header beyond the file", patched(whole.left(30), 14, le32(124)));
  // 200 colours would take 800 bytes from 54 on, while the pixels already start at 62, behind the
  // two colours really there.
  broken("palette beyond the pixels' offset", indexed(8, 0, colour0, 200));
  broken("more than 256 colours", indexed(8, 0, colour0, 1000));
  // The runs are 8 bytes long and the image size now says 9. For compressed pixels the size can't
  // be computed from width and height, so this field is what can be checked.
  broken("RLE: image size beyond the file", patched(indexed(8, 1, runs), 34, le32(9)));
  broken("RLE: no runs at all", indexed(8, 1, {}));
}

void SkinsTest::pictureHeaders() {
  QFETCH(QByteArray, file);
  QFETCH(bool, valid);
  QFETCH(QColor, top);
  QFETCH(QColor, below);
  // Each of these loads today, whatever the check before it says.
  if (valid) QVERIFY(!QImage::fromData(file, "BMP").isNull());
  const std::span raw(reinterpret_cast<const std::uint8_t*>(file.constData()), static_cast<std::size_t>(file.size()));
  // Turning every kind into plain RGB drops palette and alpha, so one comparison with an opaque
  // colour fits all rows. A picture that failed to decode stays null through the conversion.
  const QImage decoded = QImage::fromData(file, "BMP").convertToFormat(QImage::Format_RGB32);
  if (valid) {
    QVERIFY(notenlotse::bitmapFitsFile(raw));
    QCOMPARE(decoded.pixelColor(0, 0), top);
    QCOMPARE(decoded.pixelColor(0, 1), below);
  } else {
    // Either of the two may refuse a broken file. The check need not know every fault by itself,
    // but none may get past both.
    QVERIFY(!notenlotse::bitmapFitsFile(raw) || decoded.isNull());
  }
  // The two rows are picked by name. If one is renamed in the table, it must be renamed here too,
  // or it silently stops going through the window.
  const QLatin1String tag(QTest::currentDataTag());
  if (tag != QLatin1String("24 bits, top-down") && tag != QLatin1String("cut short by one byte")) return;

  QTemporaryDir exe;
  gui::writeFile(exe.filePath(QStringLiteral("skin.bmp")), file);
  gui::Windows w(exe.path() + QLatin1Char('/'));
  gui::BoxRecorder& box = w.box;
  if (valid) {
    QVERIFY(box.texts.isEmpty());
    const QImage window = shot(*w.form1);
    QCOMPARE(window.pixelColor(0, 0), top);
    QCOMPARE(window.pixelColor(0, 1), below);
  } else {
    QCOMPARE(box.texts, QStringList{QStringLiteral("Bitmap image is not valid.")});
    QCOMPARE(w.form1->CoolForm1->Picture.Graphic().toImage(), builtInFace(w.form1->devicePixelRatioF()).toImage());
  }
}

// "fifo" and "folder" are words that the test acts on; the other values are the targets of the
// links it creates.
void SkinsTest::maskThatIsNoFile_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("FIFO") << "fifo";
  QTest::newRow("link to /dev/urandom") << "/dev/urandom";
  QTest::newRow("link to /dev/zero") << "/dev/zero";
  QTest::newRow("folder") << "folder";
}

void SkinsTest::maskThatIsNoFile() {
  // None of them holds start-up: no outline, no message, and the same for a
  // skin.bmp of that kind.
  QFETCH(QString, kind);
  QTemporaryDir exe;
  for (const QString& name : {QStringLiteral("skin.msk"), QStringLiteral("skin.bmp")}) {
    const QByteArray path = QFile::encodeName(exe.filePath(name));
    // Opening a FIFO for reading normally waits until somebody writes to it, and nobody does here,
    // so a start-up that simply opened the file would hang the test. The two devices would be read
    // without end.
    if (kind == QLatin1String("fifo")) QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    else if (kind == QLatin1String("folder")) QVERIFY(QDir(exe.path()).mkdir(name));
    else QVERIFY(QFile::link(kind, exe.filePath(name)));
  }
  gui::Windows w(exe.path() + QLatin1Char('/'));
  gui::BoxRecorder& box = w.box;
  // Silence is the point even for skin.bmp: the loader does throw for such a path when called
  // directly, see pictureLoaderMessages(), but at start-up the file counts as absent.
  QVERIFY(box.texts.isEmpty());
  QVERIFY(w.form1->mask().isEmpty());
  QCOMPARE(w.form1->CoolForm1->Picture.Graphic().toImage(), builtInFace(w.form1->devicePixelRatioF()).toImage());
}

void SkinsTest::examplesSkinLoads() {
  // The example skin with an outline around the phone: both in force.
  const QString example = qEnvironmentVariable("NOTENLOTSE_BSP");
  // The environment variable has to name the example picture; without it the test fails here and
  // does not pass empty-handed.
  QVERIFY(QFile::exists(example));
  QTemporaryDir exe;
  QVERIFY(QFile::copy(example, exe.filePath(QStringLiteral("skin.bmp"))));
  gui::writeFile(exe.filePath(QStringLiteral("skin.msk")), maskBytes({{3, 0, 151, 465}}));
  gui::Windows w(exe.path() + QLatin1Char('/'));
  gui::BoxRecorder& box = w.box;
  QVERIFY(box.texts.isEmpty());
  QCOMPARE(w.form1->mask(), QRegion(3, 0, 148, 465));
  QImage skin(example);
  QCOMPARE(shot(*w.form1).pixelColor(80, 120), skin.pixelColor(80, 120));
  // Makes the comparison above mean something: if the built-in face had the same colour at this
  // point, a skin that was never loaded would go unnoticed.
  QVERIFY(skin.pixelColor(80, 120) != builtInFace().toImage().pixelColor(80, 120));
}

void SkinsTest::builtFaceOutlineFitsTheFace() {
  // The program as built, with no skin files anywhere: the outline made
  // from the face at build time shows exactly the phone, none of the white
  // around it nor the strip beside it.
  const QString exe = qEnvironmentVariable("NOTENLOTSE_BUILD_EXE");
  QVERIFY(!exe.isEmpty());
  // Checked before the window is built, with the path in the message, so that a missing outline
  // file is told apart from one with the wrong shape.
  QVERIFY2(QFileInfo(notenlotse::outlineFile(exe)).isFile(), qPrintable(notenlotse::outlineFile(exe)));
  QTemporaryDir data;
  // An empty data folder keeps a skin that the person running the test may have from taking the
  // place of the built-in one.
  Env xdg("XDG_DATA_HOME", data.path());
  gui::Windows w(exe);
  QVERIFY(w.box.texts.isEmpty());
  const QRegion outline = w.form1->mask();
  QVERIFY(!outline.isEmpty());
  const QImage face = builtInFace().toImage();
  int inside = 0, outside = 0;
  for (int y = 0; y < w.form1->height(); ++y)
    for (int x = 0; x < w.form1->width(); ++x) {
      // A pixel belongs to the phone if it lies within the face and is not pure white. The strip
      // where the window is larger than the face therefore counts as outside.
      const bool phone = x < face.width() && y < face.height() && face.pixelColor(x, y) != QColor(Qt::white);
      if (outline.contains(QPoint(x, y)) != phone)
        QFAIL(qPrintable(QStringLiteral("(%1, %2) %3").arg(x).arg(y).arg(phone ? "fehlt" : "zu viel")));
      ++(phone ? inside : outside);
    }
  // White on all sides of the handset: far from the whole window.
  QVERIFY2(outside > 10000, qPrintable(QString::number(outside)));
  for (const QPoint corner : {QPoint(0, 0), QPoint(159, 0), QPoint(0, 472), QPoint(159, 472)})
    QVERIFY(!outline.contains(corner));
  // Every key, the display and the labels are on the phone.
  for (const QWidget* child : w.form1->findChildren<QWidget*>())
    if (!child->isHidden() && child->parentWidget() == w.form1.get() && child != w.form1->CoolForm1)
      QVERIFY2(outline.contains(child->geometry().center()), qPrintable(child->objectName()));
}

void SkinsTest::workingFolderIsNotUsed() {
  QTemporaryDir cwd;
  gui::writeFile(cwd.filePath(QStringLiteral("skin.msk")), maskBytes({{0, 0, 10, 10}}));
  gui::writeFile(cwd.filePath(QStringLiteral("skin.bmp")), QByteArray("kein Bild"));
  const QString before = QDir::currentPath();
  QVERIFY(QDir::setCurrent(cwd.path()));
  // Nor through a relative data folder, which would name the working folder.
  QVERIFY(QDir(cwd.path()).mkpath(QStringLiteral("daten/notenlotse")));
  gui::writeFile(cwd.filePath(QStringLiteral("daten/notenlotse/skin.msk")), maskBytes({{0, 0, 10, 10}}));
  gui::writeFile(cwd.filePath(QStringLiteral("daten/notenlotse/skin.bmp")), QByteArray("kein Bild"));
  QTemporaryDir home;
  // A relative value must be ignored, after which the default below HOME applies; that is why HOME
  // points to an empty folder as well.
  Env data("XDG_DATA_HOME", QStringLiteral("daten"));
  Env homeVar("HOME", home.path());
  gui::BoxRecorder box;
  TForm1Parts parts;
  parts.presentError = box.presenter();
  TForm1 f(QString(), std::move(parts));  // the skin files of the test's own folder: none
  // Put back before the checks, because a failed one returns at once and would leave the later
  // tests in a folder that is about to be deleted.
  QDir::setCurrent(before);
  QVERIFY(box.texts.isEmpty());
  QVERIFY(f.mask().isEmpty());
}

void SkinsTest::userSkinFolder_data() {
  QTest::addColumn<QString>("xdgDataHome");
  QTest::addColumn<QString>("home");
  QTest::addColumn<QString>("folder");
  // A null string, which makes Env unset the variable. The "" in the row "empty" is not null, so
  // there the variable exists and is empty.
  const QString unset;
  QTest::newRow("XDG_DATA_HOME") << "/srv/daten" << "/home/anna" << "/srv/daten/notenlotse/";
  // The result ends in exactly one slash and has none doubled, so a file name can be appended
  // directly.
  QTest::newRow("XDG_DATA_HOME with a slash") << "/srv/daten/" << "/home/anna" << "/srv/daten/notenlotse/";
  QTest::newRow("unset: the default") << unset << "/home/anna" << "/home/anna/.local/share/notenlotse/";
  QTest::newRow("empty: the default") << "" << "/home/anna" << "/home/anna/.local/share/notenlotse/";
  QTest::newRow("relative: the default") << "daten" << "/home/anna" << "/home/anna/.local/share/notenlotse/";
  // With no absolute path to build on, the answer is an empty string, not a path relative to the
  // working folder.
  QTest::newRow("relative, no home: none") << "daten" << unset << "";
  QTest::newRow("relative home: none") << unset << "anna" << "";
}

void SkinsTest::userSkinFolder() {
  QFETCH(QString, xdgDataHome);
  QFETCH(QString, home);
  QFETCH(QString, folder);
  Env data("XDG_DATA_HOME", xdgDataHome);
  Env homeVar("HOME", home);
  QCOMPARE(notenlotse::userSkinFolder(), folder);
}

void SkinsTest::skinFolders_data() {
  // Blue and a small outline beside the executable, red and a larger one in
  // the user's data folder; the face's own outline, installed with the
  // program, larger still.
  QTest::addColumn<bool>("exeBmp");
  QTest::addColumn<bool>("exeMsk");
  QTest::addColumn<bool>("userBmp");
  QTest::addColumn<bool>("userMsk");
  QTest::addColumn<bool>("installed");
  QTest::addColumn<Source>("picture");
  QTest::addColumn<Source>("outline");
  // Picture and outline are taken from one folder as a pair. The executable's folder is used if it
  // has a picture; without one, a user's folder with a skin in it goes first.
  QTest::newRow("none anywhere") << false << false << false << false << false << None << None;
  QTest::newRow("none anywhere: the face's own outline") << false << false << false << false << true << None
                                                         << Installed;
  QTest::newRow("user: both") << false << false << true << true << true << User << User;
  QTest::newRow("user: picture alone") << false << false << true << false << false << User << None;
  // The installed outline fits the built-in face only. As soon as a skin's own picture is shown it
  // must not be applied, even if that skin brings no outline.
  QTest::newRow("user: picture alone, no face's outline for it") << false << false << true << false << true << User
                                                                 << None;
  QTest::newRow("user: outline alone") << false << false << false << true << true << None << User;
  QTest::newRow("executable's picture wins, with its outline") << true << true << true << true << true << Exe << Exe;
  // The user's folder does have an outline here, but it was made for another picture, so the
  // window stays without one.
  QTest::newRow("executable's picture wins, no outline mixed in")
      << true << false << true << true << true << Exe << None;
  QTest::newRow("executable's outline alone, user empty") << false << true << false << false << true << None << Exe;
  QTest::newRow("executable's outline alone, user's skin: both from the user")
      << false << true << true << true << true << User << User;
}

void SkinsTest::skinFolders() {
  QFETCH(bool, exeBmp);
  QFETCH(bool, exeMsk);
  QFETCH(bool, userBmp);
  QFETCH(bool, userMsk);
  QFETCH(bool, installed);
  QFETCH(Source, picture);
  QFETCH(Source, outline);
  // Laid out as installed: the program in bin/, its data in share/notenlotse/.
  QTemporaryDir prefix;
  QTemporaryDir data;
  // The installed outline is looked up relative to the executable's folder, so the test needs this
  // bin/ and share/ pair below one prefix.
  const QString exeFolder = prefix.filePath(QStringLiteral("bin")) + QLatin1Char('/');
  const QString shared = prefix.filePath(QStringLiteral("share/notenlotse"));
  const QString user = data.filePath(QStringLiteral("notenlotse"));
  QVERIFY(QDir().mkpath(exeFolder) && QDir().mkpath(shared) && QDir().mkpath(user));
  if (exeBmp) gui::writeFile(exeFolder + QStringLiteral("skin.bmp"), bmp(50, 60, Qt::blue));
  if (exeMsk) gui::writeFile(exeFolder + QStringLiteral("skin.msk"), maskBytes({{0, 0, 100, 100}}));
  if (userBmp) gui::writeFile(user + QStringLiteral("/skin.bmp"), bmp(50, 60, Qt::red));
  if (userMsk) gui::writeFile(user + QStringLiteral("/skin.msk"), maskBytes({{0, 0, 120, 200}}));
  if (installed) gui::writeFile(shared + QStringLiteral("/face.msk"), maskBytes({{0, 0, 140, 300}}));
  Env xdg("XDG_DATA_HOME", data.path());

  const bool fromUser = picture == User || outline == User;
  QCOMPARE(notenlotse::skinFolder(exeFolder), fromUser ? user + QLatin1Char('/') : exeFolder);
  // Compared as text: the path has to come back with the step out of bin/ already resolved.
  QCOMPARE(notenlotse::faceOutlineFile(exeFolder), shared + QStringLiteral("/face.msk"));
  // Indexed by Source. The first entry only fills the place of None, for which the comparison
  // below is skipped.
  const QString outlineFiles[] = {exeFolder + QStringLiteral("skin.msk"), exeFolder + QStringLiteral("skin.msk"),
                                  user + QStringLiteral("/skin.msk"), shared + QStringLiteral("/face.msk")};
  if (outline != None) QCOMPARE(notenlotse::outlineFile(exeFolder), outlineFiles[outline]);

  gui::Windows w(exeFolder);
  gui::BoxRecorder& box = w.box;
  QVERIFY(box.texts.isEmpty());
  // Indexed by Source as well, with three entries, since no row expects the picture to be
  // Installed. The point (10, 10) lies inside the 50 x 60 pictures, so it never hits the teal
  // beside them.
  const QColor pictures[] = {builtInFace().toImage().pixelColor(10, 10), Qt::blue, Qt::red};
  QCOMPARE(shot(*w.form1).pixelColor(10, 10), pictures[picture]);
  // Each source has an outline of a different size, so the mask alone tells which file was read.
  const QRegion outlines[] = {QRegion(), QRegion(0, 0, 100, 100), QRegion(0, 0, 120, 200), QRegion(0, 0, 140, 300)};
  QCOMPARE(w.form1->mask(), outlines[outline]);
}

void SkinsTest::userPictureFailsAlike() {
  QTemporaryDir data;
  QVERIFY(QDir().mkpath(data.filePath(QStringLiteral("notenlotse"))));
  gui::writeFile(data.filePath(QStringLiteral("notenlotse/skin.bmp")), QByteArray("Das ist kein Bild.\n"));
  gui::writeFile(data.filePath(QStringLiteral("notenlotse/skin.msk")), maskBytes({{3, 0, 151, 465}}));
  // Must be set before the windows are built, as the folder is looked up at start-up.
  Env xdg("XDG_DATA_HOME", data.path());
  gui::Windows w;
  gui::BoxRecorder& box = w.box;
  QCOMPARE(box.texts, QStringList{QStringLiteral("Bitmap image is not valid.")});
  QCOMPARE(w.form1->mask(), QRegion(3, 0, 148, 465));
  QCOMPARE(w.form1->CoolForm1->Picture.Graphic().toImage(), builtInFace(w.form1->devicePixelRatioF()).toImage());
}

void SkinsTest::pictureLoaderMessages() {
  TPicture picture;
  const QString missing = QStringLiteral("/nicht/da/skin.bmp");
  try {
    picture.LoadFromFile(missing);
    QFAIL("no error");
  } catch (const std::runtime_error& e) {
    QCOMPARE(QString::fromStdString(e.what()), QStringLiteral("Cannot open file ") + missing);
  }
  // A failed load leaves the picture empty. The loop below relies on this too, since it uses the
  // same object for every case.
  QVERIFY(picture.Empty());

  // Called with a path that is no regular file, the loader neither blocks
  // nor reads for ever; a file far too large for a skin is not read.
  QTemporaryDir dir;
  const QString fifo = dir.filePath(QStringLiteral("fifo.bmp"));
  QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString random = dir.filePath(QStringLiteral("random.bmp"));
  QVERIFY(QFile::link(QStringLiteral("/dev/urandom"), random));
  const QString huge = dir.filePath(QStringLiteral("riesig.bmp"));
  {
    QFile f(huge);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(blueBmp());
    // The file begins as a valid bitmap, so its length of 67 108 865 bytes, one more than 64 MiB,
    // is what is wrong with it. It can be opened, so the message is the one for a bad picture.
    QVERIFY(f.resize(64 * 1024 * 1024 + 1));  // sparse: costs no disk space
  }
  const struct {
    QString path, message;
  } cases[] = {
      {fifo, QStringLiteral("Cannot open file ") + fifo},
      {random, QStringLiteral("Cannot open file ") + random},
      {dir.path(), QStringLiteral("Cannot open file ") + dir.path()},
      {huge, QStringLiteral("Bitmap image is not valid")},
  };
  for (const auto& c : cases) {
    try {
      picture.LoadFromFile(c.path);
      QFAIL(qPrintable(c.path));
    } catch (const std::runtime_error& e) {
      QCOMPARE(QString::fromStdString(e.what()), c.message);
    }
    QVERIFY(picture.Empty());
  }
}

void SkinsTest::errorBox_data() {
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("text");
  QTest::newRow("full stop added") << "Read beyond end of file" << "Read beyond end of file.";
  QTest::newRow("quote is above the full stop") << "'(' is not a valid integer value" << "'(' is not a valid integer value.";
  QTest::newRow("ends in a full stop") << "Schon zu Ende." << "Schon zu Ende.";
  // The full stop is added only if the last character comes after it in the character table. "e"
  // (0x65) does, ")" (0x29) lies before "." (0x2E), and a full stop itself is not doubled.
  QTest::newRow("ends in a parenthesis, below the full stop") << "Fehler (5)" << "Fehler (5)";
}

void SkinsTest::errorBox() {
  // The box itself: error icon, OK alone, the title as caption.
  QFETCH(QString, message);
  QFETCH(QString, text);
  QCoreApplication::setApplicationName(QStringLiteral("Notenlotse"));
  bool seen = false;
  // Has to be queued before the box is opened, because the call that shows it does not return
  // until it is closed. The timer fires inside the box's own event loop, where the box is the
  // active modal widget.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    QVERIFY(box);
    QCOMPARE(box->icon(), QMessageBox::Critical);
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box->windowTitle(), QStringLiteral("Notenlotse"));
    QCOMPARE(box->text(), text);
    seen = true;
    // Closes the box and so lets runHandler() return; without the click the test would wait for
    // ever.
    box->button(QMessageBox::Ok)->click();
  });
  // Returns once the box is closed: the program goes on.
  runHandler([&] { throw std::runtime_error(message.toStdString()); }, showErrorBox);
  // The checks inside the timer's function run only if it is called while a box is open. This one
  // fails the test if they never got to the end.
  QVERIFY(seen);
}

NOTENLOTSE_TEST_ENTRY(SkinsTest, tst_skins)
#include "tst_skins.moc"
