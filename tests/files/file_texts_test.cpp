// The causes of a failed open, read or write, in each caller's words: the
// same errno gives the same cause everywhere it is worded alike.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "files/FileTexts.h"

using notenlotse::boxText;
using notenlotse::errnoText;
using notenlotse::ErrnoWording;

TEST(ErrnoText, SentencesForReadingAndWriting) {
  EXPECT_EQ(errnoText(ENOENT, ErrnoWording::reading), "Die Datei wurde nicht gefunden.");
  EXPECT_EQ(errnoText(ENOENT, ErrnoWording::writing), "Der Ordner existiert nicht.");
  EXPECT_EQ(errnoText(EPERM, ErrnoWording::reading), "Die Datei darf nicht gelesen werden.");
  EXPECT_EQ(errnoText(EACCES, ErrnoWording::writing), "Dort darf nicht geschrieben werden.");
  for (const auto wording : {ErrnoWording::reading, ErrnoWording::writing}) {
    EXPECT_EQ(errnoText(ENOTDIR, wording), "Ein Teil des Pfades ist kein Ordner.");
    EXPECT_EQ(errnoText(EISDIR, wording), "Das ist ein Ordner, keine Datei.");
    EXPECT_EQ(errnoText(ENOSPC, wording), "Der Datenträger ist voll.");
    EXPECT_EQ(errnoText(EDQUOT, wording), "Das Speicherkontingent ist erschöpft.");
    EXPECT_EQ(errnoText(EROFS, wording), "Der Datenträger ist schreibgeschützt.");
    EXPECT_EQ(errnoText(ENAMETOOLONG, wording), "Der Dateiname ist zu lang.");
    EXPECT_EQ(errnoText(EIO, wording), "Ein-/Ausgabefehler des Datenträgers.");
  }
  // A cause without German words of its own is the system's.
  EXPECT_EQ(errnoText(EMFILE, ErrnoWording::reading), std::string("Lesefehler: ") + std::strerror(EMFILE) + ".");
  EXPECT_EQ(errnoText(EMFILE, ErrnoWording::writing), std::string("Schreibfehler: ") + std::strerror(EMFILE) + ".");
}

TEST(ErrnoText, AfterTheFilesNameAndInBrackets) {
  // "Die Datei „x“ wurde nicht gefunden": a missing folder is a missing file.
  EXPECT_EQ(errnoText(ENOENT, ErrnoWording::readingPredicate), "wurde nicht gefunden");
  EXPECT_EQ(errnoText(ENOTDIR, ErrnoWording::readingPredicate), "wurde nicht gefunden");
  EXPECT_EQ(errnoText(EACCES, ErrnoWording::readingPredicate), "darf nicht gelesen werden");
  EXPECT_EQ(errnoText(EIO, ErrnoWording::readingPredicate),
            std::string("kann nicht gelesen werden: ") + std::strerror(EIO));
  // "Das Bild „x“ kann nicht gelesen werden (Datei nicht gefunden)."
  EXPECT_EQ(errnoText(ENOENT, ErrnoWording::readingCause), "Datei nicht gefunden");
  EXPECT_EQ(errnoText(EPERM, ErrnoWording::readingCause), "keine Leseberechtigung");
  EXPECT_EQ(errnoText(ENOTDIR, ErrnoWording::readingCause), std::strerror(ENOTDIR));
}

TEST(ErrorText, FullStopOnlyAfterCharactersAboveIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"Read beyond end of file", "Read beyond end of file."},
      {"I/O error 32", "I/O error 32."},            // '2' lies above '.'
      {"'C  1' is not a valid integer value", "'C  1' is not a valid integer value."},
      {"Schon da.", "Schon da."},                    // '.' itself: no second one
      {"Klammer)", "Klammer)"},                      // ')' lies below '.'
      {"Fertig!", "Fertig!"},
      {"", ""},
      {"Gr\xfc\xdf", "Gr\xfc\xdf."},                  // 8-bit letters lie above
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(boxText(in), out) << in;
}
