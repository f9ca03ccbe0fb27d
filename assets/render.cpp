// notenlotse-render: draws an SVG picture into a bitmap file at build time.
//
//   notenlotse-render SVG OUT WIDTH HEIGHT [--colours MAP] [--transparent] [--indexed]
//
// Without --transparent the picture lies on pure white and is written without
// alpha (a .bmp comes out as 24-bit, uncompressed). MAP lists colour swaps, one
// "#rrggbb #rrggbb" pair a line, anything after the pair and lines starting
// with ';' being comments: that is how one drawing yields the face in several
// colourings with the same outline. --indexed reduces the result to at most
// 256 colours. An OUT ending in ".argb" gets the pixels alone, as the
// program draws them: premultiplied ARGB32 in this machine's byte order, row
// after row, nothing before or between.
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

void fail(const QString& message) {
  std::fprintf(stderr, "notenlotse-render: %s\n", qPrintable(message));
  std::exit(1);
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) fail(QStringLiteral("kann %1 nicht lesen").arg(path));
  return f.readAll();
}

// Every colour of the drawing is written as lower-case #rrggbb, so a plain
// text swap reaches fills, strokes and gradient stops alike.
QByteArray recolour(QByteArray svg, const QString& mapPath) {
  static const QRegularExpression pair(QStringLiteral("^\\s*(#[0-9a-fA-F]{6})\\s+(#[0-9a-fA-F]{6})\\b"));
  const QStringList lines = QString::fromUtf8(readAll(mapPath)).split(QLatin1Char('\n'));
  // Swap through placeholders so that a map may exchange two colours.
  QList<QPair<QByteArray, QByteArray>> swaps;
  for (const QString& line : lines) {
    if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char(';'))) continue;
    const auto m = pair.match(line);
    if (!m.hasMatch()) fail(QStringLiteral("%1: unlesbare Zeile \"%2\"").arg(mapPath, line));
    const QByteArray from = m.captured(1).toLower().toLatin1();
    if (!svg.contains(from)) fail(QStringLiteral("%1: Farbe %2 kommt in der Zeichnung nicht vor").arg(mapPath, m.captured(1)));
    swaps.append({from, m.captured(2).toLower().toLatin1()});
  }
  for (qsizetype i = 0; i < swaps.size(); ++i) svg.replace(swaps[i].first, "@" + QByteArray::number(i) + "@");
  for (qsizetype i = 0; i < swaps.size(); ++i) svg.replace("@" + QByteArray::number(i) + "@", swaps[i].second);
  return svg;
}

QImage render(const QByteArray& svg, int width, int height, bool transparent) {
  QSvgRenderer renderer(svg);
  if (!renderer.isValid()) fail(QStringLiteral("kein gültiges SVG"));
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(transparent ? Qt::transparent : Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(0, 0, width, height));
  painter.end();
  return image.convertToFormat(transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

// The outline is where the drawing, painted all black, leaves no pure white.
// Taking it from there gives every colouring the very same outline, and a
// light colour at the edge or inside can't punch a hole in a mask made from
// the picture: such pixels are nudged off white.
void keepOutline(QImage& picture, const QByteArray& svg) {
  static const QRegularExpression anyColour(QStringLiteral("#[0-9a-f]{6}"));
  QString black = QString::fromUtf8(svg);
  black.replace(anyColour, QStringLiteral("#000000"));
  const QImage shape = render(black.toUtf8(), picture.width(), picture.height(), false);
  for (int y = 0; y < picture.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    const auto* outline = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
    for (int x = 0; x < picture.width(); ++x) {
      const bool inside = (outline[x] & 0xFFFFFFu) != 0xFFFFFFu;
      if (!inside)
        line[x] = qRgb(255, 255, 255);
      else if ((line[x] & 0xFFFFFFu) == 0xFFFFFFu)
        line[x] = qRgb(254, 254, 254);
    }
  }
}

long square(int v) { return long{v} * v; }

// At most 256 colours: the most frequent ones, every pixel taking the
// nearest of them. A small icon has far fewer, so it stays exact.
QImage toIndexed(const QImage& picture) {
  QHash<QRgb, int> counts;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) ++counts[picture.pixel(x, y)];
  QList<QPair<int, QRgb>> byCount;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) byCount.append({it.value(), it.key()});
  std::sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  QList<QRgb> table;
  for (qsizetype i = 0; i < byCount.size() && i < 256; ++i) table.append(byCount[i].second);

  QImage indexed(picture.size(), QImage::Format_Indexed8);
  indexed.setColorTable(table);
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb c = picture.pixel(x, y);
      int best = 0;
      long bestDistance = -1;
      for (qsizetype i = 0; i < table.size(); ++i) {
        const QRgb t = table[i];
        const long d = square(qRed(c) - qRed(t)) + square(qGreen(c) - qGreen(t)) + square(qBlue(c) - qBlue(t)) +
                       square(qAlpha(c) - qAlpha(t));
        if (bestDistance < 0 || d < bestDistance) {
          bestDistance = d;
          best = static_cast<int>(i);
        }
      }
      indexed.setPixel(x, y, static_cast<uint>(best));
    }
  }
  return indexed;
}

}  // namespace

int main(int argc, char** argv) {
  // The drawings hold no text (letters are paths, the same on every machine),
  // so no GUI application and no fonts are needed.
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  QString mapPath;
  bool transparent = false, indexed = false;
  for (qsizetype i = 0; i < args.size();) {
    if (args[i] == QLatin1String("--colours") && i + 1 < args.size()) {
      mapPath = args[i + 1];
      args.remove(i, 2);
    } else if (args[i] == QLatin1String("--transparent")) {
      transparent = true;
      args.remove(i);
    } else if (args[i] == QLatin1String("--indexed")) {
      indexed = true;
      args.remove(i);
    } else {
      ++i;
    }
  }
  bool okW = false, okH = false;
  const int width = args.size() == 4 ? args[2].toInt(&okW) : 0;
  const int height = args.size() == 4 ? args[3].toInt(&okH) : 0;
  if (!okW || !okH || width <= 0 || height <= 0)
    fail(QStringLiteral("Aufruf: notenlotse-render SVG AUSGABE BREITE HÖHE [--colours LISTE] [--transparent] [--indexed]"));

  QByteArray svg = readAll(args[0]);
  if (!mapPath.isEmpty()) svg = recolour(svg, mapPath);
  QImage image = render(svg, width, height, transparent);
  if (!transparent) keepOutline(image, svg);
  if (indexed) image = toIndexed(image);
  if (args[1].endsWith(QLatin1String(".argb"))) {
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QFile out(args[1]);
    bool written = out.open(QIODevice::WriteOnly);
    for (int y = 0; written && y < pixels.height(); ++y)
      written = out.write(reinterpret_cast<const char*>(pixels.constScanLine(y)), pixels.width() * 4) == pixels.width() * 4;
    if (!written || !out.flush()) fail(QStringLiteral("kann %1 nicht schreiben").arg(args[1]));
    return 0;
  }
  if (!image.save(args[1])) fail(QStringLiteral("kann %1 nicht schreiben").arg(args[1]));
  return 0;
}

