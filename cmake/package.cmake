# The Debian package: `cpack -G DEB` in the build folder, or the `package` target.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quendra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Segreteria formazione QUENDRA <formazione@quendra.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "presenze ai corsi di formazione delle associazioni di volontariato")
# Debian shows the description's lines as they are: at most 80 characters each.
set(CPACK_PACKAGE_DESCRIPTION
    "Corsi con fino a dieci giornate, associazioni, volontari, iscrizioni,
tesserini con codice a barre, etichette ed elenchi stampati, dati per gli
attestati, statistica in foglio di calcolo e registrazione delle presenze con
lettore di codici a barre.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_STRIP_FILES ON)
# The libraries come from dpkg-shlibdeps; what is loaded at run time is named here:
# Qt's Italian catalogs and the fonts the printed lists and badges are measured in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
include(CPack)
