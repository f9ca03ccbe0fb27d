# The Debian package: scripts/package, or cpack in a built tree.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME notenlotse)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Notenlotse-Entwickler <kontakt@notenlotse.example>")
set(CPACK_PACKAGE_VENDOR "Notenlotse-Entwickler")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "MIDI-Melodien Taste für Taste ins Handy eintippen")
set(CPACK_PACKAGE_DESCRIPTION
  "Notenlotse liest eine MIDI-Datei mit einer Melodie, macht aus Noten und
Pausen die Schreibweise des Klingelton-Editors eines alten Handys und zeigt
auf einem Fenster, das wie das Handy aussieht, Taste für Taste, was
einzutippen ist. Die Melodie lässt sich abspielen und die Notenliste drucken.
.
Gewöhnliche MIDI-Dateien mit mehreren Spuren, Akkorden oder Schlagzeug
macht notenlotse-prepare (im Fenster: „Melodie vorbereiten…“) zu einer
Melodie, die das Handy nehmen kann: eine Stimme, im Tonumfang des Handys,
höchstens 49 Noten und Pausen.
.
Dazu die Werkzeuge notenlotse-convert (Notenliste und Tastenfolge auf der
Befehlszeile) und notenlotse-mask (Umriss zu einem eigenen Skin).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://www.notenlotse.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the linked libraries: FluidSynth is loaded on the first "Play", the
# windows need Qt's X11 platform, Qt's SVG plugins (the icon's larger sizes,
# the face on a high-density screen), a General-MIDI sound font, the fonts
# they ask for and Qt's German texts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libfluidsynth3, qt6-qpa-plugins, libqt6svg6, timgm6mb-soundfont | fluid-soundfont-gm, fonts-liberation, fonts-liberation2, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
