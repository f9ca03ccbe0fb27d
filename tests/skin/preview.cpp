// Draws the face pictures with every caption over them, at 1x and 4x, into
// PNG files for looking at:  artwork_preview OUTDIR [SKIN.bmp]
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "pictures.h"
#include "skin/FacePicture.h"

int main(int argc, char** argv) {
  // Must exist before the first QPixmap is made, and takes Qt's own options out of the arguments.
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.isEmpty() || args.size() > 2) {
    std::fputs("Aufruf: artwork_preview AUSGABEORDNER [SKIN.bmp]\n", stderr);
    return 2;
  }
  const QDir out(args[0]);
  struct Face {
    QString name;
    QPixmap at1, at4;
  };
  std::vector<Face> faces = {{"face", notenlotse::builtInFace(1), notenlotse::builtInFace(4)}};
  if (args.size() == 2) {
    const QPixmap skin(args[1]);
    if (skin.isNull()) {
      std::fprintf(stderr, "kann %s nicht lesen\n", qPrintable(args[1]));
      return 1;
    }
    // One bitmap serves both scales, so its 4x picture is the same pixels enlarged.
    faces.push_back({"bsp", skin, skin});
  }
  for (const Face& f : faces) {
    for (int scale : {1, 4}) {
      const QPixmap& face = scale == 1 ? f.at1 : f.at4;
      // For the built-in face at scale 4 this ends in "face-4x", giving face-4x.png,
      // face-4x-guide.png and face-4x-rects.png.
      const QString stem = out.filePath(QStringLiteral("%1-%2x").arg(f.name).arg(scale));
      bool ok = artwork::drawWindow(face, artwork::startCaptions(), scale, false).save(stem + ".png");
      // After a failed save the remaining pictures are skipped. The output folder is not created
      // here, so a missing one ends with exit code 1.
      ok = ok && artwork::drawWindow(face, artwork::guideCaptions(), scale, false).save(stem + "-guide.png");
      ok = ok && artwork::drawWindow(face, artwork::startCaptions(), scale, true).save(stem + "-rects.png");
      if (!ok) {
        std::fprintf(stderr, "kann nicht nach %s schreiben\n", qPrintable(out.path()));
        return 1;
      }
    }
  }
  return 0;
}
